#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace kestrel {

// A picture file read whole (and closed again, so the output may replace it). Throws
// KestrelError naming the file when it cannot be read or is shorter than its header.
Bytes ReadPictureFile(const std::filesystem::path& path);

// The name a converter proposes in its save dialog: the input's own stem with `extension`
// ("00C.gpf" gives "00C.bmp"), not a placeholder.
std::string ProposedName(const std::filesystem::path& input, std::string_view extension);

}  // namespace kestrel

#pragma once

#include <filesystem>

#include "core/bytes.h"

namespace kestrel {

// A picture file read whole (and closed again, so the output may replace it). Throws
// KestrelError naming the file when it cannot be read or is shorter than its header.
Bytes ReadPictureFile(const std::filesystem::path& path);

}  // namespace kestrel

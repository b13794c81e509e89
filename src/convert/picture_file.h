#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/command.h"
#include "core/file_io.h"

namespace kestrel {

// A picture file read whole (and closed again, so the output may replace it). Throws
// KestrelError naming the file when it cannot be read or is shorter than its header.
Bytes ReadPictureFile(const std::filesystem::path& path);

// The name a converter proposes in its save dialog: the input's own stem with `extension`
// ("00C.gpf" gives "00C.bmp"), not a placeholder.
std::string ProposedName(const std::filesystem::path& input, std::string_view extension);

// The last step of a converter of `input`: the overwrite warning for `output`, the file that
// `write` writes, committed, then the message `done`. kCancelled when the warning ended the
// command with nothing written; kStopped, said so, when `output` is the input itself (directly
// or through a link); an empty `input` allows that.
Outcome SaveConverted(UserSeam& seam, const std::filesystem::path& input,
                      const std::filesystem::path& output, std::string_view done,
                      const std::function<void(OutputFile&)>& write);
Outcome SaveConverted(UserSeam& seam, const std::filesystem::path& input,
                      const std::filesystem::path& output, std::string_view done,
                      const Bytes& file);

// "Результат нельзя записать поверх исходного файла INPUT: выберите другое имя."
std::string OutputIsInputMessage(const std::filesystem::path& input);

}  // namespace kestrel

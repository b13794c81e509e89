#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_io.h"
#include "core/user_seam.h"

namespace kestrel {

// "Файл NAME уже существует и будет перезаписан".
std::string OverwriteMessage(std::string_view shownName);

// Of the files `names` in `folder`, those that stand there longer than 2 bytes, in order.
std::vector<std::string> FilesToReplace(const std::filesystem::path& folder,
                                        const std::vector<std::string>& names);

// The warning of a command that replaces files in one folder, given before anything is
// written. `names` are the files that will replace a file longer than 2 bytes, in writing
// order. None: no warning. One: its own message. Several: one box naming the folder, how many
// there are and the first few names. Both with OK and "Отмена". Returns false when the
// command must end with nothing written.
bool ConfirmOverwrite(UserSeam& seam, const std::filesystem::path& folder,
                      const std::vector<std::string>& names);

// The warning before one output file is written: the message with `shownName` when a file
// longer than 2 bytes stands at `path`. Returns false when the command must end with nothing
// written.
bool WarnIfReplacing(UserSeam& seam, const std::filesystem::path& path, std::string_view shownName);

// The output file `path`, opened after WarnIfReplacing; nullptr when the warning ended the
// command and nothing is to be written.
std::unique_ptr<OutputFile> OpenOutputFile(UserSeam& seam, const std::filesystem::path& path,
                                           std::string_view shownName);

}  // namespace kestrel

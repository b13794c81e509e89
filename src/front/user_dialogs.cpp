#include "front/user_dialogs.h"

#include "core/file_io.h"

namespace kestrel::front {

std::optional<std::filesystem::path> DialogSeam::OSdialog(DialogType type, std::string_view title,
                                                          std::string_view filter,
                                                          std::string_view fileName) {
  DialogFolders& folders = dialogs_.folders();
  auto chosen = dialogs_.OSdialog(type, title, filter, PathText(folders.InitialName(fileName)));
  if (chosen) folders.ChoseFile(*chosen);
  return chosen;
}

std::filesystem::path DialogSeam::fBrowseForFolder(std::string_view prompt) {
  DialogFolders& folders = dialogs_.folders();
  auto chosen = dialogs_.fBrowseForFolder(prompt, folders.start());
  folders.ChoseFolder(chosen);
  return chosen;
}

}  // namespace kestrel::front

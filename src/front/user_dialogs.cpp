#include "front/user_dialogs.h"

#include "core/file_io.h"
#include "front/dialog_text.h"

namespace kestrel::front {

std::optional<std::filesystem::path> DialogSeam::OSdialog(DialogType type, std::string_view title,
                                                          std::string_view filter,
                                                          std::string_view fileName) {
  DialogFolders& folders = dialogs_.folders();
  // An open dialog offers every choice's files together first and every file last.
  const std::string choices =
      type == DialogType::kOpen ? OpenDialogFilter(filter) : std::string(filter);
  auto chosen =
      dialogs_.OSdialog(type, title, choices, PathText(folders.InitialName(title, fileName)));
  if (chosen) folders.ChoseFile(title, *chosen);
  return chosen;
}

std::filesystem::path DialogSeam::fBrowseForFolder(std::string_view prompt) {
  DialogFolders& folders = dialogs_.folders();
  auto chosen = dialogs_.fBrowseForFolder(prompt, folders.StartOf(prompt));
  folders.ChoseFolder(prompt, chosen);
  return chosen;
}

}  // namespace kestrel::front

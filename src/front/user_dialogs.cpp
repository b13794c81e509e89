/*
 * Runs a window's dialogs and keeps the remembered folders and the progress display in step with
 * them. A call goes to dialogs_, then reports DialogClosed whether the user confirmed or
 * cancelled, and hands the answer back unchanged. The file and folder dialogs also ask
 * DialogFolders where to start and tell it afterwards what came back.
 */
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
  // The same title goes to InitialName before and to ChoseFile after, so both calls speak of the
  // same dialog.
  auto chosen =
      dialogs_.OSdialog(type, title, choices, PathText(folders.InitialName(title, fileName)));
  DialogClosed();
  // A cancelled dialog gives nullopt and records nothing, so the start folder stays as it was.
  if (chosen) folders.ChoseFile(title, *chosen);
  return chosen;
}

std::filesystem::path DialogSeam::fBrowseForFolder(std::string_view prompt) {
  DialogFolders& folders = dialogs_.folders();
  auto chosen = dialogs_.fBrowseForFolder(prompt, folders.StartOf(prompt));
  DialogClosed();
  folders.ChoseFolder(prompt, chosen);
  return chosen;
}

void DialogSeam::ShowMessage(std::string_view text, std::string_view title) {
  dialogs_.ShowMessage(text, title);
  DialogClosed();
}

bool DialogSeam::WarnOverwrite(std::string_view text) {
  const bool ok = dialogs_.AskOkCancel(text, kAppTitle);
  DialogClosed();
  return ok;
}

bool DialogSeam::AskOkCancel(std::string_view text) {
  const bool ok = dialogs_.AskOkCancel(text, kAppTitle);
  DialogClosed();
  return ok;
}

std::optional<std::size_t> DialogSeam::ChooseOption(std::string_view title,
                                                    const std::vector<std::string_view>& options,
                                                    std::size_t initial) {
  auto chosen = dialogs_.ChooseOption(title, options, initial);
  DialogClosed();
  return chosen;
}

}  // namespace kestrel::front

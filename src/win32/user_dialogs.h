#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "front/user_dialogs.h"

namespace kestrel::win32 {

// The modal dialogs of the user seam, as every window takes them.
using UserDialogs = front::UserDialogs;

// The real ones on the Win32 API, owned by the active window of the thread (a modal dialog
// while one is open) or else by `owner`.
class Win32Dialogs : public UserDialogs {
 public:
  explicit Win32Dialogs(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }

  // GetOpenFileNameW / GetSaveFileNameW. The open dialog takes existing files only; the save
  // dialog asks nothing about an existing file (the command warns). A name typed without an
  // extension in the save dialog takes the chosen filter's.
  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                std::string_view filter,
                                                std::string_view fileName) override;
  // SHBrowseForFolderW, file-system folders only, with a button that makes a new folder; empty
  // when cancelled or the item chosen has no file-system path.
  std::filesystem::path fBrowseForFolder(std::string_view prompt,
                                         const std::filesystem::path& start) override;
  // MessageBoxW with OK alone and no icon.
  void ShowMessage(std::string_view text, std::string_view title) override;
  // MessageBoxW with OK (the default) and "Отмена", whatever language Windows speaks; no icon.
  bool AskOkCancel(std::string_view text, std::string_view title) override;
  // A small modal window: one option button per text, the option `initial` checked, OK and
  // "Отмена".
  std::optional<std::size_t> ChooseOption(std::string_view title,
                                          const std::vector<std::string_view>& options,
                                          std::size_t initial) override;

 private:
  HWND Owner() const;
  HWND owner_;
};

}  // namespace kestrel::win32

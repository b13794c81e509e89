#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/user_seam.h"
#include "front/dialog_folders.h"

namespace kestrel::win32 {

// The modal dialogs of the user seam: file dialog, folder browser, message box and the option
// dialog. The window takes them through this interface, so tests answer them from a script
// while the labels and the model dialog stay real windows.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  virtual std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                        std::string_view filter,
                                                        std::string_view fileName) = 0;
  virtual std::filesystem::path fBrowseForFolder(std::string_view prompt) = 0;
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;
  // A message box with OK and "Отмена"; true for OK.
  virtual bool AskOkCancel(std::string_view text, std::string_view title) = 0;
  virtual std::optional<std::size_t> ChooseOption(std::string_view title,
                                                  const std::vector<std::string_view>& options,
                                                  std::size_t initial) = 0;
  // A file was given to the window without a dialog (dropped on it): the next dialog starts in
  // its folder, as after choosing it.
  virtual void Chose(const std::filesystem::path& file) { (void)file; }
};

// The real ones on the Win32 API, owned by the active window of the thread (a modal dialog
// while one is open) or else by `owner`. The file dialogs and the folder browser start in the
// folder of the last file or folder chosen in the run.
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
  // SHBrowseForFolderW, file-system folders only; empty when cancelled or the item chosen has
  // no file-system path.
  std::filesystem::path fBrowseForFolder(std::string_view prompt) override;
  // MessageBoxW with OK alone and no icon.
  void ShowMessage(std::string_view text, std::string_view title) override;
  // MessageBoxW with OK (the default) and "Отмена", whatever language Windows speaks; no icon.
  bool AskOkCancel(std::string_view text, std::string_view title) override;
  // A small modal window: one option button per text, the option `initial` checked, OK and
  // "Отмена".
  std::optional<std::size_t> ChooseOption(std::string_view title,
                                          const std::vector<std::string_view>& options,
                                          std::size_t initial) override;
  void Chose(const std::filesystem::path& file) override { folders_.ChoseFile(file); }

 private:
  HWND Owner() const;
  HWND owner_;
  // Each dialog starts in the folder of the last file or folder chosen.
  front::DialogFolders folders_;
};

}  // namespace kestrel::win32

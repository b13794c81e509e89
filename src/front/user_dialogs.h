#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/user_seam.h"
#include "front/command_progress.h"
#include "front/dialog_folders.h"

namespace kestrel::front {

// The modal dialogs of a window's user seam: file dialog, folder browser, message boxes and the
// option dialog. A window takes them through this interface, so tests answer them from a script
// while the labels and the model dialog stay real.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  // `fileName`: the name the dialog proposes, already inside the folder it starts in.
  virtual std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                        std::string_view filter,
                                                        std::string_view fileName) = 0;
  // The folder browser, starting at `start` (empty: where the platform chooses).
  virtual std::filesystem::path fBrowseForFolder(std::string_view prompt,
                                                 const std::filesystem::path& start) = 0;
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;
  // A message box with OK and "Отмена"; true for OK.
  virtual bool AskOkCancel(std::string_view text, std::string_view title) = 0;
  virtual std::optional<std::size_t> ChooseOption(std::string_view title,
                                                  const std::vector<std::string_view>& options,
                                                  std::size_t initial) = 0;

  // Where each dialog starts: the folder of its last choice (or of a fullflash dropped on the
  // window).
  DialogFolders& folders() { return folders_; }

 private:
  DialogFolders folders_;
};

// The dialogs and messages of a window's seam through UserDialogs; the status outputs are the
// window's own. Each dialog starts in the folder of the last choice of the run, and a confirmed
// one becomes the next start.
class DialogSeam : public UserSeam {
 public:
  explicit DialogSeam(UserDialogs& dialogs) : dialogs_(dialogs) {}
  // The progress of the work in the windows: told of each status text and each dialog closed.
  void SetProgress(CommandProgress* progress) { progress_ = progress; }

  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                std::string_view filter,
                                                std::string_view fileName) override;
  std::filesystem::path fBrowseForFolder(std::string_view prompt) override;
  using UserSeam::ShowMessage;
  void ShowMessage(std::string_view text, std::string_view title) override;
  bool WarnOverwrite(std::string_view text) override;
  bool AskOkCancel(std::string_view text) override;
  std::optional<std::size_t> ChooseOption(std::string_view title,
                                          const std::vector<std::string_view>& options,
                                          std::size_t initial) override;

 protected:
  // For the window's status outputs, once the text is on the screen: Status, and the others.
  void StatusShown(std::string_view text) {
    if (progress_) progress_->Status(text);
  }
  void OutputShown() {
    if (progress_) progress_->Shown();
  }
  // A modal dialog of the window's own (the model dialog) has closed.
  void DialogClosed() {
    if (progress_) progress_->DialogClosed();
  }

 private:
  UserDialogs& dialogs_;
  CommandProgress* progress_ = nullptr;
};

}  // namespace kestrel::front

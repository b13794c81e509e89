#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/user_seam.h"
#include "win32/user_dialogs.h"

namespace kestrel::win32 {

class ModelDialog;

// The user seam of the window: dialogs and messages through UserDialogs, the status outputs
// as the window's labels, the model dialog through its host.
class Win32Seam : public UserSeam {
 public:
  // Status2 shows a text too long for it elided in its middle, and `tooltip` then shows the
  // whole text.
  Win32Seam(UserDialogs& dialogs, HWND status, HWND status2, HWND mobile, HWND tooltip = nullptr)
      : dialogs_(dialogs), status_(status), status2_(status2), mobile_(mobile), tooltip_(tooltip) {}
  void SetModelDialog(ModelDialog* dialog) { dialog_ = dialog; }
  void SetPictureBrowserHost(std::function<void()> show) { showBrowser_ = std::move(show); }
  // Status2's whole text, as last set.
  const std::string& status2Text() const { return status2Text_; }

  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                std::string_view filter,
                                                std::string_view fileName) override {
    return dialogs_.OSdialog(type, title, filter, fileName);
  }
  std::filesystem::path fBrowseForFolder(std::string_view prompt) override {
    return dialogs_.fBrowseForFolder(prompt);
  }
  using UserSeam::ShowMessage;
  void ShowMessage(std::string_view text, std::string_view title) override {
    dialogs_.ShowMessage(text, title);
  }
  bool WarnOverwrite(std::string_view text, bool canCancel) override {
    if (canCancel) return dialogs_.AskOkCancel(text, kAppTitle);
    dialogs_.ShowMessage(text, kAppTitle);
    return true;
  }
  void SetStatus(std::string_view text) override { SetLabel(status_, text); }
  void SetStatus2(std::string_view text) override;
  void SetMobile(std::string_view text) override { SetLabel(mobile_, text); }
  void ShowModelDialog(AppContext& ctx) override;
  void ShowPictureBrowser(AppContext&) override {
    if (showBrowser_) showBrowser_();
  }
  std::optional<std::size_t> ChooseOption(std::string_view title,
                                          const std::vector<std::string_view>& options,
                                          std::size_t initial) override {
    return dialogs_.ChooseOption(title, options, initial);
  }

 private:
  // The text is on the screen before the command goes on: the label is painted at once, and
  // no other message is taken meanwhile.
  static void SetLabel(HWND label, std::string_view text);

  UserDialogs& dialogs_;
  HWND status_;
  HWND status2_;
  HWND mobile_;
  HWND tooltip_;
  std::string status2Text_;
  ModelDialog* dialog_ = nullptr;
  std::function<void()> showBrowser_;
};

}  // namespace kestrel::win32

#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/user_seam.h"
#include "win32/user_dialogs.h"

namespace kestrel::win32 {

class ModelDialog;

// The user seam of the window: dialogs and messages through UserDialogs (front::DialogSeam),
// the status outputs as the window's labels, the model dialog through its host.
class Win32Seam : public front::DialogSeam {
 public:
  // Status2 shows a text too long for it elided in its middle, and `tooltip` then shows the
  // whole text.
  Win32Seam(UserDialogs& dialogs, HWND status, HWND status2, HWND mobile, HWND tooltip = nullptr)
      : front::DialogSeam(dialogs),
        status_(status),
        status2_(status2),
        mobile_(mobile),
        tooltip_(tooltip) {}
  void SetModelDialog(ModelDialog* dialog) { dialog_ = dialog; }
  void SetPictureBrowserHost(std::function<void()> show) { showBrowser_ = std::move(show); }
  // Status2's whole text, as last set.
  const std::string& status2Text() const { return status2Text_; }

  void SetStatus(std::string_view text) override {
    SetLabel(status_, text);
    StatusShown(text);
  }
  void SetStatus2(std::string_view text) override;
  void SetMobile(std::string_view text) override {
    SetLabel(mobile_, text);
    OutputShown();
  }
  void ShowModelDialog(AppContext& ctx) override;
  void ShowPictureBrowser(AppContext&) override {
    if (showBrowser_) showBrowser_();
  }

 private:
  // The text is on the screen before the command goes on: the label is painted at once, and
  // no other message is taken meanwhile.
  static void SetLabel(HWND label, std::string_view text);

  HWND status_;
  HWND status2_;
  HWND mobile_;
  HWND tooltip_;
  std::string status2Text_;
  ModelDialog* dialog_ = nullptr;
  std::function<void()> showBrowser_;
};

}  // namespace kestrel::win32

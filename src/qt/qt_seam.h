#pragma once

#include <functional>
#include <string>

#include "core/user_seam.h"
#include "qt/user_dialogs.h"

class QLabel;

namespace kestrel::qt {

class ModelDialogHost;

// The dialogs and messages of a seam through UserDialogs (front::DialogSeam); the status
// outputs are the window's own labels.
class DialogSeam : public front::DialogSeam {
 public:
  using front::DialogSeam::DialogSeam;

 protected:
  // The text is on the screen before the command goes on; no other event runs meanwhile.
  static void SetLabel(QLabel& label, std::string_view text);
  // The same for a text that may be wider than the label: elided in its middle, keeping a
  // path's file name, with the whole text as the label's tool tip then.
  static void SetElidedLabel(QLabel& label, std::string_view text);
};

// The user seam of the main window: the status outputs as its labels, the model dialog through
// its host, the picture browser through its own.
class QtSeam : public DialogSeam {
 public:
  QtSeam(UserDialogs& dialogs, QLabel& status, QLabel& status2, QLabel& mobile)
      : DialogSeam(dialogs), status_(status), status2_(status2), mobile_(mobile) {}
  void SetModelDialogHost(ModelDialogHost* host) { host_ = host; }
  void SetPictureBrowserHost(std::function<void()> show) { showBrowser_ = std::move(show); }

  void SetStatus(std::string_view text) override {
    SetLabel(status_, text);
    StatusShown(text);
  }
  // A text wider than the label is elided in its middle, keeping a path's file name; the whole
  // text is the label's tool tip then.
  void SetStatus2(std::string_view text) override;
  // The whole text last given to Status2.
  const std::string& status2Text() const { return status2Text_; }
  void SetMobile(std::string_view text) override {
    SetLabel(mobile_, text);
    OutputShown();
  }
  void ShowModelDialog(AppContext& ctx) override;
  void ShowPictureBrowser(AppContext&) override {
    if (showBrowser_) showBrowser_();
  }

 private:
  QLabel& status_;
  QLabel& status2_;
  QLabel& mobile_;
  ModelDialogHost* host_ = nullptr;
  std::function<void()> showBrowser_;
  std::string status2Text_;
};

}  // namespace kestrel::qt

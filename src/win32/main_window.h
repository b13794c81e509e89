#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>

#include "core/app_context.h"
#include "win32/form_controls.h"
#include "win32/forms.h"
#include "win32/layout.h"
#include "win32/user_dialogs.h"

namespace kestrel::win32 {

class ModelDialogHost;
class PictureBrowserWindow;
class Win32Seam;

// The main window "Kestrel": owns the working settings, the model selection and the user seam
// for the whole run, and runs one command per menu item and button.
class MainWindow {
 public:
  struct Options {
    // Without dialogs the window uses the real file dialogs and message boxes.
    std::unique_ptr<UserDialogs> dialogs;
    // The DPI to lay out for; 0 takes the monitor's.
    UINT dpi = 0;
  };
  MainWindow() : MainWindow(Options{}) {}
  explicit MainWindow(Options options);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // A control of the form by its name, or null.
  HWND Find(std::string_view name) const { return controls_.Find(name); }
  const FormControls& controls() const { return controls_; }
  // The id that WM_COMMAND carries for a menu item by its name (0 for none).
  int MenuId(std::string_view name) const;

  AppContext& context() { return *ctx_; }
  UserSeam& seam();
  ModelDialogHost& modelDialogs() { return *modelDialogs_; }
  // The picture browser window, once the menu has shown it; null before.
  PictureBrowserWindow* pictureBrowser() { return browser_.get(); }
  // The layout in force: the DPI and the one scale factor of both windows, the smallest at which
  // every text fits the message font.
  const Metrics& metrics() const { return metrics_; }
  HFONT font() const { return font_; }

  // Takes messages until the window has closed; returns the exit code.
  static int RunMessageLoop(HWND window);

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void BuildMenu();
  void Layout(UINT dpi);
  bool Fits(const Metrics& metrics) const;
  bool MenuBarWraps() const;
  void Run(CommandFunction command);
  // Runs `work` unless another command or browser action runs; false when it did not run.
  bool Exclusive(const std::function<void()>& work);
  void ShowPictureBrowser();
  void ShowAbout();

  HWND hwnd_ = nullptr;
  HMENU menu_ = nullptr;
  HICON icon_ = nullptr;
  HFONT font_ = nullptr;
  Metrics metrics_;
  FormControls controls_;
  std::unique_ptr<UserDialogs> dialogs_;
  std::unique_ptr<Win32Seam> seam_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<ModelDialogHost> modelDialogs_;
  std::unique_ptr<PictureBrowserWindow> browser_;
  bool running_ = false;
};

}  // namespace kestrel::win32

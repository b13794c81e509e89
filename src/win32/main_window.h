#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_context.h"
#include "front/command_progress.h"
#include "front/commands.h"
#include "front/kept_settings.h"
#include "win32/form_controls.h"
#include "win32/user_dialogs.h"

namespace kestrel::win32 {

class ModelDialog;
class PictureBrowserWindow;
class Win32Seam;

// The main window "Kestrel", built from the main form and the menu bar of src/front: owns the
// working settings, the model selection and the user seam for the whole run, and runs what each
// menu item and control is bound to.
class MainWindow : private front::CommandProgress::View {
 public:
  struct Options {
    // Without dialogs the window uses the real file dialogs and message boxes.
    std::unique_ptr<UserDialogs> dialogs;
    // The DPI to lay out for; 0 takes the monitor's.
    UINT dpi = 0;
    // Where the window keeps what it remembers between runs; none: it keeps nothing.
    std::unique_ptr<front::SettingsStore> settings;
  };
  MainWindow() : MainWindow(Options{}) {}
  explicit MainWindow(Options options);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  // A control of the main form by its name, or null.
  HWND Find(std::string_view name) const { return controls_.Find(name); }
  // The id that WM_COMMAND carries for a menu item by its name (0 for none).
  int MenuId(std::string_view name) const;

  AppContext& context() { return *ctx_; }
  UserSeam& seam();
  UserDialogs& dialogs() { return *dialogs_; }
  // What the windows show while a command or a browser action runs.
  front::CommandProgress& progress() { return *progress_; }
  // What is kept between runs, as it stands; the "Последние файлы" submenu and the id its
  // first entry sends.
  const front::KeptSettings& kept() const { return kept_; }
  HMENU recentMenu() const { return recent_; }
  static constexpr int kFirstRecentId = 2000;
  ModelDialog& modelDialog() { return *modelDialog_; }
  // The picture browser window, once the menu has shown it; null before.
  PictureBrowserWindow* pictureBrowser() { return browser_.get(); }
  // The layout in force: the DPI and the one scale factor of the main window and the model
  // dialog, and the message font at that DPI.
  const Metrics& metrics() const { return metrics_; }
  HFONT font() const { return font_; }
  // Status2's whole text, which the label may show shortened.
  const std::string& status2Text() const;
  // The tooltip of Status2, which shows its whole text.
  HWND status2Tooltip() const { return tooltip_; }

  // Takes messages until the window has closed, with the keys of the menu items' shortcuts;
  // returns the exit code.
  int RunMessageLoop();
  // The shortcut keys of the menu items, each giving its item's WM_COMMAND.
  HACCEL accelerators() const { return accelerators_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void BuildMenu();
  void Layout(UINT dpi);
  int MenuBarWidth() const;
  void Run(const front::Runs& runs);
  // Runs a command unless another runs; the title then names the open fullflash and the browser
  // follows it.
  void RunThenFollow(const std::function<Outcome(AppContext&)>& command);
  // Runs `work` unless another command or browser action runs; false when it did not run.
  bool Exclusive(const std::function<void()>& work);
  void ShowPictureBrowser();
  void OpenDropped(HDROP drop);
  void OpenRecent(const std::filesystem::path& file);
  void RebuildRecentMenu();
  // After each piece of work: the fullflash open goes first in the recent list, and what is
  // kept is written.
  void Remember();
  void SaveKept();
  // The progress's side: paint messages only, the bar under the status lines.
  void PaintPending() override;
  void ShowBar(std::optional<int> percent) override;
  void HideBar() override;
  void StepBusyBar() override;

  HWND hwnd_ = nullptr;
  HWND tooltip_ = nullptr;
  HMENU menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HICON icon_ = nullptr;
  HFONT font_ = nullptr;
  Metrics metrics_;
  FormControls controls_;
  std::unique_ptr<UserDialogs> dialogs_;
  std::unique_ptr<Win32Seam> seam_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<ModelDialog> modelDialog_;
  std::unique_ptr<PictureBrowserWindow> browser_;
  std::unique_ptr<front::CommandProgress> progress_;
  std::unique_ptr<front::SettingsStore> store_;
  front::KeptSettings kept_;
  HMENU recent_ = nullptr;
  HMENU recentParent_ = nullptr;  // the File menu
  UINT recentPosition_ = 0;
  bool running_ = false;
};

}  // namespace kestrel::win32

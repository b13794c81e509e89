#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

#include "core/app_context.h"
#include "front/command_progress.h"
#include "front/commands.h"
#include "front/kept_settings.h"
#include "qt/form_widgets.h"
#include "qt/user_dialogs.h"

class QLabel;
class QMenu;

namespace kestrel::qt {

// Made before the QApplication exists. On X11 the window's pixels go to the server through the
// connection rather than shared memory: a status label repainted while a command runs then
// costs no wait for the server to finish with the previous one.
void PreparePlatform();

class ModelDialogHost;
class PictureBrowserWindow;
class QtSeam;

// The main window "Kestrel", built from the main form and the menu bar: owns the working
// settings, the model selection and the user seam for the whole run, and runs what each menu
// item and control is bound to.
class MainWindow : public QMainWindow, private front::CommandProgress::View {
  Q_OBJECT
 public:
  // Without `dialogs` the window uses the real file dialogs and message boxes; without
  // `settings` it keeps nothing between runs.
  explicit MainWindow(std::unique_ptr<UserDialogs> dialogs = nullptr,
                      std::unique_ptr<front::SettingsStore> settings = nullptr);
  ~MainWindow() override;

  AppContext& context() { return *ctx_; }
  UserSeam& seam();
  // Status2's whole text (the label may show it shortened).
  const std::string& status2Text() const;
  ModelDialogHost& modelDialogs() { return *modelDialogs_; }
  // The picture browser window, once the menu has shown it; null before.
  PictureBrowserWindow* pictureBrowser() { return browser_.get(); }
  // One factor for the layout of both windows: the smallest at which every text fits.
  double layoutScale() const { return scale_; }
  // What the windows show while a command or a browser action runs.
  front::CommandProgress& progress() { return *progress_; }
  // What is kept between runs, as it stands; the "Последние файлы" submenu.
  const front::KeptSettings& kept() const { return kept_; }
  QMenu* recentMenu() const { return recentMenu_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A fullflash dropped on the window opens as if chosen in the open dialog.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenus();
  void Run(const front::Runs& runs);
  // Runs `work` unless another command or browser action runs; false when it did not run.
  bool Exclusive(const std::function<void()>& work);
  void ShowPictureBrowser();
  // After a command: the title names the open fullflash and the browser follows it.
  void AfterCommand();
  // Opens a fullflash given without the open dialog (dropped, or from the recent list).
  void OpenGiven(const std::filesystem::path& file);
  void OpenRecent(const std::filesystem::path& file);
  void RebuildRecentMenu();
  // After each piece of work: the fullflash open goes first in the recent list, and what is
  // kept is written.
  void Remember();
  void SaveKept();
  // The progress's side: both windows painted at once, the bar under the status lines.
  void PaintPending() override;
  void ShowBar(std::optional<int> percent) override;
  void HideBar() override;
  void StepBusyBar() override;

  std::unique_ptr<UserDialogs> dialogs_;
  std::unique_ptr<FormWidgets> widgets_;
  std::unique_ptr<QtSeam> seam_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<ModelDialogHost> modelDialogs_;
  std::unique_ptr<PictureBrowserWindow> browser_;
  std::unique_ptr<front::CommandProgress> progress_;
  std::unique_ptr<front::SettingsStore> store_;
  front::KeptSettings kept_;
  QMenu* recentMenu_ = nullptr;
  double scale_ = 1.0;
  bool running_ = false;
};

}  // namespace kestrel::qt

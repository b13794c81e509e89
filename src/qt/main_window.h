#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "core/app_context.h"
#include "qt/command_table.h"
#include "qt/form_widgets.h"
#include "qt/user_dialogs.h"

class QLabel;

namespace kestrel::qt {

// Made before the QApplication exists. On X11 the window's pixels go to the server through the
// connection rather than shared memory: a status label repainted while a command runs then
// costs no wait for the server to finish with the previous one.
void PreparePlatform();

class ModelDialogHost;
class QtSeam;

// The main window "Kestrel": owns the working settings, the model selection and the user seam
// for the whole run, and runs one command per menu item and button.
class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // Without `dialogs` the window uses the real file dialogs and message boxes.
  explicit MainWindow(std::unique_ptr<UserDialogs> dialogs = nullptr);
  ~MainWindow() override;

  AppContext& context() { return *ctx_; }
  UserSeam& seam();
  ModelDialogHost& modelDialogs() { return *modelDialogs_; }
  // One factor for the layout of both windows: the smallest at which every text fits.
  double layoutScale() const { return scale_; }
  static QSize ClientTwips();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void Run(CommandFunction command);
  void ShowAbout();
  bool Fits(double scale) const;

  std::unique_ptr<UserDialogs> dialogs_;
  std::vector<Placement> placements_;
  QLabel* status_ = nullptr;
  QLabel* status2_ = nullptr;
  QLabel* mobile_ = nullptr;
  std::unique_ptr<QtSeam> seam_;
  std::unique_ptr<AppContext> ctx_;
  std::unique_ptr<ModelDialogHost> modelDialogs_;
  double scale_ = 1.0;
  bool running_ = false;
};

}  // namespace kestrel::qt

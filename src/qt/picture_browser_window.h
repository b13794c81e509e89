#pragma once

#include <QAbstractScrollArea>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/user_seam.h"
#include "core/work_settings.h"
#include "front/browser_controller.h"
#include "front/command_progress.h"
#include "qt/form_widgets.h"
#include "qt/user_dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kestrel::qt {

// The grid of thumbnails: the controller's layout and selection drawn from its thumbnails, the
// clicks, keys, wheel and drops handed to it.
class PictureGrid : public QAbstractScrollArea, public BrowserView {
  Q_OBJECT
 public:
  PictureGrid(BrowserController& controller, QWidget* parent);

  int zoom() const { return controller_.zoom(); }
  void SetZoom(int zoom) { controller_.SetZoom(zoom); }
  const GridLayout& layout() const { return controller_.layout(); }
  GridSelection& selection() { return controller_.selection(); }
  // Selects picture i alone and scrolls it into view.
  void GoTo(std::size_t i) { controller_.GoTo(i); }
  void ScrollHorizontally(int left) { controller_.ScrollHorizontally(left); }

  int GridWidth() const override;
  int GridHeight() const override;
  GridMetrics Measure() const override;
  void ShowScroll(int top, int contentHeight, int page, int line) override;
  void ShowHorizontalScroll(int left, int contentWidth, int page) override;
  void Repaint() override;
  void ShowZoom(int zoom) override;

 signals:
  void zoomChanged(int zoom);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  BrowserController& controller_;
};

// The window "Картинки", built from the browser form and run by the browser controller. Its
// dialogs are the main window's; its status line is its seam's status.
class PictureBrowserWindow : public QWidget {
  Q_OBJECT
 public:
  // `exclusive` runs one piece of work at a time across both windows (false: another runs);
  // `scale` is the main window's layout scale.
  // A window of its own that stays in front of `owner` (the main window).
  PictureBrowserWindow(UserDialogs& dialogs, double scale,
                       std::function<bool(const std::function<void()>&)> exclusive,
                       QWidget* owner = nullptr);
  ~PictureBrowserWindow() override;

  // Shows the fullflash the main window has open, when it is not on view already.
  void Follow(const WorkSettings& settings) { controller_.Follow(settings); }

  const PictureBrowser& browser() const { return controller_.browser(); }
  PictureGrid& grid() { return *grid_; }
  UserSeam& seam();
  // The main window's progress, which the browser's work reports to as well.
  void SetProgress(front::CommandProgress* progress);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void GoTo();

  class Seam;
  BrowserController controller_;
  FormWidgets widgets_;
  double scale_;
  PictureGrid* grid_ = nullptr;
  QComboBox* zoom_ = nullptr;
  QLineEdit* goTo_ = nullptr;
  std::unique_ptr<Seam> seam_;
};

}  // namespace kestrel::qt

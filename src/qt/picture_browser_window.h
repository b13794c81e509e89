#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "core/user_seam.h"
#include "core/work_settings.h"
#include "front/browser_grid.h"
#include "front/picture_browser.h"
#include "qt/user_dialogs.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kestrel::qt {

// The grid of thumbnails: laid out, hit-tested and selected by the toolkit-neutral grid,
// drawn from its thumbnails. Clicks select as in a list; the arrow keys move; Ctrl+wheel and
// +/- zoom; a dropped file asks for a replace.
class PictureGrid : public QAbstractScrollArea {
  Q_OBJECT
 public:
  PictureGrid(const PictureBrowser& browser, QWidget* parent);

  // The pictures changed (another view, or some replaced): lays out again, selection cleared
  // when `newView`.
  void Reload(bool newView);
  int zoom() const { return zoom_; }
  void SetZoom(int zoom);
  const GridLayout& layout() const { return layout_; }
  GridSelection& selection() { return selection_; }
  // Selects picture i alone and scrolls it into view.
  void GoTo(std::size_t i);

 signals:
  void selectionChanged();
  void zoomChanged(int zoom);
  void fileDropped(std::size_t index, const QString& path);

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
  void Relayout();
  void ScrollTo(std::size_t i);
  const QImage& ThumbnailOf(std::size_t i);

  const PictureBrowser& browser_;
  GridLayout layout_;
  GridSelection selection_;
  std::vector<QImage> thumbnails_;  // for the current zoom; null until first drawn
  int zoom_ = 1;
};

// The window "Картинки": the grid, a zoom control, "go to", the actions on the selection and a
// status line. Its dialogs are the main window's; its status line is its seam's status.
class PictureBrowserWindow : public QWidget {
  Q_OBJECT
 public:
  // `exclusive` runs one piece of work at a time across both windows (false: another runs).
  PictureBrowserWindow(UserDialogs& dialogs, std::function<bool(std::function<void()>)> exclusive);
  ~PictureBrowserWindow() override;

  // Shows the fullflash the main window has open, when it is not on view already.
  void Follow(const WorkSettings& settings);

  const PictureBrowser& browser() const { return browser_; }
  PictureGrid& grid() { return *grid_; }
  UserSeam& seam();

 private:
  void Run(const std::function<void()>& work);
  void Changed(bool newView);
  void ShowSelection();
  void GoTo();

  class Seam;
  PictureBrowser browser_;
  WorkSettings followed_;
  std::function<bool(std::function<void()>)> exclusive_;
  PictureGrid* grid_ = nullptr;
  QComboBox* zoom_ = nullptr;
  QLineEdit* goTo_ = nullptr;
  QLabel* status_ = nullptr;
  std::unique_ptr<Seam> seam_;
};

}  // namespace kestrel::qt

/*
 * Shows thumbnails in a scrollable grid and runs the browser window around it, while a shared
 * controller holds the layout, selection and zoom. Clicks, keys, wheel turns and drops go from the
 * grid to the controller, which answers through the grid's view methods: scroll bars, repaint,
 * zoom. Painting then asks the controller for the items on show. The window makes its widgets from
 * a form, wires them to the controller, and attaches the grid and the status seam once both exist.
 */
#include "qt/picture_browser_window.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

#include "front/browser_commands.h"
#include "front/forms.h"
#include "qt/qt_seam.h"
#include "qt/qt_text.h"

namespace kestrel::qt {

namespace {

constexpr QSize kInitialSize(820, 600);
const QColor kReplacedColour(0xE0, 0x70, 0x00);

QRect ToQRect(const GridRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// An empty result means the key is not one of the grid's, and keyPressEvent leaves it to the base
// class. Equal counts as plus, so zooming in needs no Shift where the two share a key.
std::optional<GridKey> GridKeyOf(const QKeyEvent& event) {
  if (event.matches(QKeySequence::SelectAll)) return GridKey::kSelectAll;
  switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      return GridKey::kZoomIn;
    case Qt::Key_Minus:
      return GridKey::kZoomOut;
    case Qt::Key_Left:
      return GridKey::kLeft;
    case Qt::Key_Right:
      return GridKey::kRight;
    case Qt::Key_Up:
      return GridKey::kUp;
    case Qt::Key_Down:
      return GridKey::kDown;
    case Qt::Key_PageUp:
      return GridKey::kPageUp;
    case Qt::Key_PageDown:
      return GridKey::kPageDown;
    case Qt::Key_Home:
      return GridKey::kHome;
    case Qt::Key_End:
      return GridKey::kEnd;
    default:
      return std::nullopt;
  }
}

}  // namespace

// --- The grid ---------------------------------------------------------------------------

PictureGrid::PictureGrid(BrowserController& controller, QWidget* parent)
    : QAbstractScrollArea(parent), controller_(controller) {
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // paintEvent draws only the items and clears nothing, so the background has to be filled before
  // it.
  viewport()->setAutoFillBackground(true);
  horizontalScrollBar()->setRange(0, 0);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { controller_.Scroll(value); });
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
          [this](int value) { controller_.ScrollHorizontally(value); });
}

int PictureGrid::GridWidth() const { return viewport()->width(); }
int PictureGrid::GridHeight() const { return viewport()->height(); }

// Each label gets room for four digits and an asterisk in the grid's current font.
GridMetrics PictureGrid::Measure() const {
  const QFontMetrics fm(font());
  return {.labelWidth = fm.horizontalAdvance(QStringLiteral("0000*")), .labelHeight = fm.height()};
}

// Signals are blocked because a changed value would otherwise go back to the controller as a
// scroll by the user. The range is set before the value, which the bar clamps to it: content of
// 1000 on a page of 600 scrolls from 0 to 400, content of 500 stays at 0.
void PictureGrid::ShowScroll(int top, int contentHeight, int page, int line) {
  QScrollBar* bar = verticalScrollBar();
  const QSignalBlocker quiet(bar);
  bar->setRange(0, std::max(0, contentHeight - page));
  bar->setPageStep(page);
  bar->setSingleStep(line);
  bar->setValue(top);
}

void PictureGrid::ShowHorizontalScroll(int left, int contentWidth, int page) {
  QScrollBar* bar = horizontalScrollBar();
  const QSignalBlocker quiet(bar);
  // The bar shows as long as the range is not empty: while a picture is wider than the grid.
  bar->setRange(0, std::max(0, contentWidth - page));
  bar->setPageStep(page);
  // A tenth of the page, so 60 for a page of 600; a page under 10 would give 0 and arrows that do
  // nothing.
  bar->setSingleStep(std::max(1, page / 10));
  bar->setValue(left);
}

void PictureGrid::Repaint() { viewport()->update(); }

void PictureGrid::ShowZoom(int zoom) { emit zoomChanged(zoom); }

// The order is the layering: selection fill, picture, replaced frame, focus outline, label.
void PictureGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const QPalette& pal = palette();
  const bool focused = hasFocus();
  controller_.ForEachShown([&](const ShownItem& item) {
    if (item.selected) painter.fillRect(ToQRect(item.cell), pal.highlight());
    // QImage borrows these pixels without copying them, in rows of width * 4 bytes, so the
    // thumbnail must stay alive until drawImage returns. The picture is drawn at its own size from
    // the top left corner.
    const Thumbnail& thumb = *item.thumbnail;
    // Blue, green, red, 255 in memory is what RGB32 holds on a little-endian machine.
    painter.drawImage(ToQRect(item.image).topLeft(),
                      QImage(thumb.bgra.data(), thumb.width, thumb.height, thumb.width * 4,
                             QImage::Format_RGB32));
    if (item.replaced) {
      painter.setPen(QPen(kReplacedColour, 2));
      painter.drawRect(ToQRect(item.image).adjusted(-1, -1, 0, 0));
    }
    if (item.current && focused) {
      painter.setPen(QPen(pal.text().color(), 1, Qt::DotLine));
      // A one-pixel outline covers one pixel more than the rectangle's width, so a cell 40 wide is
      // outlined with 39 to stay inside it.
      painter.drawRect(ToQRect(item.cell).adjusted(0, 0, -1, -1));
    }
    // The replaced colour wins over the selection's text colour.
    painter.setPen(item.replaced
                       ? kReplacedColour
                       : (item.selected ? pal.highlightedText().color() : pal.text().color()));
    painter.drawText(ToQRect(item.label), Qt::AlignHCenter | Qt::AlignTop, ToQString(item.stem));
  });
}

void PictureGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  controller_.Relayout();
}

// Positions are relative to the viewport, as the cells in paintEvent are; no scroll offset is
// added here.
void PictureGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  controller_.Click(at.x(), at.y(), event->modifiers() & Qt::ControlModifier,
                    event->modifiers() & Qt::ShiftModifier);
}

void PictureGrid::keyPressEvent(QKeyEvent* event) {
  const std::optional<GridKey> key = GridKeyOf(*event);
  // A key the controller declines goes to the base class too, which may scroll or pass it on.
  if (!key || !controller_.Key(*key, event->modifiers() & Qt::ShiftModifier)) {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

void PictureGrid::wheelEvent(QWheelEvent* event) {
  controller_.Wheel(event->angleDelta().y(), event->modifiers() & Qt::ControlModifier);
  event->accept();
}

// Only the kind of data is checked here; dragMoveEvent decides by position, and gets no events
// unless the drag was accepted on entry.
void PictureGrid::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PictureGrid::dragMoveEvent(QDragMoveEvent* event) {
  const QPoint at = event->position().toPoint();
  if (controller_.AcceptsDrop(at.x(), at.y())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

// The position is checked again at the drop itself. Of several files only the first is used, and
// it must be a local one.
void PictureGrid::dropEvent(QDropEvent* event) {
  const QPoint at = event->position().toPoint();
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!controller_.AcceptsDrop(at.x(), at.y()) || urls.isEmpty() || !urls.front().isLocalFile()) {
    return;
  }
  event->acceptProposedAction();
  controller_.Drop(at.x(), at.y(), ToPath(urls.front().toLocalFile()));
}

// --- The window's seam -------------------------------------------------------------------

// The main window's dialogs; the status line of the browser for every status output.
class PictureBrowserWindow::Seam : public DialogSeam {
 public:
  Seam(UserDialogs& dialogs, QLabel& status) : DialogSeam(dialogs), status_(status) {}
  // A long path is elided in its middle.
  void SetStatus(std::string_view text) override {
    SetElidedLabel(status_, text);
    StatusShown(text);
  }
  // Both status outputs share one label, so the later text replaces the earlier.
  void SetStatus2(std::string_view text) override { SetStatus(text); }
  void SetMobile(std::string_view) override {}
  void ShowModelDialog(AppContext&) override {}

 private:
  QLabel& status_;
};

// --- The window -------------------------------------------------------------------------

PictureBrowserWindow::PictureBrowserWindow(
    UserDialogs& dialogs, double scale, std::function<bool(const std::function<void()>&)> exclusive,
    QWidget* owner)
    : QWidget(owner, Qt::Window),
      controller_(std::move(exclusive)),
      widgets_(front::BrowserForm(), this),
      scale_(scale) {
  const front::Form& form = widgets_.form();
  setObjectName(ToQString(form.name));
  setWindowTitle(ToQString(form.caption));
  setWindowFlag(Qt::Window);

  grid_ = new PictureGrid(controller_, this);
  widgets_.Add(*form.Find(front::kGridName), grid_);
  zoom_ = widgets_.Get<QComboBox>(front::kZoomName);
  // The zoom is kept as item data, so neither direction relies on the index. Filling comes before
  // connecting, as the first item added already changes the current index.
  for (int z = kMinZoom; z <= kMaxZoom; ++z) zoom_->addItem(QStringLiteral("%1x").arg(z), z);
  goTo_ = widgets_.Get<QLineEdit>(front::kGoToName);
  auto* status = widgets_.Get<QLabel>(front::kBrowserStatusName);
  seam_ = std::make_unique<Seam>(dialogs, *status);

  for (const BrowserButton& b : BrowserButtons()) {
    const std::string_view name = b.name;
    connect(widgets_.Get<QPushButton>(name), &QPushButton::clicked, this,
            [this, name] { controller_.Press(name); });
  }
  connect(widgets_.Get<QPushButton>(front::kGoToButtonName), &QPushButton::clicked, this,
          &PictureBrowserWindow::GoTo);
  connect(goTo_, &QLineEdit::returnPressed, this, &PictureBrowserWindow::GoTo);
  connect(zoom_, &QComboBox::currentIndexChanged, this,
          [this](int index) { controller_.SetZoom(zoom_->itemData(index).toInt()); });
  // The two zoom connections do not chase each other: setting the index the box already has emits
  // nothing.
  connect(grid_, &PictureGrid::zoomChanged, this,
          [this](int zoom) { zoom_->setCurrentIndex(zoom_->findData(zoom)); });

  controller_.Attach(*grid_, *seam_);
  widgets_.SetFocusOrder();
  resize(kInitialSize);
  // A hidden window gets its resize event only when shown, so the first layout is done here.
  widgets_.Place(scale_, size());
}

// Defined here because Seam is incomplete in the header and unique_ptr needs the whole type to
// delete it.
PictureBrowserWindow::~PictureBrowserWindow() = default;

UserSeam& PictureBrowserWindow::seam() { return *seam_; }

void PictureBrowserWindow::SetProgress(front::CommandProgress* progress) {
  seam_->SetProgress(progress);
}

void PictureBrowserWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  widgets_.Place(scale_, size());
}

void PictureBrowserWindow::GoTo() {
  // On success the arrow keys work in the grid at once; otherwise the focus stays put, so the text
  // can be corrected.
  if (controller_.GoToTyped(ToUtf8(goTo_->text()))) grid_->setFocus();
}

}  // namespace kestrel::qt

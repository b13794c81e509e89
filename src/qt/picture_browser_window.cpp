#include "qt/picture_browser_window.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "front/browser_commands.h"
#include "qt/qt_seam.h"
#include "qt/qt_text.h"

namespace kestrel::qt {

namespace {

constexpr QSize kInitialSize(820, 600);
const QColor kReplacedColour(0xE0, 0x70, 0x00);

QPushButton* NewButton(std::string_view name, std::string_view caption, QWidget* parent) {
  auto* button = new QPushButton(ToQString(caption), parent);
  button->setObjectName(ToQString(name));
  button->setAutoDefault(false);
  return button;
}

QRect ToQRect(const GridRect& r) { return QRect(r.x, r.y, r.width, r.height); }

}  // namespace

// --- The grid ---------------------------------------------------------------------------

PictureGrid::PictureGrid(const PictureBrowser& browser, QWidget* parent)
    : QAbstractScrollArea(parent), browser_(browser) {
  setObjectName("PictureGrid");
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setAutoFillBackground(true);
  horizontalScrollBar()->setRange(0, 0);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void PictureGrid::Reload(bool newView) {
  if (newView || selection_.Selected().size() > browser_.size()) selection_.Reset(browser_.size());
  thumbnails_.assign(browser_.size(), QImage());
  Relayout();
}

void PictureGrid::SetZoom(int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  thumbnails_.assign(browser_.size(), QImage());
  Relayout();
  if (const auto current = selection_.current()) ScrollTo(*current);
  emit zoomChanged(zoom_);
}

void PictureGrid::Relayout() {
  GridMetrics metrics;
  const QFontMetrics fm(font());
  metrics.labelHeight = fm.height();
  metrics.labelWidth = fm.horizontalAdvance(QStringLiteral("0000*"));
  layout_.Lay(browser_, zoom_, viewport()->width(), metrics);
  verticalScrollBar()->setRange(0, std::max(0, layout_.height() - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  verticalScrollBar()->setSingleStep(std::max(1, fm.height() * 2));
  viewport()->update();
}

void PictureGrid::GoTo(std::size_t i) {
  if (i >= browser_.size()) return;
  selection_.Click(i, false, false);
  ScrollTo(i);
  viewport()->update();
  emit selectionChanged();
}

void PictureGrid::ScrollTo(std::size_t i) {
  if (i >= layout_.items().size()) return;
  const GridRect& cell = layout_.items()[i].cell;
  QScrollBar* bar = verticalScrollBar();
  if (cell.y < bar->value()) {
    bar->setValue(cell.y);
  } else if (cell.y + cell.height > bar->value() + viewport()->height()) {
    bar->setValue(cell.y + cell.height - viewport()->height());
  }
}

const QImage& PictureGrid::ThumbnailOf(std::size_t i) {
  QImage& image = thumbnails_[i];
  if (image.isNull()) {
    const Thumbnail thumb = MakeThumbnail(browser_[i], zoom_);
    // Blue, green, red, 255 in memory is what RGB32 holds on a little-endian machine; the
    // copy owns its pixels.
    image =
        QImage(thumb.bgra.data(), thumb.width, thumb.height, thumb.width * 4, QImage::Format_RGB32)
            .copy();
  }
  return image;
}

void PictureGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int top = verticalScrollBar()->value();
  const GridRect visible{0, top, viewport()->width(), viewport()->height()};
  painter.translate(0, -top);
  const QPalette& pal = palette();
  for (std::size_t i = 0; i < layout_.items().size(); ++i) {
    const GridItem& item = layout_.items()[i];
    if (!item.cell.Intersects(visible)) continue;
    const BrowserPicture& picture = browser_[i];
    const bool selected = selection_.IsSelected(i);
    if (selected) painter.fillRect(ToQRect(item.cell), pal.highlight());
    painter.drawImage(ToQRect(item.image).topLeft(), ThumbnailOf(i));
    if (picture.replaced) {
      painter.setPen(QPen(kReplacedColour, 2));
      painter.drawRect(ToQRect(item.image).adjusted(-1, -1, 0, 0));
    }
    if (selection_.current() == i && hasFocus()) {
      painter.setPen(QPen(pal.text().color(), 1, Qt::DotLine));
      painter.drawRect(ToQRect(item.cell).adjusted(0, 0, -1, -1));
    }
    painter.setPen(picture.replaced
                       ? kReplacedColour
                       : (selected ? pal.highlightedText().color() : pal.text().color()));
    painter.drawText(ToQRect(item.label), Qt::AlignHCenter | Qt::AlignTop,
                     ToQString(picture.stem + (picture.replaced ? "*" : "")));
  }
}

void PictureGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  Relayout();
}

void PictureGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const auto hit = layout_.HitTest(at.x(), at.y() + verticalScrollBar()->value());
  if (!hit || event->button() != Qt::LeftButton) return;
  selection_.Click(*hit, event->modifiers() & Qt::ControlModifier,
                   event->modifiers() & Qt::ShiftModifier);
  viewport()->update();
  emit selectionChanged();
}

void PictureGrid::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Plus || key == Qt::Key_Equal) return SetZoom(zoom_ + 1);
  if (key == Qt::Key_Minus) return SetZoom(zoom_ - 1);
  if (event->matches(QKeySequence::SelectAll)) {
    selection_.SelectAll();
    viewport()->update();
    emit selectionChanged();
    return;
  }
  int dx = 0;
  int dy = 0;
  switch (key) {
    case Qt::Key_Left:
      dx = -1;
      break;
    case Qt::Key_Right:
      dx = 1;
      break;
    case Qt::Key_Up:
      dy = -1;
      break;
    case Qt::Key_Down:
      dy = 1;
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  if (layout_.items().empty()) return;
  const std::size_t from = selection_.current().value_or(0);
  const std::size_t to = selection_.current() ? layout_.Neighbour(from, dx, dy) : 0;
  selection_.Click(to, false, event->modifiers() & Qt::ShiftModifier);
  ScrollTo(to);
  viewport()->update();
  emit selectionChanged();
}

void PictureGrid::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    const int steps = event->angleDelta().y();
    if (steps != 0) SetZoom(zoom_ + (steps > 0 ? 1 : -1));
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void PictureGrid::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PictureGrid::dragMoveEvent(QDragMoveEvent* event) {
  const QPoint at = event->position().toPoint();
  if (layout_.HitTest(at.x(), at.y() + verticalScrollBar()->value())) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void PictureGrid::dropEvent(QDropEvent* event) {
  const QPoint at = event->position().toPoint();
  const auto hit = layout_.HitTest(at.x(), at.y() + verticalScrollBar()->value());
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!hit || urls.isEmpty() || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  emit fileDropped(*hit, urls.front().toLocalFile());
}

// --- The window's seam -------------------------------------------------------------------

// The main window's dialogs; the status line of the browser for every status output.
class PictureBrowserWindow::Seam : public DialogSeam {
 public:
  Seam(UserDialogs& dialogs, QLabel& status) : DialogSeam(dialogs), status_(status) {}
  void SetStatus(std::string_view text) override { SetLabel(status_, text); }
  void SetStatus2(std::string_view text) override { SetLabel(status_, text); }
  void SetMobile(std::string_view) override {}
  void ShowModelDialog(AppContext&) override {}

 private:
  QLabel& status_;
};

// --- The window -------------------------------------------------------------------------

PictureBrowserWindow::PictureBrowserWindow(UserDialogs& dialogs,
                                           std::function<bool(std::function<void()>)> exclusive)
    : exclusive_(std::move(exclusive)) {
  setObjectName("PictureBrowser");
  setWindowTitle(ToQString(kBrowserTitle));
  setWindowFlag(Qt::Window);

  auto* bar = new QHBoxLayout;
  const auto buttons = BrowserButtons();
  std::vector<QPushButton*> actionButtons;
  for (const BrowserButton& b : buttons) {
    QPushButton* button = NewButton(b.name, b.caption, this);
    const BrowserAction action = b.action;
    connect(button, &QPushButton::clicked, this, [this, action] {
      const std::vector<std::size_t> selected = grid_->selection().Selected();
      Run([&] { RunBrowserAction(action, browser_, selected, *seam_); });
    });
    actionButtons.push_back(button);
  }
  auto* zoomLabel = new QLabel(ToQString(kZoomCaption), this);
  zoom_ = new QComboBox(this);
  zoom_->setObjectName("Zoom");
  for (int z = kMinZoom; z <= kMaxZoom; ++z) zoom_->addItem(QStringLiteral("%1x").arg(z), z);
  auto* goToLabel = new QLabel(ToQString(kGoToCaption), this);
  goTo_ = new QLineEdit(this);
  goTo_->setObjectName("GoTo");
  goTo_->setMaximumWidth(goTo_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
  auto* goToButton = NewButton("GoToButton", kGoToButtonCaption, this);
  bar->addWidget(actionButtons.front());
  bar->addSpacing(8);
  bar->addWidget(zoomLabel);
  bar->addWidget(zoom_);
  bar->addSpacing(8);
  bar->addWidget(goToLabel);
  bar->addWidget(goTo_);
  bar->addWidget(goToButton);
  bar->addStretch(1);

  auto* actions = new QHBoxLayout;
  for (std::size_t i = 1; i < actionButtons.size(); ++i) actions->addWidget(actionButtons[i]);
  actions->addStretch(1);

  grid_ = new PictureGrid(browser_, this);
  status_ = new QLabel(this);
  status_->setObjectName("BrowserStatus");
  status_->setTextFormat(Qt::PlainText);
  // A long path must not widen the window.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* column = new QVBoxLayout(this);
  column->addLayout(bar);
  column->addLayout(actions);
  column->addWidget(grid_, 1);
  column->addWidget(status_);
  seam_ = std::make_unique<Seam>(dialogs, *status_);
  resize(kInitialSize);

  connect(goToButton, &QPushButton::clicked, this, &PictureBrowserWindow::GoTo);
  connect(goTo_, &QLineEdit::returnPressed, this, &PictureBrowserWindow::GoTo);
  connect(zoom_, &QComboBox::currentIndexChanged, this,
          [this](int index) { grid_->SetZoom(zoom_->itemData(index).toInt()); });
  connect(grid_, &PictureGrid::zoomChanged, this,
          [this](int zoom) { zoom_->setCurrentIndex(zoom_->findData(zoom)); });
  connect(grid_, &PictureGrid::selectionChanged, this, &PictureBrowserWindow::ShowSelection);
  connect(grid_, &PictureGrid::fileDropped, this, [this](std::size_t index, const QString& path) {
    // A file dropped on a selected picture replaces the whole selection, else that picture.
    std::vector<std::size_t> targets = grid_->selection().Selected();
    if (!grid_->selection().IsSelected(index)) targets = {index};
    const std::filesystem::path file = ToPath(path);
    Run([&] { ReplacePicturesFrom(browser_, targets, file, *seam_); });
  });
  seam_->SetStatus(SelectionText(browser_, {}));
}

PictureBrowserWindow::~PictureBrowserWindow() = default;

UserSeam& PictureBrowserWindow::seam() { return *seam_; }

void PictureBrowserWindow::Run(const std::function<void()>& work) {
  const std::size_t generation = browser_.generation();
  if (!exclusive_([&] { work(); })) return;
  Changed(browser_.generation() != generation);
}

void PictureBrowserWindow::Changed(bool newView) {
  grid_->Reload(newView);
  // The work's own result stays on the status line; a new view shows its count.
  if (newView) seam_->SetStatus(SelectionText(browser_, {}));
}

void PictureBrowserWindow::Follow(const WorkSettings& settings) {
  Run([&] { FollowFullflash(browser_, settings, followed_, *seam_); });
}

void PictureBrowserWindow::ShowSelection() {
  seam_->SetStatus(SelectionText(browser_, grid_->selection().Selected()));
}

void PictureBrowserWindow::GoTo() {
  const std::string text = ToUtf8(goTo_->text().trimmed());
  if (text.empty()) return;
  const std::optional<std::size_t> index = GoToPicture(browser_, text, *seam_);
  if (!index) return;
  grid_->GoTo(*index);
  grid_->setFocus();
}

}  // namespace kestrel::qt

#include "qt/form_widgets.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <cmath>
#include <functional>

namespace kestrel::qt {

namespace {

constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;
constexpr double kTwipsPerPixel = 15.0;
constexpr double kScaleStep = 0.025;
constexpr double kLargestScale = 8.0;

int Scaled(int twips, double scale) {
  return static_cast<int>(std::lround(twips * scale / kTwipsPerPixel));
}

bool LabelTextFits(const QLabel& label, const QString& text, QSize size) {
  const QFontMetrics metrics(label.font());
  const int margins = 2 * label.margin();
  return metrics.horizontalAdvance(text) + margins <= size.width() &&
         metrics.height() + margins <= size.height();
}

}  // namespace

CaptionButton::CaptionButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

QRect CaptionButton::CaptionRect(QSize size) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  option.rect = QRect(QPoint(0, 0), size);
  return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
}

bool CaptionButton::CaptionFits(QSize size) const {
  const QRect room = CaptionRect(size);
  const QRect need = fontMetrics().boundingRect(room, kCaptionFlags, text());
  return room.contains(need);
}

void CaptionButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  painter.drawItemText(CaptionRect(size()), kCaptionFlags, option.palette, isEnabled(), caption,
                       QPalette::ButtonText);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}

void InvertedLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter.fillRect(QRect(0, 0, 1, height()), Qt::black);
}

QRect ScaledRect(const QRect& twips, double scale) {
  return QRect(Scaled(twips.x(), scale), Scaled(twips.y(), scale), Scaled(twips.width(), scale),
               Scaled(twips.height(), scale));
}

void Place(const std::vector<Placement>& placements, double scale) {
  for (const Placement& placement : placements) {
    placement.widget->setGeometry(ScaledRect(placement.twips, scale));
  }
}

bool Fits(const Placement& placement, double scale, QSize clientTwips) {
  if (!placement.checkFit) return true;
  const QRect client = ScaledRect(QRect(QPoint(0, 0), clientTwips), scale);
  const QSize size = ScaledRect(placement.twips, scale).intersected(client).size();
  if (const auto* button = qobject_cast<const CaptionButton*>(placement.widget)) {
    return button->CaptionFits(size);
  }
  if (const auto* option = qobject_cast<const QRadioButton*>(placement.widget)) {
    // The width for indicator, spacing and caption; the height for the caption's line (the
    // style's margins above and below it may be cut, the text is not).
    return option->sizeHint().width() <= size.width() &&
           QFontMetrics(option->font()).height() <= size.height();
  }
  if (const auto* label = qobject_cast<const QLabel*>(placement.widget)) {
    if (placement.texts.isEmpty()) return LabelTextFits(*label, label->text(), size);
    for (const QString& text : placement.texts) {
      if (!LabelTextFits(*label, text, size)) return false;
    }
  }
  return true;
}

bool AllFit(const std::vector<Placement>& placements, double scale, QSize clientTwips) {
  for (const Placement& placement : placements) {
    if (!Fits(placement, scale, clientTwips)) return false;
  }
  return true;
}

double SmallestFittingScale(const std::function<bool(double)>& fits) {
  for (int step = 0;; ++step) {
    const double scale = 1.0 + step * kScaleStep;
    if (scale >= kLargestScale || fits(scale)) return scale;
  }
}

}  // namespace kestrel::qt

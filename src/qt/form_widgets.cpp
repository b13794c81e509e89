/*
 * Turns a form's description into Qt widgets, places them and measures whether their texts fit, so
 * that one scale can be found for several forms. FormWidgets makes the widgets and keeps each
 * beside its control, and names lead from the form's data to the widget. LayoutScale gives the
 * scale rule a callback that ends in FormWidgets::Fits, which asks the real fonts and style; Place
 * then applies a scale. Painting and measuring a CaptionButton share the same room and flags, so
 * what was judged to fit is what gets drawn.
 */
#include "qt/form_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>

#include "front/dialog_text.h"
#include "qt/qt_text.h"

namespace kestrel::qt {

namespace {

// A caption's access key is underlined, its "&" not drawn.
constexpr int kCaptionFlags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;

// boundingRect wraps the text at the room's width but does not cut it: too many lines, or a single
// word wider than the room, give a rectangle that sticks out, and contains() then fails.
bool CaptionFitsRoom(const QFontMetrics& metrics, const QString& text, const QRect& room) {
  return room.contains(metrics.boundingRect(room, kCaptionFlags, text));
}

// The style's room for a button's contents, kept front::kCaptionMargin from every edge.
QRect CaptionRoom(const QPushButton& button, const QStyleOptionButton& option) {
  const QRect contents =
      button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
  const front::PixelRect bounds = {option.rect.x(), option.rect.y(), option.rect.width(),
                                   option.rect.height()};
  // The intersection takes the stricter limit at each edge, so a style with thin borders still
  // keeps the margin and one with thick borders keeps its own.
  return contents.intersected(ToQRect(front::CaptionRoom(bounds)));
}

// Measures one unwrapped line. QLabel's margin lies on both sides, hence twice: a margin of 2
// takes 4 pixels from the width and 4 from the height.
bool LabelTextFits(const QLabel& label, const QString& text, QSize size) {
  const QFontMetrics metrics(label.font());
  const int margins = 2 * label.margin();
  return metrics.horizontalAdvance(text) + margins <= size.width() &&
         metrics.height() + margins <= size.height();
}

QLabel* NewLabel(const front::Control& control, QWidget* parent) {
  QLabel* label = control.runs.Empty() ? new QLabel(parent) : new ClickableLabel(parent);
  // With an access key the label underlines it once its buddy is set (FormWidgets).
  label->setText(ToQString(front::WithAccessKey(control.caption, control.accessKey)));
  // Without this QLabel guesses the format, and a caption that looks like markup would be rendered
  // as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A null result means that no widget is made here, and the FormWidgets constructor then leaves the
// control out of its list.
QWidget* NewWidget(const front::Control& control, QWidget* parent) {
  switch (control.kind) {
    case front::ControlKind::kLabel:
      return NewLabel(control, parent);
    case front::ControlKind::kButton: {
      auto* button = new CaptionButton(
          ToQString(front::WithAccessKey(control.caption, control.accessKey)), parent);
      // A button that runs something is not pressed by Enter on another control.
      if (!control.runs.Empty()) button->setAutoDefault(false);
      return button;
    }
    case front::ControlKind::kOption:
      return new QRadioButton(ToQString(control.caption), parent);
    case front::ControlKind::kVerticalLine:
      return new InvertedLine(parent);
    case front::ControlKind::kList:
      return new QComboBox(parent);
    case front::ControlKind::kEdit:
      return new QLineEdit(parent);
    case front::ControlKind::kGrid:
      return nullptr;  // the window's own, added by it
    case front::ControlKind::kProgress: {
      auto* bar = new ProgressBar(parent);
      bar->setTextVisible(false);
      // Hidden explicitly, as otherwise showing the parent would show the bar too.
      bar->hide();
      return bar;
    }
  }
  return nullptr;
}

}  // namespace

CaptionButton::CaptionButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

QRect CaptionButton::CaptionRect(QSize size) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  // The asked size replaces the button's present one, so a layout can be tried before the button
  // is given that geometry.
  option.rect = QRect(QPoint(0, 0), size);
  return CaptionRoom(*this, option);
}

bool CaptionButton::CaptionFits(const QString& text, QSize size) const {
  return CaptionFitsRoom(fontMetrics(), text, CaptionRect(size));
}

bool ButtonCaptionFits(const QPushButton& button, const QString& text, QSize size) {
  if (const auto* caption = qobject_cast<const CaptionButton*>(&button)) {
    return caption->CaptionFits(text, size);
  }
  // initStyleOption is protected in QPushButton, so a button of another class is described by the
  // general widget state only.
  QStyleOptionButton option;
  option.initFrom(&button);
  option.rect = QRect(QPoint(0, 0), size);
  return CaptionFitsRoom(button.fontMetrics(), text, CaptionRoom(button, option));
}

// Only the width can grow for the title; the height comes from the scale alone.
QSize FittedClientSize(const front::Form& form, double scale) {
  return QSize(front::FittedClientWidth(form, scale, TitleBarWidth(ToQString(form.caption))),
               front::ScaledClient(form, scale).height);
}

int TitleBarWidth(const QString& title) {
  // A copy, so that making it bold leaves the application's font alone.
  QFont font = QApplication::font();
  font.setBold(true);
  const QFontMetrics metrics(font);
  // Each as wide as the style's title bar is high (what window managers' themes come near,
  // spacing included), and a line of the title's font at the least; the title itself keeps a
  // box's room at each end, as the themes pad it.
  const int box =
      std::max(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), metrics.height() + 2);
  const front::TitleBarMetrics bar = {.buttonWidth = box, .iconWidth = box, .margin = box};
  return front::TitleBarWidth(metrics.horizontalAdvance(title), {.icon = true, .buttons = 3}, bar);
}

void CaptionButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  // With the text taken out, the style draws just the button itself; it would put the caption on
  // one line. The caption follows separately, wrapped in the rectangle that CaptionFits measures.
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
  // Cleared before clicked() goes out, which comes last so that a slot running a long command
  // finds the press already finished. A release outside the label or of another button ends the
  // press without a click.
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}

void InvertedLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // This operation inverts the pixels already there and ignores the source colour, so the black
  // below only marks the area.
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter.fillRect(QRect(0, 0, 1, height()), Qt::black);
}

void ProgressBar::paintEvent(QPaintEvent* event) {
  if (minimum() != maximum()) {
    QProgressBar::paintEvent(event);
    return;
  }
  QStylePainter painter(this);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  painter.drawControl(QStyle::CE_ProgressBarGroove, option);
  // A block a quarter of the bar wide, in at the left, out at the right, in 40 steps and back
  // in at the left; drawn as the style draws a full bar, clipped to the block.
  const QRect inside = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
  const int block = std::max(1, inside.width() / 4);
  const int travel = inside.width() + block;
  // With 200 pixels inside, block is 50 and travel 250. Step 0 puts the block just outside the
  // left edge, step 20 gives place 125 and a left edge at 75, the middle, and step 39 gives 243,
  // leaving 7 pixels in view; step 40 starts again. The wide type keeps the product from
  // overflowing.
  const int place = static_cast<int>(static_cast<long long>(step_ % 40) * travel / 40);
  painter.setClipRect(QRect(inside.left() - block + place, inside.top(), block, inside.height()) &
                      inside);
  // A range of 0 to 0 would make the style draw its own busy bar, so the option claims a full one.
  // Without a styleObject the style has no widget to tie an animation to.
  option.minimum = 0;
  option.maximum = 1;
  option.progress = 1;
  option.styleObject = nullptr;
  painter.drawControl(QStyle::CE_ProgressBarContents, option);
}

QRect ToQRect(const front::PixelRect& rect) {
  return QRect(rect.left, rect.top, rect.width, rect.height);
}

FormWidgets::FormWidgets(const front::Form& form, QWidget* parent) : form_(form) {
  for (const front::Control& control : form.controls) {
    if (QWidget* widget = NewWidget(control, parent)) Add(control, widget);
  }
  // A second pass, because a label's buddy may come later in the form than the label.
  for (const front::Control& control : form.controls) {
    auto* label = qobject_cast<QLabel*>(Find(control.name));
    if (label && !control.buddy.empty()) label->setBuddy(Find(control.buddy));
  }
}

void FormWidgets::Add(const front::Control& control, QWidget* widget) {
  widget->setObjectName(ToQString(control.name));
  // The control's address is stored, not a copy, so the control must stay where it is as long as
  // this object is used.
  widgets_.emplace_back(&control, widget);
}

QWidget* FormWidgets::Find(std::string_view name) const {
  for (const auto& [control, widget] : widgets_) {
    if (control->name == name) return widget;
  }
  return nullptr;
}

void FormWidgets::Place(double scale) const {
  // Uses the form's own scaled client size, without the width that FittedClientSize may add for
  // the title.
  const front::PixelRect client = front::ScaledClient(form_, scale);
  Place(scale, QSize(client.width, client.height));
}

void FormWidgets::Place(double scale, QSize client) const {
  for (const auto& [control, widget] : widgets_) {
    widget->setGeometry(
        ToQRect(front::AnchoredRect(form_, *control, scale, client.width(), client.height())));
  }
}

void FormWidgets::SetFocusOrder() const {
  // A control outside the client area is never seen, so it takes no focus.
  for (const auto& [control, widget] : widgets_) {
    if (!control->seen) widget->setFocusPolicy(Qt::NoFocus);
  }
  QWidget* previous = nullptr;
  for (const std::string& name : form_.focusOrder) {
    QWidget* widget = Find(name);
    // A name without a widget is skipped and the chain closes over it: with A, a missing B and C,
    // Tab goes from A to C.
    if (!widget) continue;
    if (previous) {
      QWidget::setTabOrder(previous, widget);
    } else {
      widget->setFocus();
    }
    previous = widget;
  }
}

bool FormWidgets::Fits(const front::Control& control, std::string_view text, QSize room) const {
  const QWidget* widget = Find(control.name);
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
    return ButtonCaptionFits(*button, ToQString(text), room);
  }
  if (const auto* option = qobject_cast<const QRadioButton*>(widget)) {
    // The width for indicator, spacing and caption; the height for the caption's line (the
    // style's margins above and below it may be cut, the text is not).
    return option->sizeHint().width() <= room.width() &&
           QFontMetrics(option->font()).height() <= room.height();
  }
  if (const auto* label = qobject_cast<const QLabel*>(widget)) {
    return LabelTextFits(*label, ToQString(text), room);
  }
  // Other widgets, or a control without one, set no limit on the scale.
  return true;
}

double LayoutScale(const std::vector<const FormWidgets*>& forms, int menuBarWidth) {
  std::vector<const front::Form*> data;
  for (const FormWidgets* form : forms) data.push_back(&form->form());
  front::TextMeasure measure;
  measure.fits = [&forms](const front::Form& form, const front::Control& control,
                          std::string_view text, int width, int height) {
    for (const FormWidgets* widgets : forms) {
      // Forms are matched by address, which works because data holds pointers to these very
      // objects. A form not found counts as fitting.
      if (&widgets->form() == &form) return widgets->Fits(control, text, QSize(width, height));
    }
    return true;
  };
  measure.menuBarWidth = [menuBarWidth] { return menuBarWidth; };
  return front::LayoutScale(data, measure);
}

}  // namespace kestrel::qt

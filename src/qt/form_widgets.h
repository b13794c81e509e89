#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <string_view>
#include <utility>
#include <vector>

#include "front/forms.h"
#include "front/layout.h"

namespace kestrel::qt {

// A command button whose caption wraps at blanks onto as many lines as the button needs, as
// a Windows command button does. text() stays the caption as given.
class CaptionButton : public QPushButton {
  Q_OBJECT
 public:
  CaptionButton(const QString& caption, QWidget* parent);
  // Whether `text`, wrapped, fits a button of this size.
  bool CaptionFits(const QString& text, QSize size) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect CaptionRect(QSize size) const;
};

// Whether `text`, wrapped at blanks, fits the contents of any push button at this size, at
// least front::kCaptionMargin pixels from each of its edges.
bool ButtonCaptionFits(const QPushButton& button, const QString& text, QSize size);

// The width a window needs for its whole title in a title bar of the window manager. The
// manager draws the bar its own way: many give every window, a tool window too, an icon and
// three buttons whatever it asks for, so that much room is kept; the title is measured in the
// bold application font, the icon and each button as wide as the style's title bar is high.
int TitleBarWidth(const QString& title);
// A form's client size at a layout scale, as wide as its whole title needs.
QSize FittedClientSize(const front::Form& form, double scale);

// A label that reports a click (press and release inside it).
class ClickableLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

// A one-pixel vertical line drawn by inverting what lies beneath it.
class InvertedLine : public QWidget {
  Q_OBJECT
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The progress bar under the status lines. Without a percentage (range 0 to 0) it draws a
// block of its own that moves on by one place at each Step(): the style's moving bar runs on
// timers, and no timer runs while a command holds the thread.
class ProgressBar : public QProgressBar {
  Q_OBJECT
 public:
  using QProgressBar::QProgressBar;
  void Step() {
    ++step_;
    update();
  }
  int step() const { return step_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int step_ = 0;
};

QRect ToQRect(const front::PixelRect& rect);

// The widgets of a form's controls: a label (clickable when it runs something), a wrapping
// command button, an option button, the inverted line, a drop-down list or a text field, each
// with its object name and caption; a grid is the window's own (see Add).
class FormWidgets {
 public:
  // Makes the widgets on `parent` in the form's order; `form` must outlive this.
  FormWidgets(const front::Form& form, QWidget* parent);
  // A form whose controls the caller makes (see Add).
  explicit FormWidgets(const front::Form& form) : form_(form) {}

  const front::Form& form() const { return form_; }
  QWidget* Find(std::string_view name) const;
  template <typename T>
  T* Get(std::string_view name) const {
    return qobject_cast<T*>(Find(name));
  }
  void Add(const front::Control& control, QWidget* widget);

  // Every widget at its control's place at `scale`, the parent at the client area's size.
  void Place(double scale) const;
  // The same in a client area of this size, each control as its anchor follows it.
  void Place(double scale, QSize client) const;
  // The focus order of the form; the first one takes the focus. Controls that are not seen
  // take none.
  void SetFocusOrder() const;
  // Whether a text is drawn whole on the widget of `control` with this room.
  bool Fits(const front::Control& control, std::string_view text, QSize room) const;

 private:
  const front::Form& form_;
  std::vector<std::pair<const front::Control*, QWidget*>> widgets_;
};

// The scale rule with the widgets' own fonts and styles; `menuBarWidth` is 0 for no menu bar.
double LayoutScale(const std::vector<const FormWidgets*>& forms, int menuBarWidth);

}  // namespace kestrel::qt

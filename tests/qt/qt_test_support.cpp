/*
 * Helpers for tests that open real Qt windows: a font swap, a twips conversion, a way to answer
 * modal windows, and checks that text fits. WhenModal is called before the code that opens the
 * window; its steps wait in the event queue until the modal loop runs them. The fit checks measure
 * with font metrics and the style and compare no pixels.
 */
#include "qt_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <cmath>

namespace kestrel::testing {

// The old font is saved before the body replaces it, so nested objects restore correctly in
// reverse order.
AppFont::AppFont(const QFont& font) : previous_(QApplication::font()) {
  QApplication::setFont(font);
}
AppFont::~AppFont() { QApplication::setFont(previous_); }

QRect PixelsOf(const QRect& twips, double scale) {
  // At scale 1 a pixel is 15 twips: 100 twips at scale 1.5 give 10 pixels. Each of the four values
  // is rounded by itself.
  const auto px = [scale](int t) { return static_cast<int>(std::lround(t * scale / 15.0)); };
  return QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height()));
}

void WhenModal(std::function<void(QWidget* modal)> steps) {
  // A zero timer fires once an event loop runs, which is the loop of the modal window opened next.
  QTimer::singleShot(0, [steps = std::move(steps)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      ADD_FAILURE() << "no modal window is open";
      return;
    }
    // Keys go to the focus widget of the active window.
    modal->activateWindow();
    if (!QTest::qWaitForWindowActive(modal)) ADD_FAILURE() << "the modal window is not active";
    steps(modal);
    if (QApplication::activeModalWidget() == modal && modal->isVisible()) {
      ADD_FAILURE() << "the modal window is still open";
      // Without this the call that opened the window would block the whole run.
      modal->close();
    }
  });
}

bool TextShownWhole(const QWidget& control, const QString& text) {
  const QFontMetrics metrics(control.font());
  // The part of the control within its window's client area.
  const QSize room = control.parentWidget()
                         ? control.geometry().intersected(control.parentWidget()->rect()).size()
                         : control.size();
  if (const auto* option = qobject_cast<const QRadioButton*>(&control)) {
    QStyleOptionButton style;
    style.initFrom(option);
    style.text = text;
    // The style adds the indicator and its spacing to the text.
    const QSize need = option->style()->sizeFromContents(
        QStyle::CT_RadioButton, &style, QSize(metrics.horizontalAdvance(text), metrics.height()),
        option);
    return need.width() <= room.width() && metrics.height() <= room.height();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    QStyleOptionButton style;
    style.initFrom(button);
    style.rect = button->rect();
    // The style's content area, cut to stay 4 pixels inside each edge.
    const QRect inside = button->style()
                             ->subElementRect(QStyle::SE_PushButtonContents, &style, button)
                             .intersected(button->rect().adjusted(4, 4, -4, -4));
    return inside.contains(metrics.boundingRect(inside, Qt::AlignCenter | Qt::TextWordWrap, text));
  }
  return metrics.horizontalAdvance(text) <= room.width() && metrics.height() <= room.height();
}

bool TitleShownWhole(const QWidget& window) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  // The fixed part is 8 + 16 + 48 = 72 pixels.
  const int need = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 2 * 4 + 16 + 3 * 16;
  return window.width() >= need;
}

}  // namespace kestrel::testing

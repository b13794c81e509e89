/*
 * Puts status texts on the window's labels and runs the modal model dialog. A long text is first
 * shortened to the label's visible width in its current font, then goes through SetLabel like the
 * others.
 */
#include "qt/qt_seam.h"

#include <QFontMetrics>
#include <QLabel>

#include "core/file_io.h"
#include "front/elide.h"
#include "qt/model_dialog.h"
#include "qt/qt_text.h"

namespace kestrel::qt {

void DialogSeam::SetLabel(QLabel& label, std::string_view text) {
  label.setText(ToQString(text));
  // setText() alone only schedules a paint, which would wait for the event loop while a command is
  // running.
  label.repaint();
}

void DialogSeam::SetElidedLabel(QLabel& label, std::string_view text) {
  // The part of the label within its parent: Status2 reaches a little past the window's edge.
  const QWidget* parent = label.parentWidget();
  // For example, a label 233 pixels wide at x = 0 in a parent 231 wide has room for 231.
  const int room = parent ? label.geometry().intersected(parent->rect()).width() : label.width();
  const QFontMetrics metrics(label.font());
  const std::string shown = front::ElideInTheMiddle(text, [&](std::string_view candidate) {
    return metrics.horizontalAdvance(ToQString(candidate)) <= room;
  });
  // The empty tool tip clears one left by an earlier, longer text.
  label.setToolTip(shown == text ? QString() : ToQString(text));
  SetLabel(label, shown);
}

void QtSeam::SetStatus2(std::string_view text) {
  status2Text_.assign(text);
  SetElidedLabel(status2_, text);
  OutputShown();
}

void QtSeam::ShowModelDialog(AppContext&) {
  if (host_) host_->ShowModal();
  DialogClosed();
}

}  // namespace kestrel::qt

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
  label.repaint();
}

void QtSeam::SetStatus2(std::string_view text) {
  status2Text_.assign(text);
  // The part of the label within the client area: it reaches a little past the window's edge.
  const QWidget* client = status2_.parentWidget();
  const int room =
      client ? status2_.geometry().intersected(client->rect()).width() : status2_.width();
  const QFontMetrics metrics(status2_.font());
  const std::string shown = front::ElideInTheMiddle(text, [&](std::string_view candidate) {
    return metrics.horizontalAdvance(ToQString(candidate)) <= room;
  });
  status2_.setToolTip(shown == text ? QString() : ToQString(text));
  SetLabel(status2_, shown);
}

void QtSeam::ShowModelDialog(AppContext&) {
  if (host_) host_->ShowModal();
}

}  // namespace kestrel::qt

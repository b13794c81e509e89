#include "qt/qt_seam.h"

#include <QLabel>

#include "qt/model_dialog.h"
#include "qt/qt_text.h"

namespace kestrel::qt {

void DialogSeam::SetLabel(QLabel& label, std::string_view text) {
  label.setText(ToQString(text));
  label.repaint();
}

void QtSeam::ShowModelDialog(AppContext&) {
  if (host_) host_->ShowModal();
}

}  // namespace kestrel::qt

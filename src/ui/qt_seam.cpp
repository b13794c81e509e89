/*
 * Writes status texts to labels, painting them at once, and runs the model dialog if a host is
 * set.
 */
#include "ui/qt_seam.h"

#include <QLabel>

#include "ui/model_dialog.h"
#include "ui/qt_text.h"

namespace kestrel::ui {

void QtSeam::SetLabel(QLabel& label, std::string_view text) {
  label.setText(ToQString(text));
  label.repaint();
}

void QtSeam::ShowModelDialog(AppContext&) {
  if (host_) host_->ShowModal();
}

}  // namespace kestrel::ui

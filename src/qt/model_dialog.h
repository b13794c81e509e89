#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstddef>

#include "core/model_profile.h"
#include "qt/form_widgets.h"

namespace kestrel {
struct AppContext;
}

class QRadioButton;

namespace kestrel::qt {

// The model selection dialog "frmSelModel", built from its form. It is only a view;
// ModelDialogHost binds it to the selection.
class ModelDialog : public QDialog {
  Q_OBJECT
 public:
  ModelDialog(QWidget* owner, double scale);

  const FormWidgets& widgets() const { return widgets_; }

  // Checks the option of `row` without reporting it as a pick.
  void ShowSelected(std::size_t row);
  QRadioButton* option(std::size_t row) const { return options_[row]; }

 signals:
  // The user picked the option of this row (0-based).
  void picked(std::size_t row);

 private:
  FormWidgets widgets_;
  std::array<QRadioButton*, kModelCount> options_{};
};

// Keeps the dialog the view of ctx.selection: the dialog exists exactly while the selection is
// loaded (created hidden when it loads), shows the selected row, applies each pick through
// ctx.selection.Select, and unloads the selection when it is closed in any way.
class ModelDialogHost {
 public:
  ModelDialogHost(AppContext& ctx, QWidget* owner, double scale);
  ~ModelDialogHost();
  ModelDialogHost(const ModelDialogHost&) = delete;
  ModelDialogHost& operator=(const ModelDialogHost&) = delete;

  ModelDialog* dialog() const { return dialog_; }

  // Loads the selection if needed, then shows the dialog modal and centred over the owner and
  // returns when it has been closed.
  void ShowModal();
  // Closes the dialog, shown or hidden, if it exists; that unloads the selection.
  void Close();

 private:
  void Follow();

  AppContext& ctx_;
  QWidget* owner_;
  double scale_;
  QPointer<ModelDialog> dialog_;
};

}  // namespace kestrel::qt

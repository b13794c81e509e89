#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstddef>

#include "core/model_profile.h"
#include "front/model_dialog_lifecycle.h"
#include "qt/form_widgets.h"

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

 protected:
  // The checked option has the focus when the dialog opens.
  void showEvent(QShowEvent* event) override;

 signals:
  // The user picked the option of this row (0-based).
  void picked(std::size_t row);

 private:
  FormWidgets widgets_;
  std::array<QRadioButton*, kModelCount> options_{};
};

// The Qt view of the model dialog's lifecycle: makes the dialog hidden when the selection loads,
// reports its picks and its closing (Ok, the close box, Escape), shows it modal and centred over
// the owner.
class ModelDialogHost : public front::ModelDialogView {
 public:
  ModelDialogHost(AppContext& ctx, QWidget* owner, double scale);
  ~ModelDialogHost() override;

  ModelDialog* dialog() const { return dialog_; }
  // Closes the dialog, shown or hidden, if it exists; that unloads the selection.
  void Close();

 private:
  void Make() override;
  void Destroy() override;
  void ShowSelected(std::size_t row) override;
  void RunModal() override;

  QWidget* owner_;
  double scale_;
  QPointer<ModelDialog> dialog_;
};

}  // namespace kestrel::qt

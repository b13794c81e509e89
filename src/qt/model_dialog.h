#pragma once

#include <QDialog>
#include <QPointer>
#include <cstddef>
#include <vector>

#include "core/model_profile.h"
#include "front/forms.h"
#include "front/model_dialog_lifecycle.h"
#include "qt/form_widgets.h"

class QRadioButton;

namespace kestrel::qt {

// The model selection dialog "frmSelModel", built from its form. It is only a view;
// ModelDialogHost binds it to the selection.
class ModelDialog : public QDialog {
  Q_OBJECT
 public:
  // The dialog keeps its own copy of `form`.
  ModelDialog(QWidget* owner, double scale, front::Form form);

  const FormWidgets& widgets() const { return widgets_; }

  // Checks the option of 0-based index `option` without reporting it as a pick.
  void ShowSelected(std::size_t option);
  // The option of 0-based index `option`; null past the options the dialog has.
  QRadioButton* option(std::size_t option) const {
    return option < options_.size() ? options_[option] : nullptr;
  }

 protected:
  // The checked option has the focus when the dialog opens.
  void showEvent(QShowEvent* event) override;

 signals:
  // The user picked the option of this 0-based index.
  void picked(std::size_t option);

 private:
  front::Form form_;
  FormWidgets widgets_;
  std::vector<QRadioButton*> options_;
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
  void ShowSelected(std::size_t option) override;
  void RunModal() override;

  QWidget* owner_;
  double scale_;
  QPointer<ModelDialog> dialog_;
};

}  // namespace kestrel::qt

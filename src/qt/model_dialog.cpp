#include "qt/model_dialog.h"

#include <QRadioButton>
#include <QSignalBlocker>

#include "front/forms.h"
#include "qt/qt_text.h"

namespace kestrel::qt {

ModelDialog::ModelDialog(QWidget* owner, double scale)
    : QDialog(owner), widgets_(front::ModelForm(), this) {
  const front::Form& form = widgets_.form();
  setObjectName(ToQString(form.name));
  setWindowTitle(ToQString(form.caption));
  // A tool window: narrow title bar with a close box alone, not in the taskbar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);

  for (std::size_t row = 0; row < kModelCount; ++row) {
    options_[row] = widgets_.Get<QRadioButton>(front::OptionName(row));
    connect(options_[row], &QRadioButton::toggled, this, [this, row](bool on) {
      if (on) emit picked(row);
    });
  }
  options_[kDefaultModelRow]->setChecked(true);
  auto* ok = widgets_.Get<QPushButton>(front::kModelOkName);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  // Enter anywhere in the dialog is Ok.
  ok->setDefault(true);

  widgets_.Place(scale);
  setFixedSize(FittedClientSize(form, scale));
  widgets_.SetFocusOrder();
}

void ModelDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  for (QRadioButton* option : options_) {
    // As the keyboard would give it, so the style shows where it is.
    if (option->isChecked()) option->setFocus(Qt::TabFocusReason);
  }
}

void ModelDialog::ShowSelected(std::size_t row) {
  if (row >= options_.size() || options_[row]->isChecked()) return;
  const QSignalBlocker blocker(options_[row]);
  options_[row]->setChecked(true);
}

ModelDialogHost::ModelDialogHost(AppContext& ctx, QWidget* owner, double scale)
    : ModelDialogView(ctx), owner_(owner), scale_(scale) {}

ModelDialogHost::~ModelDialogHost() = default;

void ModelDialogHost::Make() {
  dialog_ = new ModelDialog(owner_, scale_);
  QObject::connect(dialog_, &ModelDialog::picked, dialog_,
                   [this](std::size_t row) { Picked(row); });
  // Ok, the close box and Escape all end in finished().
  QObject::connect(dialog_, &QDialog::finished, dialog_, [this] { Closed(); });
}

void ModelDialogHost::Destroy() {
  if (!dialog_) return;
  ModelDialog* closed = dialog_;
  dialog_ = nullptr;
  closed->hide();
  closed->deleteLater();
}

void ModelDialogHost::ShowSelected(std::size_t row) {
  if (dialog_) dialog_->ShowSelected(row);
}

void ModelDialogHost::RunModal() {
  if (!dialog_) return;
  // Never moved by us, the dialog is centred on its owner by QDialog when it is shown.
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->exec();
}

void ModelDialogHost::Close() {
  if (dialog_) dialog_->done(QDialog::Accepted);
}

}  // namespace kestrel::qt

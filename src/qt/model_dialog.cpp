#include "qt/model_dialog.h"

#include <QRadioButton>
#include <QSignalBlocker>
#include <utility>

#include "front/forms.h"
#include "qt/qt_text.h"

namespace kestrel::qt {

ModelDialog::ModelDialog(QWidget* owner, double scale, front::Form madeFrom)
    : QDialog(owner), form_(std::move(madeFrom)), widgets_(form_, this) {
  const front::Form& form = form_;
  setObjectName(ToQString(form.name));
  setWindowTitle(ToQString(form.caption));
  // A tool window: narrow title bar with a close box alone, not in the taskbar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);

  for (std::size_t i = 0; form.Find(front::OptionName(i)); ++i) {
    options_.push_back(widgets_.Get<QRadioButton>(front::OptionName(i)));
    connect(options_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) emit picked(i);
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

void ModelDialog::ShowSelected(std::size_t option) {
  if (option >= options_.size() || options_[option]->isChecked()) return;
  const QSignalBlocker blocker(options_[option]);
  options_[option]->setChecked(true);
}

ModelDialogHost::ModelDialogHost(AppContext& ctx, QWidget* owner, double scale)
    : ModelDialogView(ctx), owner_(owner), scale_(scale) {}

ModelDialogHost::~ModelDialogHost() = default;

void ModelDialogHost::Make() {
  dialog_ = new ModelDialog(owner_, scale_, form());
  QObject::connect(dialog_, &ModelDialog::picked, dialog_,
                   [this](std::size_t option) { Picked(option); });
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

void ModelDialogHost::ShowSelected(std::size_t option) {
  if (dialog_) dialog_->ShowSelected(option);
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

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "core/file_io.h"
#include "front/dialog_text.h"
#include "front/forms.h"
#include "front/layout.h"
#include "qt/form_widgets.h"
#include "qt/qt_text.h"
#include "qt/user_dialogs.h"

namespace kestrel::qt {

namespace {

// A message box with the text and title, no icon, at least as wide as its whole title needs.
void PrepareMessageBox(QMessageBox& box, std::string_view text, std::string_view title) {
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(ToQString(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageText(text));
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    const int margins = grid->contentsMargins().left() + grid->contentsMargins().right();
    const int width = TitleBarWidth(box.windowTitle()) - margins;
    grid->addItem(
        new QSpacerItem(std::max(0, width), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
        grid->rowCount(), 0, 1, grid->columnCount());
  }
}

// The extension that the save dialog's chosen filter entry adds to a name typed without one.
QString ChosenExtension(std::string_view filter, const QString& selected) {
  const qsizetype index = QtFilterText(filter).split(QStringLiteral(";;")).indexOf(selected);
  const std::vector<front::FilterChoice> choices = front::ParseFilter(filter);
  if (index < 0 || static_cast<std::size_t>(index) >= choices.size()) return {};
  return ToQString(front::FilterExtension(choices[static_cast<std::size_t>(index)]));
}

}  // namespace

QWidget* QtDialogs::Parent() const {
  // A dialog opened from the browser belongs to it, so the browser is in front after it.
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return owner_;
}

std::optional<std::filesystem::path> QtDialogs::OSdialog(DialogType type, std::string_view title,
                                                         std::string_view filter,
                                                         std::string_view fileName) {
  // The commands warn about an existing file themselves, so the save dialog asks nothing;
  // the open dialog accepts existing files only.
  QString selected;
  QString chosen = type == DialogType::kSave
                       ? QFileDialog::getSaveFileName(Parent(), ToQString(title),
                                                      ToQString(fileName), QtFilterText(filter),
                                                      &selected, QFileDialog::DontConfirmOverwrite)
                       : QFileDialog::getOpenFileName(Parent(), ToQString(title),
                                                      ToQString(fileName), QtFilterText(filter));
  if (chosen.isEmpty()) return std::nullopt;
  // A name typed without an extension takes the chosen filter's, so what is saved (a GPF2 file,
  // say) follows the filter.
  if (type == DialogType::kSave && QFileInfo(chosen).suffix().isEmpty()) {
    const QString extension = ChosenExtension(filter, selected);
    if (!extension.isEmpty()) chosen += QLatin1Char('.') + extension;
  }
  return ToPath(chosen);
}

std::filesystem::path QtDialogs::fBrowseForFolder(std::string_view prompt,
                                                  const std::filesystem::path& start) {
  const QString folder = QFileDialog::getExistingDirectory(
      Parent(), ToQString(prompt), ToQString(PathText(start)), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return {};
  return ToPath(folder);
}

void QtDialogs::ShowMessage(std::string_view text, std::string_view title) {
  QMessageBox box(Parent());
  PrepareMessageBox(box, text, title);
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

bool QtDialogs::AskOkCancel(std::string_view text, std::string_view title) {
  QMessageBox box(Parent());
  PrepareMessageBox(box, text, title);
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  box.button(QMessageBox::Cancel)->setText(ToQString(front::kCancelText));
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

std::optional<std::size_t> QtDialogs::ChooseOption(std::string_view title,
                                                   const std::vector<std::string_view>& options,
                                                   std::size_t initial) {
  const front::Form form = front::TypeForm(title, options);
  QDialog dialog(Parent());
  dialog.setObjectName(ToQString(form.name));
  dialog.setWindowTitle(ToQString(form.caption));
  FormWidgets widgets(form);
  QButtonGroup group;
  for (std::size_t i = 0; i < options.size(); ++i) {
    auto* option = new QRadioButton(ToQString(options[i]), &dialog);
    option->setChecked(i == initial);
    group.addButton(option, static_cast<int>(i));
    widgets.Add(*form.Find(front::OptionName(i)), option);
  }
  // Ok and Cancel are the platform's own pair, in its order, over the two buttons' places.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  const front::Control& ok = *form.Find(front::kTypeOkName);
  const front::Control& cancel = *form.Find(front::kTypeCancelName);
  buttons->button(QDialogButtonBox::Ok)->setText(ToQString(ok.caption));
  buttons->button(QDialogButtonBox::Cancel)->setText(ToQString(cancel.caption));
  widgets.Add(ok, buttons->button(QDialogButtonBox::Ok));
  widgets.Add(cancel, buttons->button(QDialogButtonBox::Cancel));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  const double scale = LayoutScale({&widgets}, 0);
  const QRect okRect = ToQRect(front::ScaledRect(ok.twips, scale));
  const QRect cancelRect = ToQRect(front::ScaledRect(cancel.twips, scale));
  for (std::size_t i = 0; i < options.size(); ++i) {
    group.button(static_cast<int>(i))
        ->setGeometry(ToQRect(front::ScaledRect(form.Find(front::OptionName(i))->twips, scale)));
  }
  buttons->setGeometry(okRect.united(cancelRect));
  widgets.SetFocusOrder();
  // The checked option has the focus; the arrow keys move it within the options.
  if (QAbstractButton* checked = group.checkedButton()) checked->setFocus();
  dialog.setFixedSize(FittedClientSize(form, scale));
  if (dialog.exec() != QDialog::Accepted || group.checkedId() < 0) return std::nullopt;
  return static_cast<std::size_t>(group.checkedId());
}

}  // namespace kestrel::qt

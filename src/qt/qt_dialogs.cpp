#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "qt/qt_text.h"
#include "qt/user_dialogs.h"

namespace kestrel::qt {

namespace {

// Qt's own button texts are English without its translations; the option dialog's are ours.
constexpr std::string_view kCancel = "Отмена";
// Room in a title bar besides the title: the window icon and up to three buttons.
constexpr int kTitleBarExtras = 160;

// The extension of a Qt filter entry's first pattern ("Graphic Patch File 2(*.gpf2)" gives
// "gpf2"); empty when that pattern is no single extension ("*").
QString FilterExtension(const QString& entry) {
  const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
  const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
  if (open < 0 || close < open) return {};
  const QString first =
      entry.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
  if (!first.startsWith(QStringLiteral("*."))) return {};
  const QString extension = first.mid(2);
  if (extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?'))) return {};
  return extension;
}

}  // namespace

QWidget* QtDialogs::Parent() const {
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal : owner_;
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
    const QString extension = FilterExtension(selected);
    if (!extension.isEmpty()) chosen += QLatin1Char('.') + extension;
  }
  return ToPath(chosen);
}

std::filesystem::path QtDialogs::fBrowseForFolder(std::string_view prompt) {
  const QString folder = QFileDialog::getExistingDirectory(Parent(), ToQString(prompt), QString(),
                                                           QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return {};
  return ToPath(folder);
}

void QtDialogs::ShowMessage(std::string_view text, std::string_view title) {
  QMessageBox box(Parent());
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(ToQString(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageText(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

bool QtDialogs::AskOkCancel(std::string_view text, std::string_view title) {
  QMessageBox box(Parent());
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(ToQString(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageText(text));
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
  box.button(QMessageBox::Cancel)->setText(ToQString(kCancel));
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Ok;
}

std::optional<std::size_t> QtDialogs::ChooseOption(std::string_view title,
                                                   const std::vector<std::string_view>& options,
                                                   std::size_t initial) {
  QDialog dialog(Parent());
  dialog.setWindowTitle(ToQString(title));
  auto* layout = new QVBoxLayout(&dialog);
  QButtonGroup group;
  for (std::size_t i = 0; i < options.size(); ++i) {
    auto* option = new QRadioButton(ToQString(options[i]), &dialog);
    option->setObjectName(QStringLiteral("Option%1").arg(i + 1));
    option->setChecked(i == initial);
    group.addButton(option, static_cast<int>(i));
    layout->addWidget(option);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(ToQString(kCancel));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Wide enough for the title beside the title bar's icon and buttons, which the options alone
  // would leave too narrow.
  QSize size = dialog.sizeHint();
  size.setWidth(
      std::max(size.width(),
               dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()) + kTitleBarExtras));
  dialog.setFixedSize(size);
  if (dialog.exec() != QDialog::Accepted || group.checkedId() < 0) return std::nullopt;
  return static_cast<std::size_t>(group.checkedId());
}

}  // namespace kestrel::qt

/*
 * Shows the file, folder and message dialogs, each blocking its caller until the user closes it.
 * Every call asks Parent() anew, so a dialog opened from another modal window belongs to that
 * window and not to the one beneath. Texts go in as UTF-8, and a chosen name comes back through
 * ToPath.
 */
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/qt_text.h"
#include "ui/user_dialogs.h"

namespace kestrel::ui {

QWidget* QtDialogs::Parent() const {
  QWidget* modal = QApplication::activeModalWidget();
  return modal ? modal : owner_;
}

std::optional<std::filesystem::path> QtDialogs::OSdialog(DialogType type, std::string_view title,
                                                         std::string_view filter,
                                                         std::string_view fileName) {
  // The commands warn about an existing file themselves, so the save dialog asks nothing;
  // the open dialog accepts existing files only.
  const QString chosen =
      type == DialogType::kSave
          ? QFileDialog::getSaveFileName(Parent(), ToQString(title), ToQString(fileName),
                                         QtFilterText(filter), nullptr,
                                         QFileDialog::DontConfirmOverwrite)
          : QFileDialog::getOpenFileName(Parent(), ToQString(title), ToQString(fileName),
                                         QtFilterText(filter));
  // Qt reports a cancelled dialog as an empty string.
  if (chosen.isEmpty()) return std::nullopt;
  return ToPath(chosen);
}

std::filesystem::path QtDialogs::fBrowseForFolder(std::string_view prompt) {
  const QString folder = QFileDialog::getExistingDirectory(Parent(), ToQString(prompt), QString(),
                                                           QFileDialog::ShowDirsOnly);
  // Cancel gives an empty path here, not nullopt as in OSdialog, so callers test with empty().
  if (folder.isEmpty()) return {};
  return ToPath(folder);
}

void QtDialogs::ShowMessage(std::string_view text, std::string_view title) {
  QMessageBox box(Parent());
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(ToQString(title));
  // Without this Qt guesses the format, and a message containing something like "<b>" could be
  // shown as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageText(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

}  // namespace kestrel::ui

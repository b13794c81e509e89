/*
 * Converts paths, message texts and file filters between the library's UTF-8 and the forms Qt's
 * strings and dialogs use.
 */
#include "qt/qt_text.h"

#include <QDir>
#include <QStringList>

#include "core/file_io.h"
#include "front/dialog_text.h"

namespace kestrel::qt {

std::filesystem::path ToPath(const QString& text) {
  // Qt's file dialogs give forward slashes on every platform, so on Windows they become
  // backslashes before the path is built.
  return PathFromText(ToUtf8(QDir::toNativeSeparators(text)));
}

QString PathToQString(const std::filesystem::path& path) {
  return ToQString(std::string_view(PathText(path)));
}

QString MessageText(std::string_view utf8) { return ToQString(front::MessageText(utf8)); }

QString QtFilterText(std::string_view filter) {
  QStringList entries;
  for (const front::FilterChoice& choice : front::ParseFilter(filter)) {
    const QString description = ToQString(choice.description);
    QStringList patterns;
    for (const std::string& pattern : choice.patterns) patterns << ToQString(pattern);
    const QString joined = patterns.join(QLatin1Char(' '));
    // Qt takes the patterns from the last parentheses of an entry.
    const QString given = QLatin1Char('(') + ToQString(choice.pattern) + QLatin1Char(')');
    // If the pattern "*.bmp;*.png" was split in two, "Pictures (*.bmp;*.png)" becomes "Pictures
    // (*.bmp *.png)"; a plain "Pictures" gets the same parentheses appended.
    if (description.endsWith(given)) {
      entries << description.left(description.size() - given.size()) + QLatin1Char('(') + joined +
                     QLatin1Char(')');
    } else {
      entries << description + QStringLiteral(" (") + joined + QLatin1Char(')');
    }
  }
  return entries.join(QStringLiteral(";;"));
}

}  // namespace kestrel::qt

#include "qt/qt_text.h"

#include <QDir>
#include <QStringList>

#include "core/file_io.h"
#include "front/dialog_text.h"

namespace kestrel::qt {

std::filesystem::path ToPath(const QString& text) {
  return PathFromText(ToUtf8(QDir::toNativeSeparators(text)));
}

QString PathToQString(const std::filesystem::path& path) {
  return ToQString(std::string_view(PathText(path)));
}

QString MessageText(std::string_view utf8) { return ToQString(front::MessageText(utf8)); }

QString QtFilterText(std::string_view filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QStringLiteral("*");
    QStringList qtPatterns;
    for (const QString& one : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      qtPatterns << (one.trimmed() == QStringLiteral("*.*") ? QStringLiteral("*") : one.trimmed());
    }
    if (qtPatterns.isEmpty()) qtPatterns << QStringLiteral("*");
    const QString joined = qtPatterns.join(QLatin1Char(' '));
    // Qt takes the patterns from the last parentheses of an entry.
    const QString given = QLatin1Char('(') + pattern + QLatin1Char(')');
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

#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::qt {

// UTF-8 texts of the library as Qt strings and back.
inline QString ToQString(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string ToUtf8(const QString& text) { return text.toStdString(); }

// Paths go through UTF-8 (UTF-16 on Windows, inside std::filesystem), never a narrow code page.
std::filesystem::path ToPath(const QString& text);
QString PathToQString(const std::filesystem::path& path);

// A message text as the box shows it: a carriage return (alone or before a line feed) starts
// a new line.
QString MessageText(std::string_view utf8);

// A "desc|pattern|desc|pattern" filter as a Qt name filter list ("desc (patterns)" entries
// joined by ";;"). A description that already ends in its pattern in parentheses stays as it
// is; "*.*" means every file.
QString QtFilterText(std::string_view filter);

}  // namespace kestrel::qt

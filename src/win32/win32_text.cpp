/*
 * Converts between UTF-8 and UTF-16 and shapes message texts and file filters for the wide API.
 * The parsing itself is left to the front functions, which work on UTF-8; their results pass
 * through Widen. Empty input gives empty output in both converters.
 */
#include "win32/win32_text.h"

#include <windows.h>

#include <vector>

#include "front/dialog_text.h"

namespace kestrel::win32 {

std::wstring Widen(std::string_view utf8) {
  // The conversion call rejects a length of 0, so empty text is answered here.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only measures. With an explicit size the view needs no terminating zero, and
  // none is counted.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
  return text;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, text.data(), length, nullptr, nullptr);
  return text;
}

std::wstring MessageText(std::string_view utf8) {
  const std::wstring lines = Widen(front::MessageText(utf8));
  std::wstring text;
  text.reserve(lines.size() + 8);
  for (const wchar_t c : lines) {
    // "a\nb" becomes "a\r\nb".
    if (c == L'\n') text += L'\r';
    text += c;
  }
  return text;
}

std::wstring FilterPairs(std::string_view filter) {
  std::wstring pairs;
  if (filter.empty()) return pairs;
  for (const front::FilterChoice& choice : front::ParseFilter(filter)) {
    pairs += Widen(choice.description);
    pairs += L'\0';
    pairs += Widen(choice.pattern);
    pairs += L'\0';
  }
  if (!pairs.empty()) pairs += L'\0';
  return pairs;
}

std::wstring FilterExtension(std::string_view filter, unsigned index) {
  const std::vector<front::FilterChoice> choices = front::ParseFilter(filter);
  // Index 0 must be refused before the subtraction below, which would wrap around. With two
  // choices, 1 and 2 are accepted.
  if (index == 0 || index > choices.size()) return {};
  return Widen(front::FilterExtension(choices[index - 1]));
}

}  // namespace kestrel::win32

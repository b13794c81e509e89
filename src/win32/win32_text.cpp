#include "win32/win32_text.h"

#include <windows.h>

#include <vector>

#include "front/dialog_text.h"

namespace kestrel::win32 {

namespace {

// The parts of a "|"-separated filter text.
std::vector<std::string_view> FilterParts(std::string_view filter) {
  std::vector<std::string_view> parts;
  if (filter.empty()) return parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return parts;
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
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
    if (c == L'\n') text += L'\r';
    text += c;
  }
  return text;
}

std::wstring FilterPairs(std::string_view filter) {
  const std::vector<std::string_view> parts = FilterParts(filter);
  std::wstring pairs;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    pairs += Widen(parts[i]);
    pairs += L'\0';
    pairs += Widen(parts[i + 1]);
    pairs += L'\0';
  }
  if (!pairs.empty()) pairs += L'\0';
  return pairs;
}

std::wstring FilterExtension(std::string_view filter, unsigned index) {
  const std::vector<std::string_view> parts = FilterParts(filter);
  const std::size_t patternAt = 2 * static_cast<std::size_t>(index) - 1;
  if (index == 0 || patternAt >= parts.size()) return {};
  std::string_view pattern = parts[patternAt];
  pattern = pattern.substr(0, pattern.find(';'));
  if (pattern.size() < 3 || pattern.substr(0, 2) != "*.") return {};
  const std::string_view extension = pattern.substr(2);
  if (extension.find_first_of("*? ") != std::string_view::npos) return {};
  return Widen(extension);
}

}  // namespace kestrel::win32

#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// ASCII letters in lower case; every other byte (UTF-8 sequences included) as it is, so that
// names compare as Windows compares their ASCII letters, whatever the locale.
inline std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The value of a hexadecimal digit in either letter case; -1 for any other character.
constexpr int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace kestrel

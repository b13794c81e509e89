/*
 * Converts text between Windows-1251 bytes and UTF-8, a character at a time. Both directions share
 * one table for the upper bytes: decoding indexes it, encoding searches it through a helper.
 * Neither direction reports failure: what cannot be encoded becomes '?'. Byte 0x98 decodes to
 * U+FFFD and so does not survive a round trip.
 */
#include "core/code_page.h"

#include <cstdint>

namespace kestrel {

namespace {

// The characters of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr char16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

char ByteOf(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<char>(0xC0 + (c - 0x0410));
  for (int i = 0; i < 64; ++i) {
    // U+FFFD only marks the unassigned byte 0x98, so it must fall through to '?' and not match
    // there.
    if (kHigh[i] == c && c != 0xFFFD) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
      continue;
    }
    const char16_t unit = byte < 0xC0 ? kHigh[byte - 0x80] : char16_t(0x0410 + (byte - 0xC0));
    // Two UTF-8 bytes reach up to U+07FF: byte 0xC0 is U+0410, written as D0 90.
    if (unit < 0x800) {
      text += static_cast<char>(0xC0 | (unit >> 6));
    } else {
      text += static_cast<char>(0xE0 | (unit >> 12));
      text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (unit & 0x3F));
  }
  return text;
}

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string bytes;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80       ? 1
                               : lead >> 5 == 6  ? 2
                               : lead >> 4 == 14 ? 3
                               : lead >> 3 == 30 ? 4
                                                 : 0;
    // Also keeps the reads of the continuation bytes below inside the text.
    if (length == 0 || i + length > utf8.size()) {
      bytes += '?';
      ++i;
      continue;
    }
    // Masks off the length marker: 0x1F, 0x0F or 0x07 is left for 2, 3 or 4 bytes.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    bytes += valid ? ByteOf(c) : '?';
    // After a broken sequence only its lead is skipped, so D0 41 gives "?A" and the letter is
    // kept.
    i += valid ? length : 1;
  }
  return bytes;
}

}  // namespace kestrel

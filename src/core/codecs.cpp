#include "core/codecs.h"

#include "core/work_settings.h"

namespace kestrel {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char kDigits[] = "0123456789ABCDEF";

void AppendTwoDigits(std::string& text, std::uint8_t byte) {
  text += kDigits[byte >> 4];
  text += kDigits[byte & 0x0F];
}

}  // namespace

double valHEX(std::string_view b) {
  double value = 0;
  for (char c : b) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    const int digit = HexDigit(c);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

std::string RevAdr2HEXAdr(const std::array<std::uint8_t, 4>& adr) {
  std::string text;
  text.reserve(8);
  for (int i = 3; i >= 0; --i) AppendTwoDigits(text, adr[static_cast<std::size_t>(i)]);
  return text;
}

Bytes HEXAdr2RevAdr(std::string_view hexAdr) {
  std::string text(hexAdr);
  if (text.size() % 2 != 0) text.insert(text.begin(), '0');
  Bytes bytes(text.size() / 2);
  for (std::size_t pair = 0; pair < bytes.size(); ++pair) {
    const double value = valHEX(std::string_view(text).substr(pair * 2, 2));
    bytes[bytes.size() - 1 - pair] = static_cast<std::uint8_t>(value);
  }
  return bytes;
}

std::string HexText(std::uint64_t value, std::size_t minDigits) {
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 0x0F]);
    value >>= 4;
  } while (value != 0);
  if (text.size() < minDigits) text.insert(0, minDigits - text.size(), '0');
  return text;
}

std::string PictureFileStem(std::uint32_t n) {
  std::string stem = HexText(n);
  if (n < 16) return "00" + stem;
  if (n < 256) return "0" + stem;
  return stem;
}

LayoutOffsets OffsetsOf(const PictureLayout& layout) {
  return {static_cast<std::uint64_t>(valHEX(layout.startPIT)),
          static_cast<std::uint64_t>(valHEX(layout.startPB)),
          static_cast<std::uint64_t>(valHEX(layout.endPB))};
}

}  // namespace kestrel

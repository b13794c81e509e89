#include "convert/pixels.h"

#include <cstddef>

namespace kestrel {

using namespace pixel_detail;

std::uint8_t ChannelScaleValue(int bits, unsigned v) {
  switch (bits) {
    case 2:
      return kScale2[v & 0x03];
    case 3:
      return kScale3[v & 0x07];
    case 5:
      return kScale5[v & 0x1F];
    default:
      return kScale6[v & 0x3F];
  }
}

std::string Dec2Bin(std::uint8_t b) {
  std::string text(8, '0');
  for (std::size_t bit = 0; bit < 8; ++bit) {
    if (b & (1u << bit)) text[7 - bit] = '1';
  }
  return text;
}

std::int16_t Bin2Dec(std::string_view b) {
  unsigned value = 0;
  for (char c : b) value = value * 2 + (c >= '0' && c <= '9' ? static_cast<unsigned>(c - '0') : 0);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

}  // namespace kestrel

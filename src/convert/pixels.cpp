#include "convert/pixels.h"

#include <cstddef>

namespace kestrel {

namespace {

// A channel of `bits` bits (value v up to m = 2^bits - 1) scaled to a byte: 255 * v / m to the
// nearest integer. No value falls on a half, so rounding half up is exact.
template <int bits>
constexpr std::array<std::uint8_t, (1u << bits)> ChannelScale() {
  constexpr unsigned m = (1u << bits) - 1;
  std::array<std::uint8_t, (1u << bits)> scale{};
  for (unsigned v = 0; v <= m; ++v) scale[v] = static_cast<std::uint8_t>((510 * v + m) / (2 * m));
  return scale;
}

constexpr auto kScale2 = ChannelScale<2>();
constexpr auto kScale3 = ChannelScale<3>();
constexpr auto kScale5 = ChannelScale<5>();
constexpr auto kScale6 = ChannelScale<6>();

}  // namespace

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

BmpPixel BIT8toRGBbin(std::uint8_t q) {
  if (q == 0xC0) return kTransparencyColour;
  return {kScale2[q & 0x03], kScale3[(q >> 2) & 0x07], kScale3[q >> 5], 0};
}

BmpPixel BIT16toRGBbin(std::uint8_t p0, std::uint8_t p1) {
  if (p0 == 0x00 && p1 == 0xE0) return kTransparencyColour;
  const unsigned v = p0 | (static_cast<unsigned>(p1) << 8);
  return {kScale5[v & 0x1F], kScale6[(v >> 5) & 0x3F], kScale5[v >> 11], 0};
}

BmpPixel BIT24toRGBbin(const std::array<std::uint8_t, 4>& q) {
  if (q == BmpPixel{0xFF, 0xFF, 0xFF, 0x00}) return kTransparencyColour;
  return q;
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

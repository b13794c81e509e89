#pragma once

#include <array>
#include <cstdint>

namespace kestrel {

// A bitmap pixel: blue, green, red, fourth byte.
using BmpPixel = std::array<std::uint8_t, 4>;

// What every transparency marker becomes: a light grey.
inline constexpr BmpPixel kTransparencyColour = {0xA9, 0xAB, 0xA9, 0x00};

namespace pixel_detail {

// A channel of `bits` bits (value v up to m = 2^bits - 1) scaled to a byte: 255 * v / m to the
// nearest integer. No value falls on a half, so rounding half up is exact.
template <int bits>
constexpr std::array<std::uint8_t, (1u << bits)> ChannelScale() {
  constexpr unsigned m = (1u << bits) - 1;
  std::array<std::uint8_t, (1u << bits)> scale{};
  for (unsigned v = 0; v <= m; ++v) scale[v] = static_cast<std::uint8_t>((510 * v + m) / (2 * m));
  return scale;
}

inline constexpr auto kScale2 = ChannelScale<2>();
inline constexpr auto kScale3 = ChannelScale<3>();
inline constexpr auto kScale5 = ChannelScale<5>();
inline constexpr auto kScale6 = ChannelScale<6>();

}  // namespace pixel_detail

// A channel of `bits` bits (2, 3, 5 or 6) with value v as a byte: 255 * v / (2^bits - 1),
// to the nearest integer.
std::uint8_t ChannelScaleValue(int bits, unsigned v);

// The converters are inline: picture decoding calls one for every pixel.

// One RGB332 byte; the marker C0 gives the transparency colour.
inline BmpPixel BIT8toRGBbin(std::uint8_t q) {
  using namespace pixel_detail;
  if (q == 0xC0) return kTransparencyColour;
  return {kScale2[q & 0x03], kScale3[(q >> 2) & 0x07], kScale3[q >> 5], 0};
}

// Two bytes of RGB565, little-endian; the marker 00 E0 gives the transparency colour.
inline BmpPixel BIT16toRGBbin(std::uint8_t p0, std::uint8_t p1) {
  using namespace pixel_detail;
  if (p0 == 0x00 && p1 == 0xE0) return kTransparencyColour;
  const unsigned v = p0 | (static_cast<unsigned>(p1) << 8);
  return {kScale5[v & 0x1F], kScale6[(v >> 5) & 0x3F], kScale5[v >> 11], 0};
}

// Four bytes passed unchanged; the marker FF FF FF 00 gives the transparency colour.
inline BmpPixel BIT24toRGBbin(const std::array<std::uint8_t, 4>& q) {
  if (q[0] == 0xFF && q[1] == 0xFF && q[2] == 0xFF && q[3] == 0x00) return kTransparencyColour;
  return q;
}

}  // namespace kestrel

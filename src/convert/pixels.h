#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// A bitmap pixel: blue, green, red, fourth byte.
using BmpPixel = std::array<std::uint8_t, 4>;

// What every transparency marker becomes: a light grey.
inline constexpr BmpPixel kTransparencyColour = {0xA9, 0xAB, 0xA9, 0x00};

// A channel of `bits` bits (2, 3, 5 or 6) with value v as a byte: 255 * v / (2^bits - 1),
// to the nearest integer.
std::uint8_t ChannelScaleValue(int bits, unsigned v);

// One RGB332 byte; the marker C0 gives the transparency colour.
BmpPixel BIT8toRGBbin(std::uint8_t q);
// Two bytes of RGB565, little-endian; the marker 00 E0 gives the transparency colour.
BmpPixel BIT16toRGBbin(std::uint8_t p0, std::uint8_t p1);
// Four bytes passed unchanged; the marker FF FF FF 00 gives the transparency colour.
BmpPixel BIT24toRGBbin(const std::array<std::uint8_t, 4>& q);

// The 8 bits of b as "0"/"1", bit 7 first.
std::string Dec2Bin(std::uint8_t b);
// The value of a text of binary digits, most significant first, as a 16-bit signed integer
// (longer texts wrap around).
std::int16_t Bin2Dec(std::string_view b);

}  // namespace kestrel

/*
 * Checks the three pixel converters in two ways. A table of hand-written pixels pins the exact
 * output for inputs of one, two and four bytes. Then exhaustive loops run through the 8-bit and
 * 16-bit values and compare each result with a slower reference built from text. The values 0xC0
 * and 0xE000 stay out of the loops, because their colour is not the scaled one; the table holds
 * them instead. Four-byte pixels are checked by the table alone.
 */
#include "convert/pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

namespace kestrel {
namespace {

TEST(PixelConvertersTest, WorkedExamples) {
  struct Case {
    std::array<std::uint8_t, 4> in;  // only the first 1, 2 or 4 bytes count
    int size;
    BmpPixel out;
  };
  // Output order is blue, green, red, then a fourth byte. For example 0x25 is 001 001 01: red and
  // green are 1 of 7, giving 0x24, and blue is 1 of 3, giving 0x55.
  const Case cases[] = {
      {{0xC0}, 1, {0xA9, 0xAB, 0xA9, 0x00}},
      {{0x00}, 1, {0x00, 0x00, 0x00, 0x00}},
      {{0xFF}, 1, {0xFF, 0xFF, 0xFF, 0x00}},
      {{0xE0}, 1, {0x00, 0x00, 0xFF, 0x00}},
      {{0x1C}, 1, {0x00, 0xFF, 0x00, 0x00}},
      {{0x03}, 1, {0xFF, 0x00, 0x00, 0x00}},
      {{0x25}, 1, {0x55, 0x24, 0x24, 0x00}},
      {{0xC1}, 1, {0x55, 0x00, 0xDB, 0x00}},
      {{0x00, 0xE0}, 2, {0xA9, 0xAB, 0xA9, 0x00}},
      {{0x00, 0x00}, 2, {0x00, 0x00, 0x00, 0x00}},
      {{0xFF, 0xFF}, 2, {0xFF, 0xFF, 0xFF, 0x00}},
      {{0x1F, 0x00}, 2, {0xFF, 0x00, 0x00, 0x00}},
      {{0xE0, 0x07}, 2, {0x00, 0xFF, 0x00, 0x00}},
      {{0x00, 0xF8}, 2, {0x00, 0x00, 0xFF, 0x00}},
      {{0xE0, 0x00}, 2, {0x00, 0x1C, 0x00, 0x00}},
      {{0x34, 0x12}, 2, {0xA5, 0x45, 0x10, 0x00}},
      {{0x00, 0xE1}, 2, {0x00, 0x20, 0xE6, 0x00}},
      {{0xFF, 0xFF, 0xFF, 0x00}, 4, {0xA9, 0xAB, 0xA9, 0x00}},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 4, {0xFF, 0xFF, 0xFF, 0xFF}},
      {{0x12, 0x34, 0x56, 0x78}, 4, {0x12, 0x34, 0x56, 0x78}},
      {{0xA9, 0xAB, 0xA9, 0x00}, 4, {0xA9, 0xAB, 0xA9, 0x00}},
      {{0xFF, 0xFF, 0xFE, 0x00}, 4, {0xFF, 0xFF, 0xFE, 0x00}},
  };
  for (const Case& c : cases) {
    BmpPixel got{};
    if (c.size == 1) got = BIT8toRGBbin(c.in[0]);
    if (c.size == 2) got = BIT16toRGBbin(c.in[0], c.in[1]);
    if (c.size == 4) got = BIT24toRGBbin(c.in);
    EXPECT_EQ(got, c.out) << "size " << c.size << " first bytes " << int(c.in[0]) << ' '
                          << int(c.in[1]);
  }
}

// The converters take their bit fields by shifts and masks; the reference here cuts them
// from the bits written out as text ("0"/"1", bit 7 first) and scales in double precision,
// as the pixel formats are defined.
std::string Dec2Bin(std::uint8_t b) {
  std::string text(8, '0');
  for (int bit = 0; bit < 8; ++bit) {
    if (b & (1u << bit)) text[7 - bit] = '1';
  }
  return text;
}

// Maps 0 to 2^n - 1 onto 0 to 255 with rounding: "01" is 1 of 3 and gives 85. The text must hold
// at least one bit, since m would otherwise be 0.
std::uint8_t Scaled(std::string_view bits) {
  unsigned value = 0;
  for (char c : bits) value = value * 2 + (c == '1' ? 1 : 0);
  const double m = std::pow(2.0, static_cast<double>(bits.size())) - 1;
  return static_cast<std::uint8_t>(std::lround(255.0 * value / m));
}

TEST(PixelConvertersTest, EveryPixelMatchesTheBitFieldReference) {
  for (int q = 0; q < 256; ++q) {
    // By its fields 0xC0 would be red 6 of 7, or 0xDB, with no green or blue.
    if (q == 0xC0) continue;
    const std::string t = Dec2Bin(static_cast<std::uint8_t>(q));
    const BmpPixel want = {Scaled(t.substr(6, 2)), Scaled(t.substr(3, 3)), Scaled(t.substr(0, 3)),
                           0};
    ASSERT_EQ(BIT8toRGBbin(static_cast<std::uint8_t>(q)), want) << q;
  }
  for (int p1 = 0; p1 < 256; ++p1) {
    for (int p0 = 0; p0 < 256; ++p0) {
      if (p0 == 0x00 && p1 == 0xE0) continue;
      const std::string lo = Dec2Bin(static_cast<std::uint8_t>(p0));
      const std::string hi = Dec2Bin(static_cast<std::uint8_t>(p1));
      // Green straddles the two bytes: its upper three bits are the low bits of the second byte.
      const BmpPixel want = {Scaled(lo.substr(3, 5)), Scaled(hi.substr(5, 3) + lo.substr(0, 3)),
                             Scaled(hi.substr(0, 5)), 0};
      ASSERT_EQ(BIT16toRGBbin(static_cast<std::uint8_t>(p0), static_cast<std::uint8_t>(p1)), want)
          << p0 << ' ' << p1;
    }
  }
}

}  // namespace
}  // namespace kestrel

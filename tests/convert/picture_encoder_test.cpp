#include "convert/picture_encoder.h"

#include <gtest/gtest.h>

#include "convert/picture_decoder.h"
#include "convert/pixels.h"
#include "formats/gpf_header.h"
#include "picture_fixture.h"

namespace kestrel {
namespace {

using testing::Concat;

// Packets of one row of 8-bit pixels, without the zero fill.
Bytes Packets(const std::vector<RawPixel>& row) {
  Bytes data = CompressPicture(kType8Bit, static_cast<int>(row.size()), row);
  while (!data.empty() && data.back() == 0) data.pop_back();
  return data;
}

std::vector<RawPixel> Repeat(RawPixel pixel, std::size_t count) {
  return std::vector<RawPixel>(count, pixel);
}

std::vector<RawPixel> Distinct(std::size_t count, RawPixel first = 1) {
  std::vector<RawPixel> row;
  for (std::size_t i = 0; i < count; ++i) row.push_back(first + static_cast<RawPixel>(i % 250));
  return row;
}

std::vector<RawPixel> Join(std::vector<RawPixel> a, const std::vector<RawPixel>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Literal(std::size_t count, RawPixel first = 1) {
  Bytes packet = {static_cast<std::uint8_t>(256 - count)};
  for (RawPixel p : Distinct(count, first)) packet.push_back(static_cast<std::uint8_t>(p));
  return packet;
}

TEST(CompressPictureTest, PacketsOfHandMadeRows) {
  struct Case {
    const char* name;
    std::vector<RawPixel> row;
    Bytes packets;
  };
  const Case cases[] = {
      {"run of 1", {7}, {0xFF, 7}},
      {"run of 2", Repeat(7, 2), {2, 7}},
      {"run of 127", Repeat(7, 127), {127, 7}},
      {"run of 128", Repeat(7, 128), {127, 7, 0xFF, 7}},
      {"run of 300", Repeat(7, 300), {127, 7, 127, 7, 46, 7}},
      {"literal of 1 then a run", Join({5}, Repeat(7, 3)), {0xFF, 5, 3, 7}},
      {"literal of 128", Distinct(128), Literal(128)},
      {"literal of 129", Distinct(129), Concat({Literal(128), {0xFF, 129}})},
      {"literal stops before a pair", Join(Distinct(3), Repeat(9, 2)),
       Concat({Literal(3), {2, 9}})},
      {"run of 128 then another pixel", Join(Repeat(7, 128), {8}), {127, 7, 0xFE, 7, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(Packets(c.row), c.packets) << c.name;
}

TEST(CompressPictureTest, PacketsNeverCrossARow) {
  // Two rows of width 3: six equal pixels give one run per row.
  const Bytes data = CompressPicture(kType8Bit, 3, Repeat(7, 6));
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), (Bytes{3, 7, 3, 7}));
  EXPECT_EQ(data.size(), 16u);
}

TEST(CompressPictureTest, WidePixelsAndZeroFill) {
  const Bytes data = CompressPicture(kType16Bit, 2, {0x1234, 0x1234});
  EXPECT_EQ(data, (Bytes{2, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const Bytes wide = CompressPicture(kType32Bit, 2, {0x11223344, 0x55667788});
  EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 9),
            (Bytes{0xFE, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}));
  EXPECT_EQ(wide.size() % 16, 0u);
}

// A picture's data as building a PIT and PB keeps it: without the zero bytes at its end.
TEST(CompressPictureTest, DataWithoutItsTrailingZerosStillHoldsEveryPixel) {
  struct Case {
    const char* name;
    std::uint8_t type;
    std::vector<RawPixel> pixels;  // 2 x 2
  };
  const Case cases[] = {
      {"8-bit, black last", kType8Bit, {0xE0, 0x1C, 0x03, 0x00}},
      {"8-bit, black run last", kType8Bit, {0xE0, 0x1C, 0x00, 0x00}},
      {"16-bit, black last", kType16Bit, {0x001F, 0xF800, 0x07E0, 0x0000}},
      {"16-bit, low byte zero last", kType16Bit, {0x001F, 0xF800, 0x07E0, 0x0100}},
      {"32-bit, transparent last", kType32Bit, {0xFF123456, 0x80FFFFFF, 0xFF010203, 0x00FFFFFF}},
      {"8-bit, white last", kType8Bit, {0xE0, 0x1C, 0x03, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = CompressPicture(c.type, 2, c.pixels);
    EXPECT_EQ(data.size() % 16, 0u);
    while (!data.empty() && data.back() == 0) data.pop_back();
    GpfHeader header{std::string(kGpfMagic), 2, 2, {c.type, 0}};
    const auto head = EncodeGpfHeader(header);
    Bytes file(head.begin(), head.end());
    file.insert(file.end(), data.begin(), data.end());
    const auto picture = DecodeRawPicture(file);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->pixels, c.pixels);
  }
}

TEST(EncodePixelTest, ColoursMarkersAndAlpha) {
  struct Case {
    const char* name;
    std::uint8_t type;
    std::uint8_t r, g, b, a;
    bool transparent;
    RawPixel expected;
  };
  const Case cases[] = {
      {"8-bit red", kType8Bit, 255, 0, 0, 255, false, 0xE0},
      {"8-bit white", kType8Bit, 255, 255, 255, 255, false, 0xFF},
      // 25 is nearer to 36 than to 0 (3-bit scale); 42 is nearer to 0 than to 85 (2-bit).
      {"8-bit nearest codes", kType8Bit, 25, 0, 42, 255, false, 0x20},
      {"8-bit tie takes the lower code", kType8Bit, 18, 18, 0, 255, false, 0x00},
      {"8-bit transparent", kType8Bit, 1, 2, 3, 0, true, 0xC0},
      // Red 219 alone is the marker C0. The nearest other codes are C4 (219, 36, 0) and
      // E0 (255, 0, 0), both 36 away: the lower one wins.
      {"8-bit marker avoided", kType8Bit, 219, 0, 0, 255, false, 0xC4},
      // Red 230 alone is the marker 00 E0; green code 1 (4) is the nearest other.
      {"16-bit blue", kType16Bit, 0, 0, 255, 255, false, 0x001F},
      {"16-bit transparent", kType16Bit, 0, 0, 0, 0, true, 0xE000},
      {"16-bit marker avoided", kType16Bit, 230, 0, 0, 255, false, 0xE020},
      {"32-bit bytes", kType32Bit, 0x56, 0x34, 0x12, 0x78, false, 0x78563412},
      {"32-bit transparent", kType32Bit, 9, 9, 9, 0, true, 0x00FFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodePixel(c.type, c.r, c.g, c.b, c.a, c.transparent), c.expected) << c.name;
  }
}

TEST(EncodePixelTest, NoOpaquePixelBecomesTheMarker) {
  for (int r = 0; r < 256; r += 3) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 7) {
        const auto R = static_cast<std::uint8_t>(r), G = static_cast<std::uint8_t>(g),
                   B = static_cast<std::uint8_t>(b);
        ASSERT_NE(EncodePixel(kType8Bit, R, G, B, 255, false), 0xC0u);
        ASSERT_NE(EncodePixel(kType16Bit, R, G, B, 255, false), 0xE000u);
      }
    }
  }
}

TEST(EncodePictureFileTest, AlphaBelow128IsTransparent) {
  // One row: alpha 127 (transparent), 128 (opaque); and the same without alpha, where the
  // export's transparency colour stands for transparent pixels.
  RgbaImage withAlpha{2, 1, {255, 0, 0, 127, 255, 0, 0, 128}, true};
  RgbaImage withoutAlpha{2, 1, {0xA9, 0xAB, 0xA9, 255, 255, 0, 0, 255}, false};
  for (const RgbaImage& image : {withAlpha, withoutAlpha}) {
    const Bytes file = EncodePictureFile(image, kType8Bit, kGpfMagic);
    const GpfHeader header = ParseGpfHeader(file.data());
    EXPECT_EQ(header.gpfType, kGpfMagic);
    EXPECT_EQ(header.sX, 2);
    EXPECT_EQ(header.sY, 1);
    EXPECT_EQ(header.pType, (std::array<std::uint8_t, 2>{kType8Bit, 0}));
    EXPECT_EQ(Bytes(file.begin() + 32, file.begin() + 35), (Bytes{0xFE, 0xC0, 0xE0}));
  }
}

}  // namespace
}  // namespace kestrel

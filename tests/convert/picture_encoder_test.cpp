/*
 * Checks the bytes the picture encoder produces and the rule by which two picture files count as
 * showing the same image. Small helpers build pixel rows and the packets expected for them, and
 * tables of cases compare these with what EncodePictureData and EncodePixel return. Where bytes
 * alone would not prove that the pixels survive, the data goes behind a header and back through
 * DecodeRawPicture. Two rules recur: in the types with a transparency marker no opaque colour may
 * land on that code, and a picture must keep its pixels when the zero bytes at its end are cut
 * off.
 */
#include "convert/picture_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "convert/picture_decoder.h"
#include "convert/pixels.h"
#include "formats/gpf_header.h"
#include "picture_fixture.h"

namespace kestrel {
namespace {

using testing::Concat;
using testing::Hex;

// Packets of 8-bit pixels in rows of `width`, without the zero fill.
Bytes Packets(int width, const std::vector<RawPixel>& pixels) {
  // The encoder pads its data with zeros to a multiple of 16 bytes. Stripping them lets a case
  // list its packets alone, but the loop can't tell fill from a pixel of value 0, so the rows
  // passed here must end in a non-zero pixel.
  Bytes data = EncodePictureData(kType8Bit, width, pixels);
  while (!data.empty() && data.back() == 0) data.pop_back();
  return data;
}

// Treats the whole vector as one row, for cases in which row boundaries play no part.
Bytes Packets(const std::vector<RawPixel>& row) {
  return Packets(static_cast<int>(row.size()), row);
}

std::vector<RawPixel> Repeat(RawPixel pixel, std::size_t count) {
  return std::vector<RawPixel>(count, pixel);
}

// Neighbours always differ, so the encoder finds no run in the result. Values wrap after 250
// pixels: with first = 1 they go 1 to 250 and then start at 1 again. To fit an 8-bit pixel, first
// + 249 must not pass 255 once the count reaches 250.
std::vector<RawPixel> Distinct(std::size_t count, RawPixel first = 1) {
  std::vector<RawPixel> row;
  for (std::size_t i = 0; i < count; ++i) row.push_back(first + static_cast<RawPixel>(i % 250));
  return row;
}

// Takes the first row by value and appends to that copy, so calls can be nested without changing a
// caller's row.
std::vector<RawPixel> Join(std::vector<RawPixel> a, const std::vector<RawPixel>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The expected literal packet for Distinct(count, first): a count byte of 256 - count, then the
// pixels. 1 pixel gives FF and 128 give 80. The count must stay within 1 to 128, because 129 would
// give 7F, which is the count byte of a run of 127.
Bytes Literal(std::size_t count, RawPixel first = 1) {
  Bytes packet = {static_cast<std::uint8_t>(256 - count)};
  for (RawPixel p : Distinct(count, first)) packet.push_back(static_cast<std::uint8_t>(p));
  return packet;
}

TEST(EncodePictureDataTest, PacketsOfHandMadeRows) {
  struct Case {
    const char* name;
    std::vector<RawPixel> row;
    Bytes packets;
  };
  // Count bytes 2 to 127 stand for runs, 80 to FF for literals, so a lone pixel is a literal of
  // one (FF). Longer runs are split at 127: 300 = 127 + 127 + 46. After a run of 128 is cut, the
  // one pixel left over joins whatever follows, hence FE 7 8. In the tie, a literal of 3 plus a
  // run of 2 takes 4 + 2 = 6 bytes and a literal of 5 takes 1 + 5 = 6; the single literal is
  // expected.
  const Case cases[] = {
      {"run of 1", {7}, {0xFF, 7}},
      {"run of 2", Repeat(7, 2), {2, 7}},
      {"run of 127", Repeat(7, 127), {127, 7}},
      {"run of 128", Repeat(7, 128), {127, 7, 0xFF, 7}},
      {"run of 300", Repeat(7, 300), {127, 7, 127, 7, 46, 7}},
      {"literal of 1 then a run", Join({5}, Repeat(7, 3)), {0xFF, 5, 3, 7}},
      {"literal of 128", Distinct(128), Literal(128)},
      {"literal of 129", Distinct(129), Concat({Literal(128), {0xFF, 129}})},
      {"a pair at the end joins the literal (as short as a run)",
       Join(Distinct(3), Repeat(9, 2)),
       {0xFB, 1, 2, 3, 9, 9}},
      {"run of 128 then another pixel", Join(Repeat(7, 128), {8}), {127, 7, 0xFE, 7, 8}},
  };
  for (const Case& c : cases) EXPECT_EQ(Packets(c.row), c.packets) << c.name;
}

TEST(EncodePictureDataTest, PacketsRunOnAcrossRowsInTheFewestBytes) {
  struct Case {
    const char* name;
    int width;
    std::vector<RawPixel> pixels;
    Bytes packets;
  };
  // The width must not influence the packing: six equal pixels in rows of 3 are still one run. In
  // the last case one literal of six pixels would take 7 bytes, while literal, run, literal take 2
  // + 2 + 2 = 6, so here splitting wins.
  const Case cases[] = {
      {"one run over two rows", 3, Repeat(7, 6), {6, 7}},
      {"one literal over two rows", 2, Distinct(4), Literal(4)},
      // Greedy packing cuts the literal at the pair (4 + 2 + 3 bytes); one literal is 8.
      {"a pair inside a literal",
       7,
       Join(Join(Distinct(3), Repeat(9, 2)), Distinct(2, 20)),
       {0xF9, 1, 2, 3, 9, 9, 20, 21}},
      {"a run of four breaks a literal",
       6,
       Join(Join(Distinct(1), Repeat(9, 4)), Distinct(1, 20)),
       {0xFF, 1, 4, 9, 0xFF, 20}},
  };
  for (const Case& c : cases) EXPECT_EQ(Packets(c.width, c.pixels), c.packets) << c.name;
}

TEST(EncodePictureDataTest, WidePixelsAndZeroFill) {
  const Bytes data = EncodePictureData(kType16Bit, 2, {0x1234, 0x1234});
  // One run packet of 3 bytes, the pixel's low byte first, then 13 zeros to reach 16.
  EXPECT_EQ(data, (Bytes{2, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const Bytes wide = EncodePictureData(kType32Bit, 2, {0x11223344, 0x55667788});
  // Two different pixels make a literal: count byte FE and 2 * 4 pixel bytes, 9 in all.
  EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 9),
            (Bytes{0xFE, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}));
  EXPECT_EQ(wide.size() % 16, 0u);
}

// A picture's data as building a PIT and PB keeps it: without the zero bytes at its end.
TEST(EncodePictureDataTest, DataWithoutItsTrailingZerosStillHoldsEveryPixel) {
  struct Case {
    const char* name;
    std::uint8_t type;
    std::vector<RawPixel> pixels;  // 2 x 2
  };
  // Each picture's last pixel, or last row, is chosen to test the end of the data, mostly by
  // ending in a zero byte. Losing such a byte would show: a missing 8-bit pixel decodes as
  // transparent, not as the black that was encoded.
  const Case cases[] = {
      {"8-bit, black last", kType8Bit, {0xE0, 0x1C, 0x03, 0x00}},
      {"8-bit, black run last", kType8Bit, {0xE0, 0x1C, 0x00, 0x00}},
      {"16-bit, black last", kType16Bit, {0x001F, 0xF800, 0x07E0, 0x0000}},
      {"16-bit, low byte zero last", kType16Bit, {0x001F, 0xF800, 0x07E0, 0x0100}},
      {"32-bit, transparent last", kType32Bit, {0xFF123456, 0x80FFFFFF, 0xFF010203, 0x00FFFFFF}},
      {"8-bit, white last", kType8Bit, {0xE0, 0x1C, 0x03, 0xFF}},
      {"raw 8-bit, black last", kType8BitRaw, {0xE0, 0x1C, 0x03, 0x00}},
      {"raw 16-bit, high byte zero last", kType16BitRaw, {0x001F, 0xF800, 0x07E0, 0x0001}},
      {"raw 32-bit, transparent last", kType32BitRaw, {0xFF123456, 0x80FFFFFF, 1, 0x00FFFFFF}},
      {"raw 4444, clear black last", kType4444Raw, {0xF234, 0x0FFF, 0x1000, 0x0000}},
      {"4444 packets, clear black last", kType4444, {0xF234, 0x0FFF, 0x1000, 0x0000}},
      {"1-bit, white last row", kType1Bit, {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The size is checked before the loop below, since cutting the zeros ends the alignment to 16.
    Bytes data = EncodePictureData(c.type, 2, c.pixels);
    EXPECT_EQ(data.size() % 16, 0u);
    while (!data.empty() && data.back() == 0) data.pop_back();
    // The header is put together by hand because EncodePictureFile would add its own, uncut data.
    // Width and height must match the 2 x 2 pixels of the cases.
    GpfHeader header{std::string(kGpfMagic), 2, 2, {c.type, 0}};
    const auto head = EncodeGpfHeader(header);
    Bytes file(head.begin(), head.end());
    file.insert(file.end(), data.begin(), data.end());
    const auto picture = DecodeRawPicture(file);
    // Stops the test here on failure, as the next line dereferences the result.
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->pixels, c.pixels);
  }
}

TEST(EncodePixelTest, ColoursMarkersAndAlpha) {
  struct Case {
    const char* name;
    std::uint8_t type;
    std::uint8_t r, g, b, a;
    RawPixel expected;
  };
  // Raw pixels hold red in the high bits and blue in the low ones, with alpha above red where the
  // type has it. In the nearest-code case red 25 becomes code 1 of 3 bits, 1 << 5 = 20 hex, and
  // blue 42 becomes 0. In the nearest-nibble case alpha 238 is 14 * 17, so E; red 8 gives 0, green
  // 9 gives 1, and blue 247 is 9 away from 238 but 8 from 255, so F: E01F.
  const Case cases[] = {
      {"8-bit red", kType8Bit, 255, 0, 0, 255, 0xE0},
      {"8-bit white", kType8Bit, 255, 255, 255, 255, 0xFF},
      // 25 is nearer to 36 than to 0 (3-bit scale); 42 is nearer to 0 than to 85 (2-bit).
      {"8-bit nearest codes", kType8Bit, 25, 0, 42, 255, 0x20},
      {"8-bit tie takes the lower code", kType8Bit, 18, 18, 0, 255, 0x00},
      {"8-bit alpha 127 is transparent", kType8Bit, 1, 2, 3, 127, 0xC0},
      {"8-bit alpha 128 is opaque", kType8Bit, 255, 0, 0, 128, 0xE0},
      // Red 219 alone is the marker C0. The nearest other codes are C4 (219, 36, 0) and
      // E0 (255, 0, 0), both 36 away: the lower one wins.
      {"8-bit marker avoided", kType8Bit, 219, 0, 0, 255, 0xC4},
      {"raw 8-bit: the same codes", kType8BitRaw, 219, 0, 0, 255, 0xC4},
      {"raw 8-bit transparent", kType8BitRaw, 219, 0, 0, 0, 0xC0},
      // Red 230 alone is the marker 00 E0; green code 1 (4) is the nearest other.
      {"16-bit blue", kType16Bit, 0, 0, 255, 255, 0x001F},
      {"16-bit transparent", kType16Bit, 0, 0, 0, 0, 0xE000},
      {"16-bit marker avoided", kType16Bit, 230, 0, 0, 255, 0xE020},
      {"raw 16-bit: the same codes", kType16BitRaw, 230, 0, 0, 255, 0xE020},
      {"raw 16-bit transparent", kType16BitRaw, 230, 0, 0, 100, 0xE000},
      {"32-bit bytes", kType32Bit, 0x56, 0x34, 0x12, 0x78, 0x78563412},
      {"32-bit alpha 51 kept", kType32Bit, 0x56, 0x34, 0x12, 51, 0x33563412},
      {"32-bit alpha 1 kept", kType32BitRaw, 0xFF, 0xFF, 0xFF, 1, 0x01FFFFFF},
      {"32-bit alpha 0 is the marker", kType32Bit, 9, 9, 9, 0, 0x00FFFFFF},
      {"raw 32-bit alpha 0 is the marker", kType32BitRaw, 9, 9, 9, 0, 0x00FFFFFF},
      // 4444: nibble n stands for n * 17; 8 is nearer to 0, 9 to 17.
      {"4444 exact nibbles", kType4444, 0x22, 0x33, 0x44, 0xFF, 0xF234},
      {"4444 nearest nibbles", kType4444Raw, 8, 9, 247, 238, 0xE01F},
      {"4444 alpha 0 keeps its colour", kType4444, 0xFF, 0x88, 0, 0, 0x0F80},
      // 0x01: luminance 0.299 R + 0.587 G + 0.114 B below 128 is black.
      {"1-bit black", kType1Bit, 0, 0, 0, 255, 1},
      {"1-bit white", kType1Bit, 255, 255, 255, 255, 0},
      {"1-bit grey 127", kType1Bit, 127, 127, 127, 255, 1},
      {"1-bit grey 128", kType1Bit, 128, 128, 128, 255, 0},
      {"1-bit red (76)", kType1Bit, 255, 0, 0, 255, 1},
      {"1-bit green (150)", kType1Bit, 0, 255, 0, 255, 0},
      {"1-bit transparent black is white", kType1Bit, 0, 0, 0, 127, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodePixel(c.type, c.r, c.g, c.b, c.a), c.expected) << c.name;
  }
}

TEST(EncodePixelTest, NoOpaquePixelBecomesTheMarker) {
  // Steps of 3, 5 and 7 sample the colour cube in 86 * 52 * 37 = 165,464 points instead of 16.7
  // million.
  for (int r = 0; r < 256; r += 3) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 7) {
        const auto R = static_cast<std::uint8_t>(r), G = static_cast<std::uint8_t>(g),
                   B = static_cast<std::uint8_t>(b);
        // The alphas are the lowest that still count as not transparent: 128 for the 8-bit and
        // 16-bit types, 1 for the 32-bit type. ASSERT ends the test at the first hit, where EXPECT
        // could report thousands.
        ASSERT_NE(EncodePixel(kType8Bit, R, G, B, 128), 0xC0u);
        ASSERT_NE(EncodePixel(kType16Bit, R, G, B, 128), 0xE000u);
        ASSERT_NE(EncodePixel(kType32Bit, R, G, B, 1), 0x00FFFFFFu);
      }
    }
  }
}

TEST(EncodePictureFileTest, AlphaBelow128IsTransparent) {
  // One row: alpha 127 (transparent), 128 (opaque); and the same without alpha, where the
  // export's transparency colour stands for transparent pixels.
  RgbaImage withAlpha{2, 1, {255, 0, 0, 127, 255, 0, 0, 128}, true};
  // With hasAlpha false the colour A9 AB A9 alone makes the first pixel transparent, although its
  // alpha byte says 255. Both images must therefore give the same file.
  RgbaImage withoutAlpha{2, 1, {0xA9, 0xAB, 0xA9, 255, 255, 0, 0, 255}, false};
  for (const RgbaImage& image : {withAlpha, withoutAlpha}) {
    const Bytes file = EncodePictureFile(image, kType8Bit, kGpfMagic);
    const GpfHeader header = ParseGpfHeader(file.data());
    EXPECT_EQ(header.gpfType, kGpfMagic);
    EXPECT_EQ(header.sX, 2);
    EXPECT_EQ(header.sY, 1);
    EXPECT_EQ(header.pType, (std::array<std::uint8_t, 2>{kType8Bit, 0}));
    // The data starts behind the 32-byte header: a literal of two pixels (FE), the marker C0, then
    // red E0.
    EXPECT_EQ(Bytes(file.begin() + 32, file.begin() + 35), (Bytes{0xFE, 0xC0, 0xE0}));
  }
}

TEST(EncodePictureFileTest, AlphaOfEachType) {
  // One colour at alpha 0, 51, 127 and 128, encoded and decoded again.
  const RgbaImage image{
      4,
      1,
      {0x12, 0x34, 0x56, 0, 0x12, 0x34, 0x56, 51, 0x12, 0x34, 0x56, 127, 0x12, 0x34, 0x56, 128},
      true};
  // Encoded at alpha 255, so the table also demands that alpha 128 gives exactly the code of a
  // fully opaque pixel.
  const RawPixel code8 = EncodePixel(kType8Bit, 0x12, 0x34, 0x56, 255);
  const RawPixel code16 = EncodePixel(kType16Bit, 0x12, 0x34, 0x56, 255);
  struct Case {
    std::uint8_t type;
    std::vector<RawPixel> pixels;
  };
  // The 8-bit and 16-bit types know only transparent or opaque, with the border between 127 and
  // 128. The 32-bit types keep alpha but replace the colour at alpha 0 with the marker's. 4444
  // rounds each channel to a multiple of 17: 12, 34, 56 hex become 1, 3, 5, alpha 51 becomes 3,
  // 127 becomes 7 and 128 becomes 8. In 1 bit the colour's luminance is about 46, so black (1),
  // but only where it is opaque.
  const Case cases[] = {
      {kType8Bit, {0xC0, 0xC0, 0xC0, code8}},
      {kType8BitRaw, {0xC0, 0xC0, 0xC0, code8}},
      {kType16Bit, {0xE000, 0xE000, 0xE000, code16}},
      {kType16BitRaw, {0xE000, 0xE000, 0xE000, code16}},
      {kType32Bit, {0x00FFFFFF, 0x33123456, 0x7F123456, 0x80123456}},
      {kType32BitRaw, {0x00FFFFFF, 0x33123456, 0x7F123456, 0x80123456}},
      {kType4444, {0x0135, 0x3135, 0x7135, 0x8135}},
      {kType4444Raw, {0x0135, 0x3135, 0x7135, 0x8135}},
      {kType1Bit, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    // Uses the GPF2 layout, so that header is written and read back too.
    const auto picture = DecodeRawPicture(EncodePictureFile(image, c.type, kGpf2Magic));
    ASSERT_TRUE(picture.has_value()) << int(c.type);
    EXPECT_EQ(picture->pixels, c.pixels) << int(c.type);
  }
}

TEST(EncodePictureDataTest, PixelsOneAfterTheOther) {
  struct Case {
    const char* name;
    std::uint8_t type;
    int width;
    std::vector<RawPixel> pixels;
    Bytes data;  // without the zero fill
  };
  // In the 1-bit case the first row is 10100000 01, giving A0 40, and the second is 00000001 11,
  // giving 01 C0. The extra 01 byte shields the zero before it when trailing zeros are cut; it
  // lies beyond the last pixel, so it adds nothing to the picture.
  const Case cases[] = {
      {"8 bit", kType8BitRaw, 2, {0xE0, 0xC0, 0x1C, 0x1C}, Hex("E0 C0 1C 1C")},
      {"16 bit, little-endian", kType16BitRaw, 2, {0x1234, 0xE000}, Hex("34 12 00 E0")},
      {"4444, little-endian", kType4444Raw, 1, {0xF234, 0xF234}, Hex("34 F2 34 F2")},
      {"32 bit", kType32BitRaw, 1, {0x33563412}, Hex("12 34 56 33")},
      // A row of 10 takes two bytes, the padding bits 0; the leftmost pixel is bit 7.
      {"1 bit",
       kType1Bit,
       10,
       {1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},
       Hex("A0 40 01 C0")},
      // Data ending in a zero byte gets one byte 01 behind it.
      {"8 bit, black last", kType8BitRaw, 2, {0xE0, 0x00}, Hex("E0 00 01")},
      {"1 bit, white last row", kType1Bit, 3, {1, 1, 1, 0, 0, 0}, Hex("E0 00 01")},
      {"32 bit marker last", kType32BitRaw, 1, {0x00FFFFFF}, Hex("FF FF FF 00 01")},
      {"4444 packets", kType4444, 3, {0xF234, 0xF234, 0x0800}, Hex("02 34 F2 FF 00 08")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes data = EncodePictureData(c.type, c.width, c.pixels);
    EXPECT_EQ(data.size() % 16, 0u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.data.size())),
              c.data);
    // Behind the expected bytes there may be only zeros: their number must equal the number of
    // bytes left.
    EXPECT_EQ(std::count(data.begin() + static_cast<std::ptrdiff_t>(c.data.size()), data.end(), 0),
              static_cast<std::ptrdiff_t>(data.size() - c.data.size()));
  }
}

// Whether an import keeps the picture file it would replace.
TEST(ShowsTheSameTest, SamePixelsAndHeaderOnlyOnceBuilt) {
  using testing::PictureFile;
  // 8-bit 3 x 2, red red red / green green blue, packed in three ways.
  const Bytes byRows = PictureFile(kGpfMagic, 3, 2, kType8Bit, Hex("03 E0 02 1C FF 03"));
  // The first row's three reds come as runs of 1 and 2 instead of one run of 3; both files decode
  // to the same six pixels.
  const Bytes split = PictureFile(kGpfMagic, 3, 2, kType8Bit, Hex("01 E0 02 E0 02 1C FF 03"));
  const Bytes filled = PictureFile(kGpfMagic, 3, 2, kType8Bit, Hex("03 E0 02 1C FF 03 00 00"));
  Bytes otherSecond = byRows;
  // Changes the second type byte only; the type code before it stays the same.
  otherSecond[19] = 0x42;  // GPF layout: pType at 18
  struct Case {
    const char* name;
    Bytes existing, replacement;
    bool same;
  };
  // The answer is about more than colours: kind, type and size must match as well, so 2 x 3
  // differs from 3 x 2 even with identical data. In the 4444 cases the bytes 34 02 are pixel 0234
  // with alpha 0, while 34 12 is 1234 with alpha 1, which already counts as visible. If a file
  // can't be decoded the answer is false, even for two identical files, and a file of 2 bytes must
  // be refused before its header is read.
  const Case cases[] = {
      {"other packing", byRows, split, true},
      {"zero fill", byRows, filled, true},
      {"other second pType byte", byRows, otherSecond, true},
      {"one pixel other", byRows, PictureFile(kGpfMagic, 3, 2, kType8Bit, Hex("03 E0 02 1C FF 02")),
       false},
      {"other kind", byRows, PictureFile(kGpf2Magic, 3, 2, kType8Bit, Hex("03 E0 02 1C FF 03")),
       false},
      {"other type, same colours", byRows,
       PictureFile(kGpfMagic, 3, 2, kType8BitRaw, Hex("E0 E0 E0 1C 1C 03")), false},
      {"other size", byRows, PictureFile(kGpfMagic, 2, 3, kType8Bit, Hex("03 E0 02 1C FF 03")),
       false},
      // 4444 alpha 0: invisible whatever the colour under it.
      {"transparent pixels of other colours",
       PictureFile(kGpfMagic, 1, 1, kType4444Raw, Hex("34 02")),
       PictureFile(kGpfMagic, 1, 1, kType4444Raw, Hex("00 00")), true},
      {"transparent and nearly so", PictureFile(kGpfMagic, 1, 1, kType4444Raw, Hex("34 02")),
       PictureFile(kGpfMagic, 1, 1, kType4444Raw, Hex("34 12")), false},
      // Black last pixels in zero bytes: building cuts them off the existing file, so the
      // encoded one (which keeps them) is not the same.
      {"last pixels in zero bytes", PictureFile(kGpfMagic, 2, 1, kType8BitRaw, Hex("E0 00")),
       EncodePictureFile(RgbaImage{2, 1, {255, 0, 0, 255, 0, 0, 0, 255}, true}, kType8BitRaw,
                         kGpfMagic),
       false},
      {"an undecodable type", PictureFile(kGpfMagic, 1, 1, 0x03, Hex("E0")),
       PictureFile(kGpfMagic, 1, 1, 0x03, Hex("E0")), false},
      {"a file shorter than a header", Hex("47 72"), byRows, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowsTheSame(c.existing, c.replacement), c.same) << c.name;
  }
}

}  // namespace
}  // namespace kestrel

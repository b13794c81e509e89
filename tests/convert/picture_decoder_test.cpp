#include "convert/picture_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "convert/bmp_image.h"
#include "convert/pixels.h"
#include "core/file_io.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel {
namespace {

using testing::BitmapOf;
using testing::Concat;
using testing::Hex;
using testing::PictureFile;
using testing::Zeros;

constexpr BmpPixel kRed = {0x00, 0x00, 0xFF, 0x00};    // 8-bit E0, 16-bit 00 F8
constexpr BmpPixel kGreen = {0x00, 0xFF, 0x00, 0x00};  // 8-bit 1C, 16-bit E0 07
constexpr BmpPixel kBlue = {0xFF, 0x00, 0x00, 0x00};   // 8-bit 03, 16-bit 1F 00
constexpr BmpPixel kClear = kTransparencyColour;

// The pixels of a bitmap's rows (bottom-up), top row first.
std::vector<BmpPixel> PixelsOf(std::span<const std::uint8_t> rows, int width, int height) {
  std::vector<BmpPixel> pixels;
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
      pixels.push_back({rows[at], rows[at + 1], rows[at + 2], rows[at + 3]});
    }
  }
  return pixels;
}

TEST(DecodePictureTest, PacketsGiveExactlyTheHeadersRows) {
  struct Case {
    const char* what;
    std::uint8_t sX, sY, type;
    Bytes data;                  // everything after the header
    std::vector<BmpPixel> rows;  // top row first
  };
  const Case cases[] = {
      {"worked example",
       2,
       2,
       0x85,
       Concat(Hex("02 E0 FE 1C 03"), Zeros(11)),
       {kRed, kRed, kGreen, kBlue}},
      {"zero count before the last 17 bytes is a packet",
       1,
       3,
       0x85,
       Concat(Hex("01 E0 00 FF 01 1C"), Zeros(14)),
       {kRed, kGreen, kClear}},
      {"zero count 17 bytes from the end ends the data",
       1,
       3,
       0x85,
       Concat(Hex("01 E0 00 FF 01 1C"), Zeros(13)),
       {kRed, kClear, kClear}},
      {"a run goes on into the next row",
       2,
       2,
       0x85,
       Hex("03 E0 01 1C"),
       {kRed, kRed, kRed, kGreen}},
      {"an unfinished row is dropped and filled",
       2,
       2,
       0x85,
       Concat(Hex("03 E0"), Zeros(14)),
       {kRed, kRed, kClear, kClear}},
      {"rows beyond the height are dropped", 1, 1, 0x85, Hex("01 E0 01 1C 01 03"), {kRed}},
      {"data ending without a zero count", 1, 2, 0x85, Hex("01 E0 FF 1C"), {kRed, kGreen}},
      {"long runs fill a 255-pixel row", 255, 1, 0x85, Hex("7F 1C 7F 1C 01 1C"),
       std::vector<BmpPixel>(255, kGreen)},
      {"a 128-pixel literal packet", 128, 1, 0x85, Concat(Hex("80"), Bytes(128, 0x03)),
       std::vector<BmpPixel>(128, kBlue)},
      {"16-bit pixels and their marker",
       3,
       1,
       0x88,
       Hex("FD 1F 00 00 E0 00 F8"),
       {kBlue, kClear, kRed}},
      {"16-bit pixel cut by the end of the file",
       1,
       2,
       0x88,
       Hex("01 1F 00 01 E0"),
       {kBlue, kClear}},
      {"16-bit run cut: its whole pixels count",
       1,
       3,
       0x88,
       Hex("FD 1F 00 E0 07 00"),
       {kBlue, kGreen, kClear}},
      {"32-bit pixels pass, their marker does not",
       3,
       1,
       0x8A,
       Hex("FE 12 34 56 78 FF FF FF 00 01 A9 AB A9 00"),
       {{0x12, 0x34, 0x56, 0x78}, kClear, {0xA9, 0xAB, 0xA9, 0x00}}},
      {"32-bit run cut after one pixel",
       1,
       2,
       0x8A,
       Hex("FE 01 02 03 04 05 06"),
       {{0x01, 0x02, 0x03, 0x04}, kClear}},
      {"width 0", 0, 3, 0x85, Concat(Hex("05 E0"), Zeros(14)), {}},
      {"height 0", 4, 0, 0x85, Concat(Hex("05 E0"), Zeros(14)), {}},
      {"no data at all", 2, 1, 0x85, {}, {kClear, kClear}},
  };
  testing::TempDir dir;
  for (const Case& c : cases) {
    for (std::string_view magic : {kGpfMagic, kGpf2Magic}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::string(magic));
      const Bytes file = PictureFile(magic, c.sX, c.sY, c.type, c.data);
      const auto raw = DecodeRawPicture(file);
      ASSERT_TRUE(raw.has_value());
      EXPECT_EQ(raw->width, c.sX);
      EXPECT_EQ(raw->height, c.sY);
      // The bitmap is made in the raw picture's own memory; written out, it is the same again.
      RawPicture used = *raw;
      const BmpInPlace bmp = MakeBmpInPlace(used);
      EXPECT_EQ(PixelsOf(bmp.rows, c.sX, c.sY), c.rows);
      const auto bmpPath = dir / "картинка.bmp";
      {
        RawPicture written = *raw;
        OutputFile out(bmpPath);
        WriteBmp(written, out);
        out.Commit();
      }
      EXPECT_EQ(ReadWholeFile(bmpPath), BitmapOf(file));
    }
  }
}

TEST(DecodePictureTest, RefusesWhatItCannotDecode) {
  const Bytes header = PictureFile(kGpfMagic, 1, 1, 0x85, {});
  for (const Bytes& shortFile : {Bytes(header.begin(), header.end() - 1), Bytes{}}) {
    EXPECT_FALSE(DecodeRawPicture(shortFile).has_value());
  }
  for (std::uint8_t type : {0x00, 0x02, 0x06, 0x09, 0x0B, 0x81, 0x84, 0x86, 0x89, 0x8B, 0xFF}) {
    const Bytes file = PictureFile(kGpfMagic, 1, 1, type, Hex("01 E0"));
    EXPECT_FALSE(IsKnownPictureType(type)) << int(type);
    EXPECT_FALSE(DecodeRawPicture(file).has_value()) << int(type);
    EXPECT_FALSE(DecodePictureRgba(file).has_value()) << int(type);
    EXPECT_FALSE(IsBitmapType(type)) << int(type);
  }
  // Every known type decodes; the bitmap export takes its three alone.
  for (std::uint8_t type : kPictureTypes) {
    const Bytes file = PictureFile(kGpfMagic, 1, 1, type, Hex("01 E0"));
    EXPECT_TRUE(IsKnownPictureType(type)) << int(type);
    EXPECT_TRUE(DecodeRawPicture(file).has_value()) << int(type);
    EXPECT_EQ(IsBitmapType(type), type == 0x85 || type == 0x88 || type == 0x8A) << int(type);
  }
  // A header of the other layout: the type code is read where the magic says it stands.
  Bytes gpf2 = PictureFile(kGpf2Magic, 1, 1, 0x85, Hex("01 E0"));
  gpf2[22] = 0x85;  // sY in the GPF2 layout; the type code is at 24
  gpf2[24] = 0x03;
  EXPECT_FALSE(DecodeRawPicture(gpf2).has_value());
}

constexpr RgbaPixel kBlackA = {0, 0, 0, 255};
constexpr RgbaPixel kWhiteA = {255, 255, 255, 255};
constexpr RgbaPixel kRedA = {255, 0, 0, 255};
constexpr RgbaPixel kGreenA = {0, 255, 0, 255};
constexpr RgbaPixel kBlueA = {0, 0, 255, 255};
constexpr RgbaPixel kClearA = {0xA9, 0xAB, 0xA9, 0};  // a marker or a missing pixel
constexpr RgbaPixel kNone = {0, 0, 0, 0};             // a missing 4444 pixel: alpha 0

TEST(DecodePictureTest, EveryTypePixelByPixel) {
  struct Case {
    const char* what;
    std::uint8_t sX, sY, type;
    Bytes data;
    std::vector<RgbaPixel> rgba;  // top row first
  };
  const Case cases[] = {
      // 0x01: rows of whole bytes, the leftmost pixel in bit 7, 1 black; the padding bits of
      // each row's last byte (here all 1) are no pixels.
      {"1 bit, two rows of 10",
       10,
       2,
       0x01,
       Hex("A0 7F 01 80"),
       {kBlackA, kWhiteA, kBlackA, kWhiteA, kWhiteA, kWhiteA, kWhiteA, kWhiteA, kWhiteA, kBlackA,
        kWhiteA, kWhiteA, kWhiteA, kWhiteA, kWhiteA, kWhiteA, kWhiteA, kBlackA, kBlackA, kWhiteA}},
      {"1 bit, 8 wide: no padding",
       8,
       1,
       0x01,
       Hex("81"),
       {kBlackA, kWhiteA, kWhiteA, kWhiteA, kWhiteA, kWhiteA, kWhiteA, kBlackA}},
      {"1 bit, the second row missing",
       3,
       2,
       0x01,
       Hex("E0"),
       {kBlackA, kBlackA, kBlackA, kClearA, kClearA, kClearA}},
      // 0x05: a byte a pixel; C0 transparent; zero bytes at the end are pixels, not an end.
      {"8 bit raw",
       3,
       2,
       0x05,
       Hex("E0 C0 1C 03 00 00"),
       {kRedA, kClearA, kGreenA, kBlueA, kBlackA, kBlackA}},
      {"8 bit raw, cut inside a row",
       2,
       2,
       0x05,
       Hex("E0 1C 03"),
       {kRedA, kGreenA, kBlueA, kClearA}},
      // 0x07: little-endian ARGB 4444, each nibble times 17; alpha 0 keeps its colour.
      {"4444 raw",
       3,
       1,
       0x07,
       Hex("34 F2 00 08 FF 7F"),
       {{0x22, 0x33, 0x44, 0xFF}, {0x88, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0x77}}},
      {"4444 raw, cut inside a pixel",
       2,
       1,
       0x07,
       Hex("34 F2 01"),
       {{0x22, 0x33, 0x44, 0xFF}, kNone}},
      // 0x08: little-endian RGB565; 00 E0 transparent.
      {"16 bit raw", 3, 1, 0x08, Hex("00 E0 1F 00 00 F8"), {kClearA, kBlueA, kRedA}},
      {"16 bit raw, cut inside a pixel", 2, 1, 0x08, Hex("1F 00 E0"), {kBlueA, kClearA}},
      // 0x0A: blue, green, red, alpha; FF FF FF 00 transparent; alpha 51 kept.
      {"32 bit raw",
       3,
       1,
       0x0A,
       Hex("12 34 56 78 FF FF FF 00 01 02 03 33"),
       {{0x56, 0x34, 0x12, 0x78}, kClearA, {0x03, 0x02, 0x01, 0x33}}},
      {"32 bit raw, cut inside a pixel",
       1,
       2,
       0x0A,
       Hex("11 22 33 44 55 66 77"),
       {{0x33, 0x22, 0x11, 0x44}, kClearA}},
      // 0x87: the packets of the other compressed types with 4444 pixels; an unfinished row is
      // missing as with them.
      {"4444 packets",
       3,
       2,
       0x87,
       Concat(Hex("02 34 F2 FF 00 08 01 FF 7F"), Zeros(16)),
       {{0x22, 0x33, 0x44, 0xFF}, {0x22, 0x33, 0x44, 0xFF}, {0x88, 0, 0, 0}, kNone, kNone, kNone}},
      // The compressed types to RGBA: the bitmap colours, the marker transparent.
      {"8 bit packets", 3, 1, 0x85, Hex("FD C0 E0 1C"), {kClearA, kRedA, kGreenA}},
      {"16 bit packets", 2, 1, 0x88, Hex("FE 00 E0 1F 00"), {kClearA, kBlueA}},
      {"32 bit packets",
       2,
       1,
       0x8A,
       Hex("FE FF FF FF 00 01 02 03 33"),
       {kClearA, {0x03, 0x02, 0x01, 0x33}}},
  };
  for (const Case& c : cases) {
    for (std::string_view magic : {kGpfMagic, kGpf2Magic}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::string(magic));
      const auto image = DecodePictureRgba(PictureFile(magic, c.sX, c.sY, c.type, c.data));
      ASSERT_TRUE(image.has_value());
      EXPECT_EQ(image->width, c.sX);
      EXPECT_EQ(image->height, c.sY);
      EXPECT_TRUE(image->hasAlpha);
      std::vector<RgbaPixel> pixels(image->rgba.size() / 4);
      std::memcpy(pixels.data(), image->rgba.data(), image->rgba.size());
      EXPECT_EQ(pixels, c.rgba);
    }
  }
}

}  // namespace
}  // namespace kestrel

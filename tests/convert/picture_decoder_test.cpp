#include "convert/picture_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "convert/bmp_image.h"
#include "convert/pixels.h"
#include "core/file_io.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel {
namespace {

using testing::Concat;
using testing::Hex;
using testing::PictureFile;
using testing::Zeros;

constexpr BmpPixel kRed = {0x00, 0x00, 0xFF, 0x00};    // 8-bit E0, 16-bit 00 F8
constexpr BmpPixel kGreen = {0x00, 0xFF, 0x00, 0x00};  // 8-bit 1C, 16-bit E0 07
constexpr BmpPixel kBlue = {0xFF, 0x00, 0x00, 0x00};   // 8-bit 03, 16-bit 1F 00
constexpr BmpPixel kClear = kTransparencyColour;

std::vector<BmpPixel> PixelsOf(const DecodedPicture& picture) {
  std::vector<BmpPixel> pixels(picture.pixels.size() / 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    for (std::size_t k = 0; k < 4; ++k) pixels[i][k] = picture.pixels[i * 4 + k];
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
      const auto picture = DecodePicture(file);
      ASSERT_TRUE(picture.has_value());
      EXPECT_EQ(picture->width, c.sX);
      EXPECT_EQ(picture->height, c.sY);
      EXPECT_EQ(PixelsOf(*picture), c.rows);
      // The bitmap straight from the raw pixels is the bitmap of the converted ones.
      const auto raw = DecodeRawPicture(file);
      ASSERT_TRUE(raw.has_value());
      EXPECT_EQ(EncodeBmp(*raw), EncodeBmp(*picture));
      // Made in the raw picture's own memory and written out, it is the same bitmap again.
      const auto bmpPath = dir / "картинка.bmp";
      {
        RawPicture used = *raw;
        OutputFile out(bmpPath);
        WriteBmp(used, out);
        out.Commit();
      }
      EXPECT_EQ(ReadWholeFile(bmpPath), EncodeBmp(*picture));
    }
  }
}

TEST(DecodePictureTest, RefusesWhatItCannotDecode) {
  const Bytes header = PictureFile(kGpfMagic, 1, 1, 0x85, {});
  EXPECT_FALSE(DecodePicture(Bytes(header.begin(), header.end() - 1)).has_value());
  EXPECT_FALSE(DecodePicture(Bytes{}).has_value());
  for (std::uint8_t type : {0x00, 0x05, 0x84, 0x86, 0x89, 0x8B, 0xFF}) {
    EXPECT_FALSE(DecodePicture(PictureFile(kGpfMagic, 1, 1, type, Hex("01 E0"))).has_value())
        << int(type);
  }
  // A header of the other layout: the type code is read where the magic says it stands.
  Bytes gpf2 = PictureFile(kGpf2Magic, 1, 1, 0x85, Hex("01 E0"));
  gpf2[22] = 0x85;  // sY in the GPF2 layout; the type code is at 24
  gpf2[24] = 0x01;
  EXPECT_FALSE(DecodePicture(gpf2).has_value());
}

}  // namespace
}  // namespace kestrel

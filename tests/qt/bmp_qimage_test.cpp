#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "convert/convert_commands.h"
#include "core/file_io.h"
#include "formats/gpf_header.h"
#include "scripted_seam.h"
#include "temp_dir.h"

namespace kestrel {
namespace {

using testing::ScriptedSeam;
using testing::TempDir;

constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kClear = 0xFFA9ABA9;  // the transparency colour: red A9, green AB, blue A9

struct Case {
  const char* what;
  std::string_view magic;
  std::uint8_t sX, sY, type;
  Bytes data;                // the picture file's data area
  std::vector<QRgb> pixels;  // top row first
};

// The data area from hexadecimal pairs ("02 E0"), then 16 zero bytes that end the data.
Bytes Filled(std::string_view hex) {
  Bytes bytes;
  std::istringstream in{std::string(hex)};
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
  bytes.resize(bytes.size() + 16, 0);
  return bytes;
}

// Writes the picture file, converts it through the command, returns the bitmap's path.
std::filesystem::path ConvertToBmp(const TempDir& dir, const Case& c) {
  GpfHeader header;
  header.gpfType = std::string(c.magic);
  header.sX = c.sX;
  header.sY = c.sY;
  header.pType = {c.type, 0};
  const auto encoded = EncodeGpfHeader(header);
  const auto input = dir / "Картинка 1.gpf";
  {
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    out.write(reinterpret_cast<const char*>(c.data.data()),
              static_cast<std::streamsize>(c.data.size()));
  }
  const auto bmp = dir / "Картинка 1.bmp";
  ScriptedSeam seam;
  AppContext ctx(seam);
  seam.AnswerOpen(input);
  seam.AnswerSave(bmp);
  EXPECT_EQ(ConvertGpfToBmp(ctx), Outcome::kDone);
  return bmp;
}

QImage Load(const std::filesystem::path& path) {
  return QImage(QString::fromStdU16String(path.u16string()), "BMP");
}

TEST(BmpInQImageTest, OpensWithTheHeadersSizeAndPixels) {
  std::vector<QRgb> large(255 * 255, kClear);
  // Two rows of 255 green pixels; the one blue pixel of an unfinished third row is dropped.
  std::fill(large.begin(), large.begin() + 255 * 2, kGreen);
  // clang-format off
  const Case cases[] = {
      {"8-bit", kGpfMagic, 2, 2, 0x85, Filled("02 E0 FE 1C 03"),
       {kRed, kRed, kGreen, kBlue}},
      {"16-bit", kGpf2Magic, 3, 2, 0x88, Filled("FD 1F 00 00 E0 E0 07 03 00 F8"),
       {kBlue, kClear, kGreen, kRed, kRed, kRed}},
      {"32-bit", kGpfMagic, 2, 2, 0x8A, Filled("FE 12 34 56 78 FF FF FF 00 02 00 00 FF 00"),
       {0xFF563412, kClear, kRed, kRed}},
      {"fewer rows than the height", kGpfMagic, 2, 3, 0x85, Filled("02 03"),
       {kBlue, kBlue, kClear, kClear, kClear, kClear}},
      {"more rows than the height", kGpf2Magic, 1, 2, 0x85, Filled("05 1C 01 E0"),
       {kGreen, kGreen}},
      {"255 by 255, mostly missing", kGpfMagic, 255, 255, 0x85,
       Filled("7F 1C 7F 1C 7F 1C 7F 1C 02 1C 01 03"), large},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const QImage image = Load(ConvertToBmp(dir, c));
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), c.sX);
    ASSERT_EQ(image.height(), c.sY);
    if (c.type == 0x8A) {  // the others carry 0, for which QImage takes its own default
      EXPECT_EQ(image.dotsPerMeterX(), 5906);
      EXPECT_EQ(image.dotsPerMeterY(), 5906);
    }
    std::vector<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y) | 0xFF000000);
    }
    EXPECT_EQ(pixels, c.pixels);
  }
}

}  // namespace
}  // namespace kestrel

/*
 * Encodes generated images with EncodePng, decodes them again with DecodeImage and requires the
 * same size, alpha flag and pixel bytes. Each image also has an upper bound for the PNG's length,
 * so an encoder that merely stores repeating pixels fails even though its output decodes.
 */
#include <gtest/gtest.h>

#include <random>

#include "convert/image_codec.h"

namespace kestrel {
namespace {

// Images whose lines the writer stores, compresses with matches against the pixel before or
// the line above, or both, with runs longer than one match can be.
TEST(EncodePngTest, DecodesToTheSamePixels) {
  // The fixed seed gives the same noise in each run, so a failure can be repeated.
  std::mt19937 random(7);
  const auto image = [&](int width, int height, auto pixel) {
    RgbaImage made{width, height, {}, true};
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::array<std::uint8_t, 4> p = pixel(x, y);
        for (const std::uint8_t byte : p) made.rgba.push_back(byte);
      }
    }
    return made;
  };
  using P = std::array<std::uint8_t, 4>;
  const auto noise = [&](int, int) {
    return P{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
             static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
  };
  struct Case {
    const char* what;
    RgbaImage image;
    std::size_t maxBytes;  // of the PNG: compressed where the pixels repeat
  };
  // A flat 255 x 255 image holds 260100 bytes of pixels, so 2000 can only be met by compressing.
  // Noise is allowed its pixel bytes, one filter byte for each row and 200 bytes for the rest of
  // the file.
  const Case cases[] = {
      {"one pixel",
       image(1, 1,
             [](int, int) {
               return P{1, 2, 3, 4};
             }),
       100},
      {"flat 255 x 255",
       image(255, 255,
             [](int, int) {
               return P{0xA9, 0xAB, 0xA9, 0};
             }),
       2000},
      {"vertical stripes",
       image(200, 100,
             [](int x, int) {
               return P{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(x), 9, 255};
             }),
       4000},
      {"runs of 3 pixels",
       image(90, 40,
             [](int x, int y) {
               // The value grows by one from row to row, so a line differs from the one above
               // while its runs remain.
               return P{static_cast<std::uint8_t>(x / 3 + y), 0, 0, 255};
             }),
       12000},
      {"noise, 255 x 255", image(255, 255, noise), 255 * 255 * 4 + 255 + 200},
      {"noise, 1 x 255", image(1, 255, noise), 255 * 5 + 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes png = EncodePng(c.image);
    EXPECT_LE(png.size(), c.maxBytes);
    const RgbaImage back = DecodeImage(png, "картинка.png");
    EXPECT_EQ(back.width, c.image.width);
    EXPECT_EQ(back.height, c.image.height);
    // The flag must survive even where each pixel is opaque, as in the stripes.
    EXPECT_TRUE(back.hasAlpha);
    EXPECT_EQ(back.rgba, c.image.rgba);
  }
}

}  // namespace
}  // namespace kestrel

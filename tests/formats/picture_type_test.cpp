/*
 * Checks how many bytes of a buffer belong to a picture: packed types are followed packet by
 * packet until the pixels are filled, plain ones are computed from the size. A first byte up to
 * 0x7F repeats one pixel that many times; from 0xFC to 0xFE it announces 256 minus its value
 * literal pixels.
 */
#include "formats/picture_type.h"

#include <gtest/gtest.h>

#include "core/bytes.h"

namespace kestrel {
namespace {

TEST(PictureDataLength, PacketsUpToTheLastPixelOrThePlainSize) {
  struct Case {
    const char* what;
    std::uint8_t type;
    std::uint8_t sX;
    std::uint8_t sY;
    Bytes data;
    std::size_t length;
  };
  const Bytes junk(40, 0x77);
  // Trailing junk shows that counting stops at the last pixel, not at the end of the buffer.
  auto with = [&](Bytes data) {
    data.insert(data.end(), junk.begin(), junk.end());
    return data;
  };
  const Case cases[] = {
      {"one run of 4", 0x85, 2, 2, with({0x04, 0xAA}), 2},
      {"literal of 2, run of 2", 0x85, 2, 2, with({0xFE, 1, 2, 0x02, 3}), 5},
      {"16-bit literal of 3", 0x88, 3, 1, with({0xFD, 1, 2, 3, 4, 5, 6}), 7},
      {"32-bit runs", 0x8A, 5, 1, with({0x03, 1, 2, 3, 4, 0x02, 5, 6, 7, 8}), 10},
      {"4444 run", 0x87, 1, 1, with({0x01, 9, 9}), 3},
      {"a run longer than the picture", 0x85, 1, 2, with({0x7F, 5}), 2},
      {"a packet of no pixel", 0x85, 1, 1, with({0x00, 5, 0x01, 6}), 4},
      {"cut short", 0x8A, 4, 1, {0xFC, 1, 2, 3}, 4},
      {"1 bit: whole bytes a row", 0x01, 9, 2, junk, 4},
      {"8 bit plain", 0x05, 3, 3, junk, 9},
      {"4444 plain", 0x07, 2, 2, junk, 8},
      {"16 bit plain", 0x08, 2, 3, junk, 12},
      {"32 bit plain", 0x0A, 2, 1, junk, 8},
      {"unknown type", 0x33, 2, 2, junk, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureDataLength(c.type, c.sX, c.sY, c.data), c.length) << c.what;
  }
}

}  // namespace
}  // namespace kestrel

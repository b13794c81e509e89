/*
 * Pins down the 32-byte header as bytes: 16 of magic, 4 reserved, then size and type in one of two
 * layouts chosen by the magic. Encoder and parser are first held against hand-written bytes, so a
 * mistake made alike in both can't cancel out, and then run one into the other. The last test
 * covers the length of the zero-filled data area.
 */
#include "formats/gpf_header.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bytes.h"
#include "picture_fixture.h"

namespace kestrel {
namespace {

using testing::Concat;

const std::string kGpf(kGpfMagic);
const std::string kGpf2(kGpf2Magic);

std::string Text(const Bytes& bytes) { return ToText(bytes); }

TEST(GpfHeaderTest, MagicsAreTheSixteenAsciiBytes) {
  EXPECT_EQ(ToBytes(kGpfMagic), (Bytes{0x47, 0x72, 0x61, 0x70, 0x68, 0x69, 0x63, 0x50, 0x61, 0x74,
                                       0x63, 0x68, 0x46, 0x69, 0x6C, 0x65}));
  EXPECT_EQ(ToBytes(kGpf2Magic), (Bytes{0x47, 0x72, 0x61, 0x70, 0x68, 0x50, 0x61, 0x74, 0x63, 0x68,
                                        0x46, 0x69, 0x6C, 0x65, 0x5F, 0x32}));
  EXPECT_EQ(MagicForKind(".gpf"), kGpfMagic);
  EXPECT_EQ(MagicForKind(".gpf2"), kGpf2Magic);
}

// Copies the encoder's result into a Bytes, so that it compares directly with what Concat builds.
Bytes Encoded(const GpfHeader& header) {
  const auto bytes = EncodeGpfHeader(header);
  return Bytes(bytes.begin(), bytes.end());
}

// Both layouts start sX at byte 20. GPF packs sX, sY and the two type bytes into 20 to 23; GPF2
// writes a zero after sX and after sY, which moves the type to 24 and 25 and leaves 6 closing
// zeros instead of 8.
TEST(GpfHeaderTest, EncodeWritesTheLayoutOfItsMagic) {
  struct Case {
    GpfHeader header;
    Bytes bytes;
  };
  const Case cases[] = {
      {{kGpf, 0x84, 0x50, {0x85, 0x00}},
       Concat({ToBytes(kGpf), {0, 0, 0, 0, 0x84, 0x50, 0x85, 0x00}, Bytes(8, 0)})},
      {{kGpf2, 0x84, 0x50, {0x85, 0x00}},
       Concat({ToBytes(kGpf2), {0, 0, 0, 0, 0x84, 0, 0x50, 0, 0x85, 0x00}, Bytes(6, 0)})},
      {{kGpf, 0xFF, 0x00, {0x8A, 0x7F}},
       Concat({ToBytes(kGpf), {0, 0, 0, 0, 0xFF, 0x00, 0x8A, 0x7F}, Bytes(8, 0)})},
      // Any other magic is written as it stands, in the GPF2 layout.
      {{"graphicpatchfile", 1, 2, {3, 4}},
       Concat({ToBytes("graphicpatchfile"), {0, 0, 0, 0, 1, 0, 2, 0, 3, 4}, Bytes(6, 0)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header.gpfType);
    EXPECT_EQ(Encoded(c.header), c.bytes);
  }
}

// Set reserved bytes must not leak into the fields: 0x84, 0x77, 0x50, 0x66 in GPF2 still gives sX
// 0x84 and sY 0x50. The magic is matched by case, so the lower-case one doesn't get the GPF
// layout.
TEST(GpfHeaderTest, ParseReadsTheLayoutOfItsMagicAndSkipsReservedBytes) {
  struct Case {
    const char* name;
    Bytes bytes;
    GpfHeader header;
  };
  const Case cases[] = {
      {"gpf",
       Concat({ToBytes(kGpf), {0, 0, 0, 0, 0x84, 0x50, 0x85, 0x00}, Bytes(8, 0)}),
       {kGpf, 0x84, 0x50, {0x85, 0x00}}},
      {"gpf, reserved bytes set",
       Concat({ToBytes(kGpf), {9, 9, 9, 9, 0x84, 0x50, 0x85, 0x00}, Bytes(8, 0xEE)}),
       {kGpf, 0x84, 0x50, {0x85, 0x00}}},
      {"gpf2",
       Concat({ToBytes(kGpf2), {0, 0, 0, 0, 0x84, 0, 0x50, 0, 0x85, 0x00}, Bytes(6, 0)}),
       {kGpf2, 0x84, 0x50, {0x85, 0x00}}},
      {"gpf2, bytes 21 and 23 and the reserved bytes set",
       Concat({ToBytes(kGpf2), {1, 2, 3, 4, 0x84, 0x77, 0x50, 0x66, 0x85, 0x00}, Bytes(6, 0xEE)}),
       {kGpf2, 0x84, 0x50, {0x85, 0x00}}},
      {"lower-case magic reads as gpf2",
       Concat({ToBytes("graphicpatchfile"),
               {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66},
               Bytes(6, 0)}),
       {"graphicpatchfile", 0x11, 0x33, {0x55, 0x66}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The parser takes a bare pointer and can't check the length, so a case of the wrong size must
    // stop the test before the call.
    ASSERT_EQ(c.bytes.size(), kGpfHeaderSize);
    EXPECT_EQ(ParseGpfHeader(c.bytes.data()), c.header);
  }
}

TEST(GpfHeaderTest, RoundTripsForBothKinds) {
  for (const std::string& magic : {kGpf, kGpf2}) {
    for (const GpfHeader& fields :
         {GpfHeader{"", 0, 0, {0, 0}}, GpfHeader{"", 0x84, 0x50, {0x85, 0}},
          GpfHeader{"", 255, 255, {0xFF, 0xFF}}, GpfHeader{"", 1, 200, {0x88, 0x01}}}) {
      GpfHeader header = fields;
      header.gpfType = magic;
      EXPECT_EQ(ParseGpfHeader(EncodeGpfHeader(header).data()), header)
          << magic << ' ' << int(header.sX);
    }
  }
}

// A magic of another length is padded or cut to 16 bytes; the layout follows the bytes written,
// so the header reads back with the same fields.
TEST(GpfHeaderTest, MagicOfAnotherLengthKeepsItsFieldsReadable) {
  // The 17 characters of the first are cut back to the GPF magic; "Short" is padded, matches
  // neither magic and so gets the GPF2 layout.
  for (const std::string& magic : {kGpf + "X", std::string("Short")}) {
    const GpfHeader header{magic, 0x12, 0x34, {0x85, 0x00}};
    const Bytes bytes = Encoded(header);
    const GpfHeader back = ParseGpfHeader(bytes.data());
    // Compared with the 16 bytes written, not with the magic passed in, which has another length.
    EXPECT_EQ(back.gpfType, Text(Bytes(bytes.begin(), bytes.begin() + 16)));
    EXPECT_EQ(back.sX, 0x12) << magic;
    EXPECT_EQ(back.sY, 0x34) << magic;
    EXPECT_EQ(back.pType, header.pType) << magic;
  }
}

// 846 lies between 832 and 848, so it grows by 2; an exact multiple such as 16 gains nothing.
TEST(GpfHeaderTest, DataAreaIsThePictureFilledWithZerosTo16) {
  struct Case {
    std::size_t picture, area;
  };
  const Case cases[] = {{0, 0}, {1, 16}, {15, 16}, {16, 16}, {17, 32}, {846, 848}, {2401, 2416}};
  for (const Case& c : cases) EXPECT_EQ(DataAreaLength(c.picture), c.area) << c.picture;
}

}  // namespace
}  // namespace kestrel

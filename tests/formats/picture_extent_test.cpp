/*
 * Checks how far a picture's data reaches in a fullflash, given its table entry, the place of that
 * entry in the table and the offsets of the other pictures. MeasurePicture keeps the length the
 * table implies while that is plausible; otherwise it measures the picture's own data, stopping at
 * the next picture address or the end of the file. MostPictureData gives the upper bound for a
 * type and size, and Flash stands in for the file.
 */
#include "formats/picture_extent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestrel {
namespace {

// Plain rows are rounded up to whole bytes: 9 one-bit pixels take 2 bytes, so 2 rows take 4. The
// worst packing spends a packet byte on each pixel, so 4 x 4 at 16 bits gives 16 * 3 = 48. Unknown
// type 0x33 is bounded like 32-bit packets, 5 bytes a pixel.
TEST(MostPictureData, ExactForPlainTypesOnePacketAPixelForPackets) {
  struct Case {
    std::uint8_t type;
    std::uint8_t sX;
    std::uint8_t sY;
    std::uint64_t most;
  };
  const Case cases[] = {
      {0x01, 9, 2, 4}, {0x05, 3, 3, 9},     {0x08, 255, 255, 130050},
      {0x0A, 2, 1, 8}, {0x85, 10, 10, 200}, {0x88, 4, 4, 48},
      {0x8A, 1, 1, 5}, {0x33, 2, 2, 20},    {0x88, 0, 7, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MostPictureData(c.type, c.sX, c.sY), c.most) << int{c.type};
  }
}

// A small fullflash: a picture's packets at the offsets a case puts them.
struct Flash {
  Bytes bytes;
  // The reader holds a pointer to this Flash, which must outlive it. A read across the end comes
  // back short and one starting past it comes back empty.
  FlashReader Reader() const {
    return [this](std::uint64_t offset, std::size_t length) {
      if (offset >= bytes.size()) return Bytes{};
      const auto end =
          static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), offset + length));
      return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + end);
    };
  }
};

// The arguments start with the type, while PitEntry starts with the size.
PitEntry At(std::uint8_t type, std::uint8_t sX, std::uint8_t sY, std::uint32_t offset) {
  return {sX, sY, {type, 0}, AddressBytes(offset, 0xA0)};
}

TEST(MeasurePicture, TableOrderKeepsTheTablesLengthElsewhereTheOwnData) {
  // 8-bit packets at 100: a literal of 2 pixels and a run of 2, 5 bytes for 2 x 2 pixels.
  Flash flash{Bytes(400, 0x11)};
  const Bytes packets = {0xFE, 1, 2, 0x02, 3};
  std::copy(packets.begin(), packets.end(), flash.bytes.begin() + 100);
  // The same packets at 396, their last byte cut off by the end of the file.
  std::copy(packets.begin(), packets.begin() + 4, flash.bytes.begin() + 396);

  struct Case {
    const char* what;
    PitEntry entry;
    // Holds the next entry's offset, or for the last entry none, but a lastplen and the end of the
    // PB.
    TablePlace place;
    std::vector<std::uint64_t> others;  // the other picture offsets of the fullflash
    PictureExtent expected;
  };
  const PitEntry packed = At(0x85, 2, 2, 100);
  // The packets at 100 take 5 bytes, and 2 x 2 pixels can take 8 at most. A gap of 20 still passes
  // as padding, one of 200 doesn't. For the last entry, lastplen 7 holds with the PB ending at 108
  // but not at 200. An unknown type has no length of its own to fall short of, so it stays whole
  // even when the address at 107 stops it before its bound of 10.
  const Case cases[] = {
      {"next entry is the next address above",
       packed,
       {106, {}, 0},
       {106, 300},
       {100, 6, 6, true, true}},
      {"in order, padded behind its data", packed, {120, {}, 0}, {120}, {100, 20, 20, true, true}},
      {"a gap larger than the picture can hold: own data",
       packed,
       {300, {}, 0},
       {300},
       {100, 5, 5, false, true}},
      {"an entry of no pixels keeps the table's length",
       At(0x85, 0, 2, 100),
       {300, {}, 0},
       {300},
       {100, 200, 200, true, true}},
      {"next entry lower: own data", packed, {40, {}, 0}, {40, 300}, {100, 5, 5, false, true}},
      {"a moved picture lies between", packed, {300, {}, 0}, {300, 160}, {100, 5, 5, false, true}},
      {"own data runs into the next address above",
       packed,
       {50, {}, 0},
       {50, 103},
       {100, 3, 3, false, false}},
      {"two entries at one address, the first",
       packed,
       {100, {}, 0},
       {100, 300},
       {100, 5, 5, false, true}},
      {"two entries at one address, the second",
       packed,
       {300, {}, 0},
       {100, 300},
       {100, 5, 5, false, true}},
      {"own data runs past the end of the file",
       At(0x85, 2, 2, 396),
       {50, {}, 0},
       {50},
       {396, 4, 4, false, false}},
      {"address past the end of the file",
       At(0x85, 2, 2, 500),
       {50, {}, 0},
       {50},
       {500, 0, 0, false, false}},
      {"last entry where the PB ends: lastplen",
       packed,
       {{}, 7, 108},
       {40},
       {100, 7, 7, true, true}},
      {"last entry moved: own data", packed, {{}, 7, 200}, {40}, {100, 5, 5, false, true}},
      {"last entry with a picture inside its lastplen",
       packed,
       {{}, 7, 108},
       {104},
       {100, 4, 4, false, false}},
      {"plain 16 bit, moved: sX * sY pixels",
       At(0x08, 3, 2, 100),
       {40, {}, 0},
       {40},
       {100, 12, 12, false, true}},
      {"plain, moved, cut by the next address",
       At(0x08, 3, 2, 100),
       {40, {}, 0},
       {40, 110},
       {100, 10, 10, false, false}},
      {"unknown type, moved: as far as it may reach",
       At(0x33, 2, 1, 100),
       {40, {}, 0},
       {40, 107},
       {100, 7, 7, false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint64_t> offsets = c.others;
    // The entry's own offset joins the list too, unsorted and sometimes as a duplicate, so an
    // equal address must not count as the next one above.
    offsets.push_back(FullflashOffset(c.entry.pAdr));
    const PictureAddresses addresses(offsets, flash.bytes.size());
    const PictureExtent got = MeasurePicture(c.entry, c.place, addresses, flash.Reader());
    EXPECT_EQ(got.offset, c.expected.offset);
    EXPECT_EQ(got.length, c.expected.length);
    EXPECT_EQ(got.slot, c.expected.slot);
    EXPECT_EQ(got.inOrder, c.expected.inOrder);
    EXPECT_EQ(got.whole, c.expected.whole);
  }
}

TEST(MeasurePicture, PacketsOfAMovedPictureAreReadInGrowingPiecesOnly) {
  // A 255 x 255 picture of 8-bit runs: 512 of 127 pixels and one of 1, 1026 bytes.
  Flash flash{Bytes(1 << 20, 0)};
  // 512 runs of 127 make 65024 pixels, and the run of 1 after the loop completes 255 * 255 =
  // 65025.
  for (std::size_t at = 0; at < 1024; at += 2) flash.bytes[at] = 0x7F, flash.bytes[at + 1] = 9;
  flash.bytes[1024] = 0x01;
  flash.bytes[1025] = 9;
  std::size_t read = 0;
  const FlashReader base = flash.Reader();
  const FlashReader counting = [&](std::uint64_t offset, std::size_t length) {
    // Counts the bytes asked for, not those returned, so reading a stretch again adds to the sum.
    read += length;
    return base(offset, length);
  };
  const PictureAddresses addresses({0, 900000}, flash.bytes.size());
  const PictureExtent got =
      MeasurePicture(At(0x85, 255, 255, 0), {900000 - 1, {}, 0}, addresses, counting);
  EXPECT_EQ(got.length, 1026u);
  EXPECT_TRUE(got.whole);
  // Reading up to the bound at once would ask for 65025 * 2 = 130050 bytes.
  EXPECT_LE(read, 4096u);
}

}  // namespace
}  // namespace kestrel

/*
 * Tests how patch text is split into classified lines, and how the resulting writes change an
 * image. A data line yields an address with the current base applied, optional old bytes, and new
 * bytes. The base and an open block comment carry over from line to line, so the cases feed whole
 * texts to the reader. The final test runs the applier over a small image and checks both the
 * bytes and the counters.
 */
#include "formats/vkp_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture_fixture.h"
#include "vkp_applier.h"

namespace kestrel {
namespace {

using testing::ApplyPatchText;
using testing::Hex;
using testing::PatchApplied;
using testing::ReadPatchLines;

// One letter per line kind: E empty, P pragma, B base, D data, O other.
std::string Kinds(const std::vector<VkpLine>& lines) {
  std::string kinds;
  // The kind's numeric value indexes the letters, so their order must match the order of the
  // VkpLineKind values.
  for (const VkpLine& line : lines) kinds += "EPBDO"[static_cast<int>(line.kind)];
  return kinds;
}

// An expected write, with bytes as hex text; an empty oldHex means the line gave new bytes alone.
struct Write {
  std::uint32_t address;
  const char* oldHex;
  const char* newHex;
};

TEST(VkpTextTest, ReadsLines) {
  struct Case {
    const char* what;
    std::string text;
    std::string kinds;
    std::vector<Write> writes;
  };
  // A new base replaces the last one instead of adding to it: after -A0000000, the line -10 turns
  // address 5 into 5 - 0x10 = 0xFFFFFFF5. A 0x word always fills four bytes, low byte first, so
  // 0000,0x0 makes six bytes. One malformed word turns the whole line into kind O, with no write.
  const Case cases[] = {
      {"old and new bytes", "01B03638: 2400 2401", "D", {{0x01B03638, "24 00", "24 01"}}},
      {"new bytes alone, 7 digits",
       "0FD02E0: 84838500DFE0D9A0",
       "D",
       {{0x0FD02E0, "", "84 83 85 00 DF E0 D9 A0"}}},
      {"0x, no blank after the colon, tabs, blanks around",
       "  0x1a:\tab\t\tCd  \n0X2:EF",
       "DD",
       {{0x1A, "AB", "CD"}, {2, "", "EF"}}},
      {"a UTF-8 byte order mark before the first line (a patch saved by a text editor)",
       "\xEF\xBB\xBF"
       "10: 01\n11: 02",
       "DD",
       {{0x10, "", "01"}, {0x11, "", "02"}}},
      {"one to eight address digits",
       "0: 01\nFFFFFFFF: 02",
       "DD",
       {{0, "", "01"}, {0xFFFFFFFF, "", "02"}}},
      {"a base is added, a new one replaces it, +0 ends it",
       "+A0000000\n100: 01\n+0x1000\n10: 02\n+0\n10: 03",
       "BDBDBD",
       {{0xA0000100, "", "01"}, {0x1010, "", "02"}, {0x10, "", "03"}}},
      {"a base is subtracted, modulo 2^32",
       "-A0000000\nA0F82B6C: 01\n-10\n5: 02",
       "BDBD",
       {{0x0F82B6C, "", "01"}, {0xFFFFFFF5, "", "02"}}},
      {"comments to the line's end",
       "; 10: 01\n// 10: 02\n10: 03 ; 04\n11: 05 // 06\n12: 07;",
       "EEDDD",
       {{0x10, "", "03"}, {0x11, "", "05"}, {0x12, "", "07"}}},
      {"a block comment across lines",
       "/* 10: 01\n11: 02\n*/ 12: 03\n13: /* old */ 04 05\n/**/14: 06",
       "EEDDD",
       {{0x12, "", "03"}, {0x13, "04", "05"}, {0x14, "", "06"}}},
      {"comment marks inside a comment",
       "; /* \n10: 01\n/* ; */ 11: 02 // */",
       "EDD",
       {{0x10, "", "01"}, {0x11, "", "02"}}},
      {"words joined by commas, a 0x word as a little-endian number",
       "0FD1F20: 1C068800,0xA1210970\n10: 0000,0x0 0102,0x1\n11: 0xab,CD",
       "DDD",
       {{0x0FD1F20, "", "1C 06 88 00 70 09 21 A1"},
        {0x10, "00 00 00 00 00 00", "01 02 01 00 00 00"},
        {0x11, "", "AB 00 00 00 CD"}}},
      {"pragma lines",
       "#pragma enable old_equal_ff\n#pragma\n#pragmatic\n#define 10: 01",
       "PPOO",
       {}},
      {"lines of other forms",
       "10 01\n123456789: 01\n10: 012\n10: 01 02 03\n10: GG\n10:\n10 : 01\nZZ: 01\n+G\n+\n0x: 01\n"
       "10: 01,\n10: ,01\n10: 01,,02\n10: 0x\n10: 0x123456789\n10: 01,0xG",
       "OOOOOOOOOOOOOOOOO",
       {}},
      {"CR LF, CR and LF line ends; an empty line",
       "10: 01\r\n11: 02\r12: 03\n\n13: 04",
       "DDDED",
       {{0x10, "", "01"}, {0x11, "", "02"}, {0x12, "", "03"}, {0x13, "", "04"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto lines = ReadPatchLines(c.text);
    EXPECT_EQ(Kinds(lines), c.kinds);
    std::vector<VkpWrite> writes;
    for (const VkpLine& line : lines) {
      if (line.kind == VkpLineKind::kData) writes.push_back(line.write);
    }
    // Equal counts are required before the loop indexes both lists with the same i.
    ASSERT_EQ(writes.size(), c.writes.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
      EXPECT_EQ(writes[i].address, c.writes[i].address) << i;
      EXPECT_EQ(writes[i].oldBytes, Hex(c.writes[i].oldHex)) << i;
      EXPECT_EQ(writes[i].newBytes, Hex(c.writes[i].newHex)) << i;
    }
  }
}

TEST(VkpTextTest, LinesKeepTheirTextAndSplitLikeTextLines) {
  // CR LF counts as one line end, but CR followed by CR LF as two, which makes the first empty
  // line; the last LF ends the second. Nothing follows that LF, so there is no fifth line, and
  // TextLines must run out at the same point.
  const std::string text = "; Picture 1\r\n10: 01 ; x\r\r\n\n";
  const auto lines = ReadPatchLines(text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "; Picture 1");
  EXPECT_EQ(lines[1].text, "10: 01 ; x");
  EXPECT_EQ(lines[2].text, "");
  EXPECT_EQ(lines[3].text, "");
  TextLines split(text);
  for (const VkpLine& line : lines) EXPECT_EQ(split.Next(), line.text);
  EXPECT_FALSE(split.Next());
}

// The applier that the write-back tests check their patches with.
TEST(VkpTextTest, AppliesTopToBottom) {
  // A mismatch is counted but the write still happens: address 2 holds 22, not FF, yet becomes A2.
  // The third line's old bytes A1 A2 therefore match, leaving the count at 1. The last line writes
  // C6 and C7 at addresses 6 and 7, while C8 and C9 fall outside the eight bytes.
  Bytes image = Hex("00 11 22 33 44 55 66 77");
  const PatchApplied applied = ApplyPatchText(
      "1: 11 A1\n"         // old bytes as in the image
      "2: FF A2\n"         // one old byte that differs
      "1: A1A2 B1B2\n"     // a later line wins, its old bytes are the image before it
      "6: 6677 C6C7C8C9",  // two of four bytes past the end
      image);
  EXPECT_EQ(image, Hex("00 B1 B2 33 44 55 C6 C7"));
  EXPECT_EQ(applied.outside, 2u);
  EXPECT_EQ(applied.mismatched, 1u);
}

}  // namespace
}  // namespace kestrel

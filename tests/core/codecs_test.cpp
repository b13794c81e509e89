/*
 * Table-driven checks of hexadecimal conversions, both parsing and formatting. Each test walks a
 * local table and compares with EXPECT_EQ, so a failing row prints its input and the later rows
 * still run. The tests share no state, so their order does not matter.
 */
#include "core/codecs.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// Parsing ends at the first character that is neither a digit nor skipped: "1G" gives 1, but "1 2"
// reads on to 0x12 = 18.
TEST(ValHexTest, WorkedExamples) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"0F80024", 16252964},
      {"1b07068", 28340328},
      {"FF", 255},
      {"", 0},
      {"1G", 1},
      {"G1", 0},
      {" 5", 5},
      {"1 2", 18},
      {"\t\nA", 10},
      {"fFfFfFf", 268435455},
      {"0000000", 0},
      {"FFFFFFFF", 4294967295.0},  // longer than any caller passes: still exact
      {"1\r2", 1},                 // only blanks, tabs and line feeds are dropped
  };
  for (const Case& c : cases) EXPECT_EQ(valHEX(c.text), c.value) << '"' << c.text << '"';
}

// Three digits is a minimum width, not a limit: 10 is padded to "00A", while 4096 keeps all four
// digits.
TEST(PictureFileStemTest, WorkedExamples) {
  struct Case {
    std::uint32_t n;
    const char* stem;
  };
  const Case cases[] = {{0, "000"},   {10, "00A"},   {15, "00F"},   {16, "010"},   {255, "0FF"},
                        {256, "100"}, {1755, "6DB"}, {4095, "FFF"}, {4096, "1000"}};
  for (const Case& c : cases) EXPECT_EQ(PictureFileStem(c.n), c.stem) << c.n;
}

TEST(HexTextTest, UpperCaseWithoutLeadingZeros) {
  struct Case {
    std::uint64_t value;
    const char* text;
  };
  const Case cases[] = {{0, "0"},
                        {15, "F"},
                        {0xAB, "AB"},
                        {0x1B07068, "1B07068"},
                        {0xFFFFFFFFFFFFFFFFu, "FFFFFFFFFFFFFFFF"}};
  for (const Case& c : cases) EXPECT_EQ(HexText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace kestrel

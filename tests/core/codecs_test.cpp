#include "core/codecs.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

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

TEST(RevAdr2HexAdrTest, WorkedExamples) {
  struct Case {
    std::array<std::uint8_t, 4> bytes;
    const char* text;
  };
  const Case cases[] = {
      {{0x6C, 0x2B, 0xF8, 0xA0}, "A0F82B6C"},
      {{0x05, 0x0A, 0x00, 0xA1}, "A1000A05"},
      {{0x00, 0x00, 0x00, 0x00}, "00000000"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "FFFFFFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(RevAdr2HEXAdr(c.bytes), c.text);
}

TEST(HexAdr2RevAdrTest, WorkedExamples) {
  struct Case {
    const char* text;
    Bytes bytes;
  };
  const Case cases[] = {
      {"F82B6C", {0x6C, 0x2B, 0xF8}},
      {"1B07068", {0x68, 0x70, 0xB0, 0x01}},
      {"7", {0x07}},
      {"", {}},
      {"f82b6c", {0x6C, 0x2B, 0xF8}},
      {"0036", {0x36, 0x00}},
      {"036", {0x36, 0x00}},
      {"46", {0x46}},
  };
  for (const Case& c : cases) EXPECT_EQ(HEXAdr2RevAdr(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(HexAdr2RevAdrTest, UndoesRevAdr2HexAdr) {
  for (std::uint32_t seed = 0; seed < 2000; ++seed) {
    const std::uint32_t value = seed * 2654435761u;
    const std::array<std::uint8_t, 4> bytes = {
        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
        static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    EXPECT_EQ(HEXAdr2RevAdr(RevAdr2HEXAdr(bytes)), Bytes(bytes.begin(), bytes.end()));
  }
}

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

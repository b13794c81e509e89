/*
 * Checks that picture table entries convert between bytes and fields in two layouts, 8 and 12
 * bytes long, with the magic string choosing between them. Parsing, encoding and entry size are
 * compared with literal bytes, then parsing and encoding with each other in a round trip. The last
 * two tests apply model profiles to fresh settings and check where entries and whole tables lie.
 */
#include "formats/pit_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bytes.h"
#include "core/codecs.h"
#include "core/model_profile.h"
#include "core/model_selection.h"
#include "core/work_settings.h"
#include "scripted_seam.h"

namespace kestrel {
namespace {

const std::string kGpf(kGpfMagic);
const std::string kGpf2(kGpf2Magic);

TEST(PitEntryTest, ParseReadsTheLayoutOfTheMagic) {
  struct Case {
    const char* name;
    std::string magic;
    Bytes bytes;
    PitEntry entry;
    std::uint32_t offset;
  };
  // The 12-byte form holds its fields at bytes 0, 2, 4-5 and 8-11; the other four are reserved and
  // must not affect the result. Address bytes are little-endian: 6C 2B F8 B0 reads as 0xB0F82B6C,
  // whose low 28 bits are 0x0F82B6C.
  const Case cases[] = {
      {"8-byte",
       kGpf,
       {0x84, 0x50, 0x85, 0x00, 0x6C, 0x2B, 0xF8, 0xA0},
       {0x84, 0x50, {0x85, 0x00}, {0x6C, 0x2B, 0xF8, 0xA0}},
       0x0F82B6C},
      {"12-byte",
       kGpf2,
       {0x84, 0x00, 0x50, 0x00, 0x85, 0x00, 0x00, 0x00, 0x68, 0x70, 0xB0, 0xA1},
       {0x84, 0x50, {0x85, 0x00}, {0x68, 0x70, 0xB0, 0xA1}},
       0x1B07068},
      {"12-byte, reserved bytes set",
       kGpf2,
       {0x84, 0xEE, 0x50, 0xEE, 0x85, 0x00, 0xEE, 0xEE, 0x68, 0x70, 0xB0, 0xA1},
       {0x84, 0x50, {0x85, 0x00}, {0x68, 0x70, 0xB0, 0xA1}},
       0x1B07068},
      {"top byte B0: low 28 bits",
       kGpf,
       {0x84, 0x50, 0x85, 0x00, 0x6C, 0x2B, 0xF8, 0xB0},
       {0x84, 0x50, {0x85, 0x00}, {0x6C, 0x2B, 0xF8, 0xB0}},
       0x0F82B6C},
      {"lower-case magic: 12-byte",
       "graphicpatchfile",
       {1, 0, 2, 0, 3, 4, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
       {1, 2, {3, 4}, {0xFF, 0xFF, 0xFF, 0xFF}},
       0x0FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A wrong size ends the test here, before ParsePitEntry can read past the end of the case's
    // bytes.
    ASSERT_EQ(c.bytes.size(), PitEntrySize(c.magic));
    const PitEntry entry = ParsePitEntry(c.bytes.data(), c.magic);
    EXPECT_EQ(entry, c.entry);
    EXPECT_EQ(FullflashOffset(entry.pAdr), c.offset);
  }
}

TEST(PitEntryTest, EncodeWritesTheLayoutOfTheMagic) {
  const PitEntry entry{0x84, 0x50, {0x85, 0x00}, {0x68, 0x70, 0xB0, 0xA1}};
  struct Case {
    std::string magic;
    Bytes bytes;
  };
  const Case cases[] = {
      {kGpf2, {0x84, 0x00, 0x50, 0x00, 0x85, 0x00, 0x00, 0x00, 0x68, 0x70, 0xB0, 0xA1}},
      {kGpf, {0x84, 0x50, 0x85, 0x00, 0x68, 0x70, 0xB0, 0xA1}},
      {"GraphicPatchFil_",
       {0x84, 0x00, 0x50, 0x00, 0x85, 0x00, 0x00, 0x00, 0x68, 0x70, 0xB0, 0xA1}},
  };
  for (const Case& c : cases) {
    // The EE filler shows whether reserved bytes are written as zero or merely skipped. For the
    // 8-byte layout the resize below drops the four unused bytes before comparing.
    Bytes out(12, 0xEE);
    ASSERT_EQ(EncodePitEntry(entry, c.magic, out.data()), c.bytes.size()) << c.magic;
    out.resize(c.bytes.size());
    EXPECT_EQ(out, c.bytes) << c.magic;
    EXPECT_EQ(PitEntrySize(c.magic), c.bytes.size()) << c.magic;
  }
}

TEST(PitEntryTest, RoundTripsForBothKinds) {
  const PitEntry entries[] = {
      {0, 0, {0, 0}, {0, 0, 0, 0}},
      {0x84, 0x50, {0x85, 0x00}, {0x6C, 0x2B, 0xF8, 0xA0}},
      {255, 255, {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}},
      {1, 2, {0x88, 0x01}, {0x10, 0x00, 0x00, 0xA1}},
  };
  for (const std::string& magic : {kGpf, kGpf2}) {
    // Entries in a row, as a PIT holds them.
    const std::size_t size = PitEntrySize(magic);
    Bytes pit(size * std::size(entries));
    // Every entry is encoded before the first is parsed, so a write that damaged an earlier
    // neighbour would show.
    for (std::size_t i = 0; i < std::size(entries); ++i) {
      EXPECT_EQ(EncodePitEntry(entries[i], magic, pit.data() + i * size), size) << magic;
    }
    for (std::size_t i = 0; i < std::size(entries); ++i) {
      EXPECT_EQ(ParsePitEntry(pit.data() + i * size, magic), entries[i]) << magic << ' ' << i;
    }
  }
}

TEST(PitEntryTest, AddressBytesAreTheLowThreeBytesAndTheTopByte) {
  struct Case {
    std::uint32_t a;
    std::uint8_t top;
    std::array<std::uint8_t, 4> bytes;
  };
  // The offset comes back only when the low four bits of top equal bits 24-27 of a: 0x1000010
  // needs A1, since its low three bytes, 10 00 00, lose the leading 1.
  const Case cases[] = {
      {0x0F82B6C, 0xA0, {0x6C, 0x2B, 0xF8, 0xA0}},
      {0x0F82BC7, 0xA0, {0xC7, 0x2B, 0xF8, 0xA0}},
      {0x1000010, 0xA1, {0x10, 0x00, 0x00, 0xA1}},
      {0x1B07068, 0xA1, {0x68, 0x70, 0xB0, 0xA1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddressBytes(c.a, c.top), c.bytes) << std::hex << c.a;
    EXPECT_EQ(FullflashOffset(c.bytes), c.a) << std::hex << c.a;
  }
}

// The model must have a row in ModelTable(), because the lookup result is dereferenced directly.
WorkSettings SettingsOf(const char* model) {
  WorkSettings settings;
  testing::ScriptedSeam seam;
  ApplyProfile(ModelTable()[*FindModelRow(model)], settings, seam);
  return settings;
}

TEST(PitEntryTest, EntryOffsetsFollowTheModelsLayout) {
  struct Case {
    const char* model;
    std::uint32_t n;
    std::uint64_t offset;
  };
  // Entries step by 12 bytes for E71 and by 8 for C75: E71's entry 1700 lies 20400 (0x4FB0) past
  // 0x1B01958, at 0x1B06908.
  const Case cases[] = {
      {"E71", 0, 0x1B01958}, {"E71", 1, 0x1B01964}, {"E71", 1700, 0x1B06908},
      {"C75", 0, 0x0F80024}, {"C75", 1, 0x0F8002C}, {"C75", 1365, 0x0F82ACC},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsOf(c.model).layout.EntryOffset(c.n), c.offset) << c.model << ' ' << c.n;
  }
}

// Every model's PIT of picnum + 1 entries ends before its picture block, which ends after it
// starts.
TEST(PitEntryTest, EveryModelsPitEndsBeforeItsPictureBlock) {
  for (const ModelProfile& row : ModelTable()) {
    const WorkSettings settings = SettingsOf(std::string(row.name).c_str());
    const PictureLayout& layout = settings.layout;
    // Numbers run from 0 to picnum, so entry picnum + 1 would start just past the table. This end
    // is exclusive and may equal startPB.
    const auto pitEnd = layout.EntryOffset(static_cast<std::uint32_t>(layout.picnum + 1));
    EXPECT_LE(pitEnd, layout.startPB) << row.name;
    EXPECT_LT(layout.startPB, layout.endPB) << row.name;
  }
}

}  // namespace
}  // namespace kestrel

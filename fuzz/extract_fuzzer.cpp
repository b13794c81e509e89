// A small fullflash of any bytes, with a PIT and a PB where a tiny layout puts them, through
// extracting the pictures and saving the PIT and PB.
//
// Input: one byte of layout (picnum in bits 0-2, the GPF2 kind in bit 3), lastplen and the
// PB's length as two 16-bit numbers, then the fullflash itself, whose PIT starts at offset 0
// (or near it, as in another firmware version) and whose PB follows right behind the PIT.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "flash/flash_commands.h"
#include "flash/picture_table.h"
#include "flash_layout.h"
#include "formats/gpf_header.h"
#include "formats/pit_entry.h"
#include "fuzz_support.h"

using namespace kestrel;
using kestrel::fuzz::Expect;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFolder scratch;
  scratch.Reset({"картинки", "таблицы"});

  fuzz::InputReader in(data, size);
  const std::uint8_t mode = in.Byte();
  const int picnum = mode & 7;
  const bool gpf2 = (mode & 8) != 0;
  const int lastplen = static_cast<int>(in.Uint16() % 4096);
  const std::uint32_t pbLength = in.Uint16();
  const Bytes flash = in.Rest();
  const std::size_t entrySize = gpf2 ? 12 : 8;
  const auto startPB = static_cast<std::uint32_t>((picnum + 1) * entrySize);

  const fs::path flashPath = scratch / "фулл флеш.bin";
  fuzz::WriteBytes(flashPath, flash.data(), flash.size());
  fuzz::FuzzSeam seam;
  AppContext ctx(seam);
  fuzz::TinyLayout(ctx.settings, 0, startPB, startPB + pbLength, picnum, gpf2, lastplen);
  ctx.settings.ffName = flashPath;

  // The layout the commands work in: the tiny model's, or a table found near its startPIT.
  PictureLayout layout = ctx.settings.layout;
  try {
    InputFile file(flashPath);
    const TableVerdict verdict = JudgePictureTable(file, layout);
    const PictureTableSearch& search = verdict.search;
    Expect(search.longest.length >= search.own.length, "the longest run is at least the own");
    if (verdict.kind == TableVerdict::Kind::kFound) {
      const std::uint64_t last = search.longest.start + (search.longest.length - 1) * entrySize;
      Expect(last + entrySize <= flash.size(), "a found run lies inside the file");
      Expect(PlausiblePitEntry(
                 ParsePitEntry(flash.data() + search.longest.start, MagicForKind(layout.kind)),
                 flash.size()) &&
                 PlausiblePitEntry(ParsePitEntry(flash.data() + last, MagicForKind(layout.kind)),
                                   flash.size()),
             "a found run begins and ends with a plausible entry");
    }
    layout = verdict.layout;
  } catch (const KestrelError&) {
    // An empty input leaves no file to read; both commands refuse it as well.
  }
  const std::size_t pitStart = layout.startPIT;

  seam.saveAnswer = scratch / "картинки/xxx.gpf";
  if (ExtractPictures(ctx) == Outcome::kDone) {
    // One picture file for each entry, its header made from the entry, its data area whole
    // blocks of 16 bytes.
    const std::string_view magic = MagicForKind(ctx.settings.gpf);
    for (int n = 0; n <= layout.picnum; ++n) {
      const Bytes file =
          ReadWholeFile(scratch / ("картинки/" + PictureFileStem(static_cast<std::uint32_t>(n)) +
                                   ctx.settings.gpf));
      Expect(file.size() >= kGpfHeaderSize && file.size() % 16 == 0, "picture file length");
      const GpfHeader header = ParseGpfHeader(file.data());
      const PitEntry entry = ParsePitEntry(flash.data() + pitStart + n * entrySize, magic);
      Expect(header.gpfType == magic && header.sX == entry.sX && header.sY == entry.sY &&
                 header.pType == entry.pType,
             "picture header from its entry");
    }
  }

  seam.saveAnswer = scratch / "таблицы/xxx.bin";
  if (SavePitAndPb(ctx) == Outcome::kDone) {
    const Bytes pit = ReadWholeFile(scratch / "таблицы/PIT_FZ.bin");
    Expect(pit.size() == (layout.picnum + 1) * entrySize &&
               std::equal(pit.begin(), pit.end(), flash.begin() + pitStart),
           "the PIT file is the fullflash's PIT");
    const Bytes pb = ReadWholeFile(scratch / "таблицы/PB_FZ.bin");
    Expect(pb.size() % 16 == 0, "PB file length");
  }
  Expect(ReadWholeFile(flashPath) == flash, "the fullflash is unchanged");
  return 0;
}

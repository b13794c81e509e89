// Building a PIT and PB from a folder of picture files of any bytes, with a tiny layout.
//
// Input: one byte of layout (picnum in bits 0-2, the GPF2 kind in bit 3, a startPIT that begins
// with "1" in bit 4), the low byte of startPB (which lies just below 0x1000000, so that the
// addresses' top byte switches), the PB's length as a 16-bit number, then picture files one
// after another, each a 16-bit length and its bytes. Pictures the input does not reach are
// missing from the folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/codecs.h"
#include "core/file_io.h"
#include "flash/flash_commands.h"
#include "flash_layout.h"
#include "formats/gpf_header.h"
#include "fuzz_support.h"

using namespace kestrel;
using kestrel::fuzz::Expect;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScratchFolder scratch;
  scratch.Reset({"картинки", "вывод"});

  fuzz::InputReader in(data, size);
  const std::uint8_t mode = in.Byte();
  const int picnum = mode & 7;
  const bool gpf2 = (mode & 8) != 0;
  const std::uint32_t startPIT = (mode & 16) ? 0x1000000 : 0x0F00000;
  const std::uint32_t startPB = 0x0FFFF00 + in.Byte();
  const std::uint32_t endPB = startPB + in.Uint16();

  const std::string kind = gpf2 ? ".gpf2" : ".gpf";
  std::vector<std::pair<fs::path, Bytes>> pictures;
  std::uint64_t dataBytes = 0;
  for (int n = 0; n <= picnum && !in.empty(); ++n) {
    const Bytes file = in.Take(in.Uint16() % 2048);
    const fs::path path =
        scratch / ("картинки/" + PictureFileStem(static_cast<std::uint32_t>(n)) + kind);
    fuzz::WriteBytes(path, file.data(), file.size());
    if (file.size() > kGpfHeaderSize) dataBytes += file.size() - kGpfHeaderSize;
    pictures.emplace_back(path, file);
  }

  fuzz::FuzzSeam seam;
  seam.folderAnswer = scratch / "картинки";
  seam.saveAnswer = scratch / "вывод/xxx.bin";
  seam.modelDialog = [&](AppContext& ctx) {
    fuzz::TinyLayout(ctx.settings, startPIT, startPB, endPB, picnum, gpf2, 0);
  };
  AppContext ctx(seam);
  const Outcome outcome = BuildPitAndPb(ctx);

  if (outcome == Outcome::kDone) {
    Expect(static_cast<int>(pictures.size()) == picnum + 1, "built without every picture");
    const Bytes pit = ReadWholeFile(scratch / ("вывод/0" + fuzz::Hex7(startPIT) + ".bin"));
    const Bytes pb = ReadWholeFile(scratch / ("вывод/0" + fuzz::Hex7(startPB) + ".bin"));
    Expect(pit.size() >= 8 * pictures.size() && pit.size() <= 12 * pictures.size(), "PIT length");
    Expect(pb.size() <= dataBytes && startPB + pb.size() <= endPB, "PB length");
  }
  for (const auto& [path, bytes] : pictures) {
    Expect(ReadWholeFile(path) == bytes, "a picture file is unchanged");
  }
  return 0;
}

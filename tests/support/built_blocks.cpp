/*
 * Takes two built blocks, PIT and PB, from a folder into memory and cuts single pictures out of
 * them as GPF files. The constructor reads both blocks whole, and later calls work on those copies
 * alone. The builder supplies addresses, entry size and magic and is held by reference, so it must
 * outlive the object.
 */
#include "built_blocks.h"

#include "core/codecs.h"
#include "core/file_io.h"
#include "formats/gpf_header.h"
#include "formats/pit_entry.h"

namespace kestrel::testing {

BuiltBlocks::BuiltBlocks(const std::filesystem::path& folder, const FullflashBuilder& ff)
    : ff_(ff),
      pit_(ReadWholeFile(folder / ("0" + HexText(ff.startPIT(), 7) + ".bin"))),
      pb_(ReadWholeFile(folder / ("0" + HexText(ff.startPB(), 7) + ".bin"))) {}

PitEntry BuiltBlocks::Entry(int n) const {
  // The caller keeps n within the PIT, as nothing is checked here.
  return ParsePitEntry(pit_.data() + static_cast<std::size_t>(n) * ff_.entrySize(), ff_.magic());
}

std::optional<Bytes> BuiltBlocks::PictureFile(int n) const {
  if (pit_.size() < (static_cast<std::size_t>(n) + 1) * ff_.entrySize()) return std::nullopt;
  const PitEntry entry = Entry(n);
  const std::uint64_t start = FullflashOffset(entry.pAdr);
  // picnum() serves as the index of the last picture, not as a count.
  const std::uint64_t end =
      n < ff_.picnum() ? FullflashOffset(Entry(n + 1).pAdr) : ff_.startPB() + pb_.size();
  // Equal addresses pass and give a file of the header alone.
  if (start < ff_.startPB() || start > end || end > ff_.startPB() + pb_.size()) {
    return std::nullopt;
  }
  const auto head =
      EncodeGpfHeader(GpfHeader{std::string(kGpfMagic), entry.sX, entry.sY, entry.pType});
  Bytes file(head.begin(), head.end());
  file.insert(file.end(), pb_.begin() + static_cast<std::ptrdiff_t>(start - ff_.startPB()),
              pb_.begin() + static_cast<std::ptrdiff_t>(end - ff_.startPB()));
  return file;
}

}  // namespace kestrel::testing

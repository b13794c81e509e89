/*
 * Gathers eight-byte entries from a fixed offset of the fullflash until one fails the picture
 * test. FindAddedTable first rules out layouts that cannot have such a table there, then reads in
 * blocks and puts each entry to HoldsPicture. Numbering is settled last, from the model's known
 * first number or from picnum.
 */
#include "flash/added_table.h"

#include <algorithm>

#include "core/codecs.h"
#include "core/model_profile.h"
#include "flash/picture_table.h"
#include "formats/gpf_header.h"
#include "formats/picture_extent.h"
#include "formats/pit_entry.h"

namespace kestrel {

namespace {

constexpr std::size_t kEntrySize = 8;
constexpr std::size_t kEntriesPerRead = 512;

// Whether entry k of a table at `start` holds a picture whose data all lie in the file.
bool HoldsPicture(InputFile& flash, const PitEntry& entry, std::uint64_t start, std::size_t k) {
  if (!PlausiblePitEntry(entry, flash.size())) return false;
  const std::uint64_t offset = FullflashOffset(entry.pAdr);
  // The refused range grows with k: for k = 2 it is the table's first 24 bytes, which are entries
  // and so cannot be picture data.
  if (offset >= start && offset < start + (k + 1) * kEntrySize) return false;
  // The picture is measured against its own address alone, as the rest of the table is not known
  // yet.
  const PictureAddresses alone({offset}, flash.size());
  return MeasurePicture(
             entry, {}, alone,
             [&flash](std::uint64_t at, std::size_t length) { return flash.ReadAt(at, length); })
      .whole;
}

}  // namespace

std::optional<AddedTable> FindAddedTable(InputFile& flash, const PictureLayout& layout,
                                         std::string_view model) {
  const std::uint64_t start = kAddedTableOffset;
  if (layout.kind != PictureKind::kGpf) return std::nullopt;
  const std::uint64_t startPit = layout.startPIT;
  const auto pitEnd =
      startPit + (static_cast<std::uint64_t>(std::max(layout.picnum, 0)) + 1) * kEntrySize;
  const auto endPb = std::max(std::uint64_t{layout.endPB}, pitEnd);
  if (start >= startPit && start < endPb) return std::nullopt;

  AddedTable table;
  table.start = start;
  Bytes piece;
  std::size_t count = 0;
  for (bool going = true; going && count < kMaxPitRun;) {
    if (count % kEntriesPerRead == 0) {
      piece = flash.ReadAt(start + count * kEntrySize, kEntriesPerRead * kEntrySize);
    }
    const std::size_t at = (count % kEntriesPerRead) * kEntrySize;
    // A block cut short by the end of the file fails the size test first, so ParsePitEntry is
    // given eight whole bytes.
    going = at + kEntrySize <= piece.size() &&
            HoldsPicture(flash, ParsePitEntry(piece.data() + at, kGpfMagic), start, count);
    if (going) {
      table.entries.insert(table.entries.end(), piece.begin() + static_cast<std::ptrdiff_t>(at),
                           piece.begin() + static_cast<std::ptrdiff_t>(at + kEntrySize));
      ++count;
    }
  }
  if (count == 0) return std::nullopt;
  table.count = static_cast<std::uint32_t>(count);

  const auto picnum = static_cast<std::uint32_t>(std::max(layout.picnum, 0));
  const std::optional<std::uint32_t> first = AddedTableFirstNumber(model);
  // With picnum 100, a known first number of 90 is passed over and numbering starts at 101; a
  // known 101 is accepted.
  table.numberingAssumed = !first || *first <= picnum;
  table.firstNumber = table.numberingAssumed ? picnum + 1 : *first;
  return table;
}

}  // namespace kestrel

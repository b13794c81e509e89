#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/bytes.h"
#include "core/file_io.h"
#include "core/work_settings.h"

namespace kestrel {

// The added picture table of a fullflash: 8-byte entries at kAddedTableOffset for pictures
// numbered after the firmware's last one.
struct AddedTable {
  std::uint64_t start = 0;        // fullflash offset of its first entry
  std::uint32_t count = 0;        // its entries, one picture each
  std::uint32_t firstNumber = 0;  // the number of its first picture; the others follow it
  // The model's first number is not known (or would fall among the firmware's own pictures):
  // the pictures are numbered from picnum + 1.
  bool numberingAssumed = false;
  Bytes entries;  // its count entries as they stand in the file

  std::uint32_t lastNumber() const { return firstNumber + count - 1; }
};

// The added table of a fullflash whose own pictures lie in `layout`, numbered for `model`; nullopt
// when there is none. It is found by what stands there, never assumed: a run of entries from
// kAddedTableOffset on, each with a picture's shape (PlausiblePitEntry), an address outside the
// entries up to its own, and its picture's data whole in the file (every pixel there); the run
// ends at the first entry that is not such. A layout of 12-byte entries has none, nor one whose PIT
// or PB holds the offset.
std::optional<AddedTable> FindAddedTable(InputFile& flash, const PictureLayout& layout,
                                         std::string_view model);

}  // namespace kestrel

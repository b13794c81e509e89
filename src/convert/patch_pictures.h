#pragma once

// The pictures of a picture patch, read twice: by line positions, and as the patch text
// writes them at the address their PIT entry gives.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "formats/gpf_header.h"

namespace kestrel {

// One picture of the patch: its stem and the header and data that both of its files get; the
// stem is set once the picture's number is known. Pictures of one data share it: the data is a
// view of bytes that PatchPictures holds.
struct PatchPicture {
  std::string stem;
  GpfHeader header;
  std::span<const std::uint8_t> data;
  std::size_t zeros = 0;  // zero bytes that follow `data` in the files
};

// A picture table of the fullflash a patch is for: the entry of picture first + k stands at
// start + k * entrySize, for k below count.
struct NumberedTable {
  std::uint32_t start = 0;
  std::size_t entrySize = 8;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  bool numberingAssumed = false;  // `first` is our guess, not known for the model
};

// A picture that a patch's marker numbers otherwise than its entry's place in a table.
struct Renumbered {
  std::uint32_t inPatch = 0;
  std::uint32_t inTable = 0;

  bool operator==(const Renumbered&) const = default;
};

struct PatchPictures {
  std::vector<PatchPicture> pictures;  // in the order of their marker lines
  // The pictures that the patch writes only in part ("26 (01A), 697 (2B9)"); empty when none.
  std::string notWhole;
  std::vector<Renumbered> renumbered;  // in the order of the patch, each once
  // A table whose numbering is assumed renamed a picture (its index in the tables given).
  std::optional<std::size_t> assumedTable;
  std::shared_ptr<const void> storage;  // the bytes that the pictures' data views
};

// An entry line that writes an entry of one of `tables` names its picture by the entry's place
// there; every other picture takes the number of its marker. The patch is read line by line:
// memory goes with its data lines, markers and the bytes they write, not with its other lines.
PatchPictures ReadPatchPictures(std::string_view patch, std::span<const NumberedTable> tables = {});

}  // namespace kestrel

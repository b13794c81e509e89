#pragma once

// The pictures of a picture patch, read twice: by line positions, and as the patch text
// writes them at the address their PIT entry gives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "formats/gpf_header.h"

namespace kestrel {

// One picture of the patch: its stem and the header and data that both of its files get; the
// stem is set once the picture's number is known.
struct PatchPicture {
  std::string stem;
  GpfHeader header;
  Bytes data;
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
};

// An entry line that writes an entry of one of `tables` names its picture by the entry's place
// there; every other picture takes the number of its marker.
PatchPictures ReadPatchPictures(std::string_view patch, std::span<const NumberedTable> tables = {});

}  // namespace kestrel

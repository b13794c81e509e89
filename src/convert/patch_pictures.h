#pragma once

// The pictures of a picture patch, read twice: by line positions, and as the patch text
// writes them at the address their PIT entry gives.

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

struct PatchPictures {
  std::vector<PatchPicture> pictures;  // in the order of their marker lines
  // The pictures that the patch writes only in part ("26 (01A), 697 (2B9)"); empty when none.
  std::string notWhole;
};

PatchPictures ReadPatchPictures(std::string_view patch);

}  // namespace kestrel

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"

namespace kestrel::testing {

// What applying a patch did.
struct PatchApplied {
  std::size_t dataLines = 0;
  std::size_t outside = 0;     // new bytes outside the image
  std::size_t mismatched = 0;  // old bytes unlike the image before their line
  // Lines a flasher would not understand (neither data, base, pragma nor comment).
  std::vector<std::string> otherLines;
};

// Applies a V_Klay patch text to `image` as a phone flasher does, top to bottom, and counts
// what a flasher would stop at: old bytes that do not match, bytes outside the image, lines
// of no known form.
PatchApplied ApplyPatchText(std::string_view text, Bytes& image);

}  // namespace kestrel::testing

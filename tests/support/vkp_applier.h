#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "formats/vkp_text.h"

namespace kestrel::testing {

// Every line of a patch text, as VkpLineReader gives them. `text` must outlive the result.
std::vector<VkpLine> ReadPatchLines(std::string_view text);

// What applying a patch did.
struct PatchApplied {
  std::size_t dataLines = 0;
  std::size_t outside = 0;     // new bytes outside the image, not written
  std::size_t mismatched = 0;  // old bytes unlike the image before their line
  // Lines a flasher would not understand (neither data, base, pragma nor comment).
  std::vector<std::string> otherLines;
};

// Applies a V_Klay patch text to `image` as a phone flasher does, top to bottom (a later line
// wins), and counts what a flasher would stop at: old bytes that do not match, bytes outside
// the image, lines of no known form.
PatchApplied ApplyPatchText(std::string_view text, Bytes& image);

}  // namespace kestrel::testing

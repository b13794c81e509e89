/*
 * Runs a patch text through VkpLineReader, either to collect its lines or to write its data lines
 * into an image in memory and count what does not fit.
 */
#include "vkp_applier.h"

namespace kestrel::testing {

std::vector<VkpLine> ReadPatchLines(std::string_view text) {
  std::vector<VkpLine> lines;
  VkpLineReader reader(text);
  while (const VkpLine* line = reader.Next()) lines.push_back(*line);
  return lines;
}

PatchApplied ApplyPatchText(std::string_view text, Bytes& image) {
  PatchApplied result;
  VkpLineReader reader(text);
  while (const VkpLine* line = reader.Next()) {
    if (line->kind == VkpLineKind::kOther) result.otherLines.emplace_back(line->text);
    if (line->kind != VkpLineKind::kData) continue;
    ++result.dataLines;
    const VkpWrite& write = line->write;
    for (std::size_t i = 0; i < write.newBytes.size(); ++i) {
      // Summed in 64 bits, so that a high address cannot wrap round into the image.
      const std::uint64_t at = std::uint64_t{write.address} + i;
      if (at >= image.size()) {
        ++result.outside;
        continue;
      }
      // Compared before the write below replaces the byte; new bytes beyond the old ones given
      // have nothing to match.
      if (i < write.oldBytes.size() && image[at] != write.oldBytes[i]) ++result.mismatched;
      image[at] = write.newBytes[i];
    }
  }
  return result;
}

}  // namespace kestrel::testing

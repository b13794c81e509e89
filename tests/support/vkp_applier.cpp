#include "vkp_applier.h"

#include "formats/vkp_text.h"

namespace kestrel::testing {

PatchApplied ApplyPatchText(std::string_view text, Bytes& image) {
  PatchApplied result;
  std::vector<VkpWrite> writes;
  for (const VkpLine& line : ReadVkpLines(text)) {
    if (line.kind == VkpLineKind::kData) writes.push_back(line.write);
    if (line.kind == VkpLineKind::kOther) result.otherLines.emplace_back(line.text);
  }
  result.dataLines = writes.size();
  const VkpApplied applied = ApplyVkp(writes, image);
  result.outside = applied.outside;
  result.mismatched = applied.mismatched;
  return result;
}

}  // namespace kestrel::testing

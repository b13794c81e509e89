/*
 * Cuts a before/after byte range into patch lines and renders one such line as text.
 */
#include "flash/vkp_patch.h"

#include <algorithm>

#include "core/codecs.h"

namespace kestrel {

std::vector<PatchLine> DataLines(std::uint64_t offset, std::span<const std::uint8_t> before,
                                 std::span<const std::uint8_t> after) {
  std::vector<PatchLine> lines;
  // The shorter span sets the length, so neither is read past its end; an empty one gives no
  // lines.
  const std::size_t n = std::min(before.size(), after.size());
  for (std::size_t at = 0; at < n; at += kPatchLineBytes) {
    // For 40 bytes at 0x1000: 16 at 0x1000, 16 at 0x1010, 8 at 0x1020.
    const std::size_t take = std::min(kPatchLineBytes, n - at);
    lines.push_back({offset + at, Bytes(before.begin() + at, before.begin() + at + take),
                     Bytes(after.begin() + at, after.begin() + at + take)});
  }
  return lines;
}

std::string PatchLineText(const PatchLine& line) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = HexText(line.offset, 8) + ": ";
  auto pairs = [&](const Bytes& bytes) {
    for (const std::uint8_t b : bytes) {
      // High half first, leading zero kept: 0x0A gives "0A".
      text += kDigits[b >> 4];
      text += kDigits[b & 0x0F];
    }
  };
  pairs(line.oldBytes);
  text += ' ';
  pairs(line.newBytes);
  return text;
}

}  // namespace kestrel

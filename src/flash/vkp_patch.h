#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace kestrel {

// One data line of a V_Klay patch: the bytes at a fullflash offset before and after.
struct PatchLine {
  std::uint64_t offset = 0;
  Bytes oldBytes;
  Bytes newBytes;

  bool operator==(const PatchLine&) const = default;
};

inline constexpr std::size_t kPatchLineBytes = 16;  // at most this many bytes a line

// The lines that write `after` over `before` (of equal length) at `offset`, 16 bytes a line
// from `offset` on, the last one shorter.
std::vector<PatchLine> DataLines(std::uint64_t offset, std::span<const std::uint8_t> before,
                                 std::span<const std::uint8_t> after);

// "ADDRESS: OLD NEW": the offset as 8 upper-case hexadecimal digits, the bytes as pairs.
std::string PatchLineText(const PatchLine& line);

}  // namespace kestrel

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace kestrel {

struct PictureLayout;

// The offsets of a layout, parsed once from their texts (which stay for file names).
struct LayoutOffsets {
  std::uint64_t startPIT = 0;
  std::uint64_t startPB = 0;
  std::uint64_t endPB = 0;
};
LayoutOffsets OffsetsOf(const PictureLayout& layout);

// Value of the hexadecimal digits at the start of `b`, after blanks, tabs and line feeds
// are dropped; the first other character ends the number; no leading digit gives 0.
double valHEX(std::string_view b);

// The 4 bytes of an address as stored (least significant first) as 8 upper-case hex digits,
// most significant first.
std::string RevAdr2HEXAdr(const std::array<std::uint8_t, 4>& adr);

// A hexadecimal text as bytes, least significant first; (n + 1) / 2 bytes for n characters.
Bytes HEXAdr2RevAdr(std::string_view hexAdr);

// Upper-case hex of n, at least 3 digits ("000", "00A", "6DB", "1000").
std::string PictureFileStem(std::uint32_t n);

// Upper-case hex without leading zeros ("0" for 0), or zero-filled to `minDigits` digits.
std::string HexText(std::uint64_t value, std::size_t minDigits = 1);

}  // namespace kestrel

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/bytes.h"

namespace kestrel {

struct PictureLayout;

// The layout a profile's texts describe, parsed once: the offsets as hex numbers, the kind
// from the extension (".gpf" is GPF, any other GPF2).
PictureLayout LayoutOfTexts(std::string_view startPIT, std::string_view startPB,
                            std::string_view endPB, int picnum, std::string_view gpf, int lastplen);

// Value of the hexadecimal digits at the start of `b`, after blanks, tabs and line feeds
// are dropped; the first other character ends the number; no leading digit gives 0.
double valHEX(std::string_view b);

// Upper-case hex of n, at least 3 digits ("000", "00A", "6DB", "1000").
std::string PictureFileStem(std::uint32_t n);

// Upper-case hex without leading zeros ("0" for 0), or zero-filled to `minDigits` digits.
std::string HexText(std::uint64_t value, std::size_t minDigits = 1);

}  // namespace kestrel

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "fullflash_builder.h"

namespace kestrel::testing {

// A picture drawn to be recognised at a glance: a shape in one colour on a transparent ground.
// Its colours are exact in every type, so what it decodes to is known without a decoder.
struct Drawing {
  std::string name;  // "красный круг 8 бит"
  std::uint8_t type = 0;
  int width = 0;
  int height = 0;
  std::vector<std::array<std::uint8_t, 4>> rgba;  // red, green, blue, alpha (0: transparent)
};

// A few shapes and colours of each of the types 0x85, 0x88 and 0x8A (for 0x8A also a half
// transparent one).
std::vector<Drawing> RecognisableDrawings();

// The drawing as compressed picture data: one literal packet per 128 pixels of a row, never
// ending in a zero byte.
Bytes DrawingData(const Drawing& drawing);

// The type code of the picture DrawPictures puts behind the drawings: no decoder knows it.
inline constexpr std::uint8_t kUnknownType = 0x42;

// Pictures 0 to drawings.size() - 1 of the fullflash become the drawings, and the next one a
// picture of kUnknownType. Gives the drawings.
std::vector<Drawing> DrawPictures(FullflashBuilder& fullflash);

}  // namespace kestrel::testing

#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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

// A few shapes and colours of each of the nine picture types (32 bit also half transparent; 1
// bit black on white).
std::vector<Drawing> RecognisableDrawings();

// The drawing as picture data of its type: for a compressed type one literal packet per 128
// pixels of a row, else pixel after pixel (1 bit: rows of whole bytes); never ending in a zero
// byte.
Bytes DrawingData(const Drawing& drawing);

// A PNG file of a white square of `side` pixels: a replacement that shows as such.
std::filesystem::path WriteWhitePng(const std::filesystem::path& path, int side = 3);

// The picture DrawPictures gives a type code that no decoder knows, and that code.
inline constexpr std::size_t kUnknownPicture = 0x1B;
inline constexpr std::uint8_t kUnknownType = 0x42;

// Pictures 0 to drawings.size() - 1 of the fullflash become the drawings, and picture
// kUnknownPicture one of kUnknownType. Gives the drawings.
std::vector<Drawing> DrawPictures(FullflashBuilder& fullflash);

// A C75 fullflash with the pictures of DrawPictures, written to `path`; gives its builder.
FullflashBuilder WriteDrawnFullflash(const std::filesystem::path& path);

}  // namespace kestrel::testing

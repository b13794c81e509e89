#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/image_codec.h"
#include "convert/pixels.h"
#include "core/bytes.h"
#include "formats/gpf_header.h"
#include "formats/picture_type.h"

namespace kestrel {

// The types the bitmap export takes: 0x85, 0x88, 0x8A.
bool IsBitmapType(std::uint8_t typeCode);

// A raw picture pixel: its 1, 2 or 4 bytes as they stand in the data, the first byte lowest;
// for 0x01 the bit, 1 black and 0 white.
using RawPixel = std::uint32_t;

// The raw pixel of a type that decodes as transparent and that every pixel missing from the
// data holds: the transparency marker (C0; 00 E0; FF FF FF 00), 0000 (alpha 0) for 4444, and
// for 0x01, which has no transparent pixel of its own, the value 2 that no bit gives.
RawPixel MarkerOf(std::uint8_t typeCode);

// A picture's pixels as the data holds them: exactly height rows of width raw pixels, top row
// first; every pixel the data does not give holds MarkerOf the type.
struct RawPicture {
  GpfHeader header;
  int width = 0;
  int height = 0;
  std::vector<RawPixel> pixels;  // width * height
};

// Decodes a whole picture file of a known type (its header, then the data from offset 32) into
// raw pixels. Packets: every row the data does not complete is missing (an unfinished last row
// included); rows beyond the header's height are dropped; data ends at the end of the file, at
// a zero count byte among the file's last 17 bytes, or inside a packet cut short by the end of
// the file (its whole pixels still count). Pixel after pixel: each pixel the data holds in
// whole is there, the rest are missing. Returns nullopt for a file shorter than its header or a
// type that cannot be decoded. Any bytes at all are safe input.
std::optional<RawPicture> DecodeRawPicture(std::span<const std::uint8_t> file);

// A raw pixel of a known type as red, green, blue, alpha. The 8- and 16-bit colours are those
// of the bitmap export, opaque. 4444: each nibble times 17. 32 bit: the fourth byte is the
// alpha. 0x01: black or white, opaque. The markers of the 8-, 16- and 32-bit types and the
// missing pixel of 0x01 are transparent in the colour the bitmap export gives a marker.
using RgbaPixel = std::array<std::uint8_t, 4>;
RgbaPixel PixelToRgba(std::uint8_t typeCode, RawPixel pixel);

// A decoded picture as an image, each pixel as PixelToRgba gives it; hasAlpha is set.
RgbaImage PictureToRgba(const RawPicture& picture);

// A whole picture file of a known type decoded to RGBA, with every missing pixel transparent
// (DecodeRawPicture, then PictureToRgba). Nullopt as DecodeRawPicture.
std::optional<RgbaImage> DecodePictureRgba(std::span<const std::uint8_t> file);

// n raw pixels of a bitmap type as 4n bytes of bitmap pixels at `out`, each through the type's
// pixel converter.
void ConvertPixels(std::uint8_t typeCode, const RawPixel* raw, std::size_t n, std::uint8_t* out);

}  // namespace kestrel

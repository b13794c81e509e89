#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "convert/pixels.h"
#include "core/bytes.h"
#include "formats/gpf_header.h"

namespace kestrel {

// Type codes of the compressed pictures that can be decoded.
inline constexpr std::uint8_t kType8Bit = 0x85;
inline constexpr std::uint8_t kType16Bit = 0x88;
inline constexpr std::uint8_t kType32Bit = 0x8A;

// Bytes of one pixel in the picture data for a type code; 0 for a code that cannot be decoded.
std::size_t PixelSizeOf(std::uint8_t typeCode);

// A raw picture pixel: its 1, 2 or 4 bytes as they stand in the data, the first byte lowest.
using RawPixel = std::uint32_t;

// The transparency marker of a type as a raw pixel (C0; 00 E0; FF FF FF 00).
RawPixel MarkerOf(std::uint8_t typeCode);

// A picture's pixels as the data holds them: exactly height rows of width raw pixels, top row
// first; every row the data does not complete holds the type's transparency marker.
struct RawPicture {
  GpfHeader header;
  int width = 0;
  int height = 0;
  std::vector<RawPixel> pixels;  // width * height
};

// The packets of a whole picture file decoded into raw pixels, with the rules of DecodePicture.
std::optional<RawPicture> DecodeRawPicture(std::span<const std::uint8_t> file);

// One raw pixel as a bitmap pixel, through the type's pixel converter.
BmpPixel ConvertPixel(std::uint8_t typeCode, RawPixel pixel);
// n raw pixels as 4n bytes of bitmap pixels at `out`, as ConvertPixel gives each.
void ConvertPixels(std::uint8_t typeCode, const RawPixel* raw, std::size_t n, std::uint8_t* out);

// A decoded picture: exactly height rows of width bitmap pixels (blue, green, red, fourth
// byte), top row first.
struct DecodedPicture {
  GpfHeader header;
  int width = 0;
  int height = 0;
  Bytes pixels;  // width * height * 4 bytes
};

// Decodes the packets of a whole picture file (its header, then the data from offset 32).
// Every row the data does not complete is the transparency colour (an unfinished last row
// included); rows beyond the header's height are dropped. Data ends at the end of the file, at
// a zero count byte among the file's last 17 bytes, or inside a packet cut short by the end of
// the file (its whole pixels still count). Returns nullopt for a file shorter than its header or
// a type that cannot be decoded. Any bytes at all are safe input.
std::optional<DecodedPicture> DecodePicture(std::span<const std::uint8_t> file);

}  // namespace kestrel

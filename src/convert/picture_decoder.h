#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/bytes.h"
#include "formats/gpf_header.h"

namespace kestrel {

// Type codes of the compressed pictures that can be decoded.
inline constexpr std::uint8_t kType8Bit = 0x85;
inline constexpr std::uint8_t kType16Bit = 0x88;
inline constexpr std::uint8_t kType32Bit = 0x8A;

// Bytes of one pixel in the picture data for a type code; 0 for a code that cannot be decoded.
std::size_t PixelSizeOf(std::uint8_t typeCode);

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

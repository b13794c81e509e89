#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrel {

// Type codes of the pictures that can be decoded. A code of 0x80 or more holds count-byte
// packets; the code without that bit is the same pixel format stored pixel after pixel.
inline constexpr std::uint8_t kType1Bit = 0x01;      // black and white, rows of whole bytes
inline constexpr std::uint8_t kType8BitRaw = 0x05;   // RGB332
inline constexpr std::uint8_t kType4444Raw = 0x07;   // ARGB 4444, little-endian
inline constexpr std::uint8_t kType16BitRaw = 0x08;  // RGB565, little-endian
inline constexpr std::uint8_t kType32BitRaw = 0x0A;  // blue, green, red, alpha
inline constexpr std::uint8_t kType8Bit = 0x85;
inline constexpr std::uint8_t kType4444 = 0x87;
inline constexpr std::uint8_t kType16Bit = 0x88;
inline constexpr std::uint8_t kType32Bit = 0x8A;

// Every type code the decoder knows, in the order of the type dialog's options.
inline constexpr std::array<std::uint8_t, 9> kPictureTypes = {
    kType8Bit,     kType16Bit,    kType32Bit,   kType1Bit, kType8BitRaw,
    kType16BitRaw, kType32BitRaw, kType4444Raw, kType4444};

// Whether the decoder knows the type code: one of the nine of kPictureTypes.
bool IsKnownPictureType(std::uint8_t typeCode);
// Whether a type code stands for count-byte packets (0x80 and above).
constexpr bool IsCompressedType(std::uint8_t typeCode) { return typeCode >= 0x80; }

// Bytes of one pixel in the picture data for a known type code; 0 for 0x01, whose pixels are
// bits, and for a code that cannot be decoded.
std::size_t PixelSizeOf(std::uint8_t typeCode);

// The longest picture file that can mean anything for a type code: the 32-byte header, the
// most data a 255 x 255 picture of the type holds (every pixel its own packet for a compressed
// type) and the 16-byte fill; for a code that cannot be decoded, the longest of any type.
// Longer files are refused before they are read.
std::uint64_t MaxPictureFileSize(std::uint8_t typeCode);

// The length of a picture's data as the picture itself gives it, read from `data` (its bytes
// from its first one on, as many as are at hand): for a compressed type the count-byte packets
// up to the one that completes sX * sY pixels, for an uncompressed type sX * sY pixels (sY rows
// of whole bytes for 0x01). Packets that run past `data` give data.size(); an unknown type 0.
std::size_t PictureDataLength(std::uint8_t typeCode, std::uint8_t sX, std::uint8_t sY,
                              std::span<const std::uint8_t> data);

// The same walk, and whether all of the picture's pixels lie in `data` (false for a type that
// cannot be decoded).
struct OwnData {
  std::size_t length = 0;
  bool complete = false;
};
OwnData OwnPictureData(std::uint8_t typeCode, std::uint8_t sX, std::uint8_t sY,
                       std::span<const std::uint8_t> data);

}  // namespace kestrel

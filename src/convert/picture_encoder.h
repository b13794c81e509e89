#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "core/bytes.h"

namespace kestrel {

// The picture pixel of a known type for an image pixel. 8 and 16 bit (0x05, 0x85, 0x08, 0x88):
// alpha below 128 is the type's marker, an opaque pixel never is (it takes the nearest other
// code). 32 bit: the bytes with alpha as it is, alpha 0 the marker FF FF FF 00. 4444: every
// channel to the nearest nibble. 0x01: 1 (black) where the luminance is below 128, 0 where it is
// not or where alpha is below 128.
RawPixel EncodePixel(std::uint8_t type, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha);

// The data of a picture of a known type given row by row (width pixels each): count-byte
// packets in the fewest bytes, running on across rows, for a compressed type; the pixels one
// after the other else
// (0x01: rows of whole bytes). When the data ends in a zero byte, one byte 01 follows it, so the
// data without its trailing zeros still holds every pixel; then zero bytes up to a multiple of
// 16.
Bytes EncodePictureData(std::uint8_t type, int width, const std::vector<RawPixel>& pixels);

// A whole picture file (header of the given magic, pType the type and `second`, then the data)
// made from an image. Without alpha, the transparency colour of the bitmap export (A9 AB A9)
// stands for transparent pixels.
Bytes EncodePictureFile(const RgbaImage& image, std::uint8_t type, std::string_view magic,
                        std::uint8_t second = 0);

// True when picture file `replacement` shows exactly what `existing` shows once built (each
// without the zero bytes building cuts off its data): the same kind of header, width, height
// and type code, and every pixel decoded to the same RGBA (fully transparent pixels alike
// whatever their colour). An import then keeps the existing file as it is, so a picture put
// back unedited keeps its bytes however they were packed.
bool ShowsTheSame(std::span<const std::uint8_t> existing,
                  std::span<const std::uint8_t> replacement);

}  // namespace kestrel

#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "core/bytes.h"

namespace kestrel {

// The picture pixel for an image pixel, for type 0x85, 0x88 or 0x8A. A transparent pixel is the
// type's marker; an opaque one never is (it takes the nearest other code).
RawPixel EncodePixel(std::uint8_t type, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha, bool transparent);

// The count-byte packets of a picture given row by row (width pixels each), each packet within
// one row, followed by zero bytes up to a multiple of 16. When the last packet ends in a zero
// byte, one byte 01 follows it, so the data without its trailing zeros still holds every pixel.
Bytes CompressPicture(std::uint8_t type, int width, const std::vector<RawPixel>& pixels);

// A whole picture file (header of the given magic, then the compressed data) made from an image.
Bytes EncodePictureFile(const RgbaImage& image, std::uint8_t type, std::string_view magic);

}  // namespace kestrel

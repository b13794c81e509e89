#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "convert/image_codec.h"
#include "core/bytes.h"

namespace kestrel {

// Why a PNG was not decoded.
enum class PngFault {
  kUnreadable,  // not a PNG, a chunk or the data cut short, a kind that PNG does not have
  kTooLarge,    // wider or higher than a picture can be
  kTooMuchData  // its data inflate to more than its header allows
};

// Decodes a PNG of any colour type, bit depth and interlacing into 8-bit RGBA (16-bit samples
// keep their high byte, fewer bits are scaled to 0..255, a palette or a tRNS colour give
// alpha). Its data are inflated into a buffer of the exact size the header allows, at most
// about half a megabyte for the largest picture, and no further: what a file holds beyond
// that is refused, whatever the file claims. CRCs are not checked.
std::variant<RgbaImage, PngFault> DecodePng(const Bytes& file);

}  // namespace kestrel

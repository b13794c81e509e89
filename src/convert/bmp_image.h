#pragma once

#include <cstdint>
#include <span>

#include "convert/picture_decoder.h"
#include "core/bytes.h"
#include "core/file_io.h"

namespace kestrel {

inline constexpr std::size_t kBmpHeaderSize = 54;

// A 32-bit bitmap of a picture of a bitmap type: the 54-byte header, no colour table, then the
// rows bottom-up (the picture's top row ends the file), each pixel through the type's pixel
// converter. 32-bit pictures carry 5906 pixels per metre on both axes, the others 0.
struct BmpInPlace {
  Bytes header;
  std::span<const std::uint8_t> rows;  // in the picture's own memory
};
// The bitmap made in the picture's own memory (its pixels are converted and reordered there,
// so the picture is used up): no second copy of a large image.
BmpInPlace MakeBmpInPlace(RawPicture& picture);
// The same bitmap written to `out`.
void WriteBmp(RawPicture& picture, OutputFile& out);

}  // namespace kestrel

#pragma once

#include "convert/picture_decoder.h"
#include "core/bytes.h"
#include "core/file_io.h"

namespace kestrel {

inline constexpr std::size_t kBmpHeaderSize = 54;

// A 32-bit bitmap of a decoded picture: the 54-byte header, no colour table, then the rows
// bottom-up (the picture's top row ends the file). 32-bit pictures carry 5906 pixels per metre
// on both axes, the others 0.
Bytes EncodeBmp(const DecodedPicture& picture);
// The same bitmap from raw pixels, converted straight into the bitmap's rows.
Bytes EncodeBmp(const RawPicture& picture);
// The same bitmap written to `out`, made in the picture's own memory (its pixels are converted
// and reordered there, so the picture is used up): no second copy of a large image.
void WriteBmp(RawPicture& picture, OutputFile& out);

}  // namespace kestrel

/*
 * Converts a picture file's 32-byte header from and to GpfHeader, in one of two layouts that its
 * first 16 bytes select.
 */
#include "formats/gpf_header.h"

#include <algorithm>

namespace kestrel {

GpfHeader ParseGpfHeader(const std::uint8_t* bytes) {
  GpfHeader header;
  header.gpfType.assign(reinterpret_cast<const char*>(bytes), 16);
  header.sX = bytes[20];
  if (IsGpfMagic(header.gpfType)) {
    header.sY = bytes[21];
    header.pType = {bytes[22], bytes[23]};
  } else {
    // sX, sY and pType start two bytes apart here; bytes 21 and 23 are skipped.
    header.sY = bytes[22];
    header.pType = {bytes[24], bytes[25]};
  }
  return header;
}

std::array<std::uint8_t, kGpfHeaderSize> EncodeGpfHeader(const GpfHeader& header) {
  std::array<std::uint8_t, kGpfHeaderSize> bytes{};
  // A shorter gpfType leaves zeros behind it; a 17-character one starting with GraphicPatchFile is
  // cut to that magic and so gets the GPF layout.
  std::copy_n(header.gpfType.begin(), std::min<std::size_t>(header.gpfType.size(), 16),
              bytes.begin());
  // The layout follows the 16 magic bytes as written, so that reading them back picks the same.
  const std::string_view magic(reinterpret_cast<const char*>(bytes.data()), 16);
  bytes[20] = header.sX;
  if (IsGpfMagic(magic)) {
    bytes[21] = header.sY;
    bytes[22] = header.pType[0];
    bytes[23] = header.pType[1];
  } else {
    bytes[22] = header.sY;
    bytes[24] = header.pType[0];
    bytes[25] = header.pType[1];
  }
  return bytes;
}

}  // namespace kestrel

// A picture file of any bytes through the header reader and the BMP decoder and encoder.
#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/bmp_image.h"
#include "convert/picture_decoder.h"
#include "formats/gpf_header.h"
#include "fuzz_support.h"

using namespace kestrel;
using kestrel::fuzz::Expect;

namespace {

std::uint32_t Le32(const Bytes& bytes, std::size_t at) {
  return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= kGpfHeaderSize) {
    // Writing a header back and reading it again gives the same fields, whatever its magic.
    const GpfHeader header = ParseGpfHeader(data);
    const auto encoded = EncodeGpfHeader(header);
    Expect(ParseGpfHeader(encoded.data()) == header, "header round trip");
  }

  const auto picture = DecodePicture(std::span<const std::uint8_t>(data, size));
  if (!picture) return 0;
  const GpfHeader header = ParseGpfHeader(data);
  Expect(picture->width == header.sX && picture->height == header.sY, "picture size");
  Expect(picture->pixels.size() == std::size_t(picture->width) * picture->height * 4,
         "pixel count");

  const Bytes bmp = EncodeBmp(*picture);
  Expect(bmp.size() == kBmpHeaderSize + picture->pixels.size(), "bitmap length");
  Expect(bmp[0] == 'B' && bmp[1] == 'M', "bitmap magic");
  Expect(Le32(bmp, 2) == bmp.size(), "bitmap size field");
  Expect(Le32(bmp, 10) == kBmpHeaderSize, "bitmap data offset");
  Expect(Le32(bmp, 18) == header.sX && Le32(bmp, 22) == header.sY, "bitmap dimensions");
  Expect(Le32(bmp, 34) == bmp.size() - kBmpHeaderSize, "bitmap image size field");
  return 0;
}

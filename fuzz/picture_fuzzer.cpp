// A picture file of any bytes through the header reader, the BMP decoder and encoder, the PNG
// export and the picture encoder.
#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/bmp_image.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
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

  const auto raw = DecodeRawPicture(std::span<const std::uint8_t>(data, size));
  if (!raw) return 0;
  const GpfHeader header = ParseGpfHeader(data);
  const std::uint8_t type = header.pType[0];
  Expect(raw->width == header.sX && raw->height == header.sY, "raw picture size");
  Expect(raw->pixels.size() == std::size_t(raw->width) * raw->height, "raw pixel count");

  // The BMP export takes the bitmap types, its bitmap made in a copy of the raw picture.
  if (IsBitmapType(type)) {
    RawPicture used = *raw;
    const BmpInPlace bmp = MakeBmpInPlace(used);
    const std::size_t pixelBytes = std::size_t(raw->width) * raw->height * 4;
    Expect(bmp.header.size() == kBmpHeaderSize && bmp.rows.size() == pixelBytes, "bitmap length");
    const std::size_t length = kBmpHeaderSize + pixelBytes;
    Expect(bmp.header[0] == 'B' && bmp.header[1] == 'M', "bitmap magic");
    Expect(Le32(bmp.header, 2) == length, "bitmap size field");
    Expect(Le32(bmp.header, 10) == kBmpHeaderSize, "bitmap data offset");
    Expect(Le32(bmp.header, 18) == header.sX && Le32(bmp.header, 22) == header.sY,
           "bitmap dimensions");
    Expect(Le32(bmp.header, 34) == pixelBytes, "bitmap image size field");
  }

  // PNG out and back in as a picture of the same type: every pixel comes back, but a 32-bit
  // one of alpha 0, which becomes the transparency marker, and a missing 0x01 pixel, which is
  // transparent in the PNG and comes back white.
  if (raw->width == 0 || raw->height == 0) return 0;
  const RgbaImage image = PictureToRgba(*raw);
  const Bytes png = EncodePng(image);
  const RgbaImage loaded = DecodeImage(png, "fuzz.png");
  Expect(loaded.width == image.width && loaded.height == image.height, "png size");
  Expect(loaded.rgba == image.rgba, "png pixels");
  const Bytes file = EncodePictureFile(loaded, type, kGpf2Magic);
  const auto back = DecodeRawPicture(file);
  Expect(back.has_value() && back->pixels.size() == raw->pixels.size(), "encoded picture size");
  const RawPixel marker = MarkerOf(type);
  for (std::size_t i = 0; i < raw->pixels.size(); ++i) {
    RawPixel expected = raw->pixels[i];
    if (PixelSizeOf(type) == 4 && (expected >> 24) == 0) expected = marker;
    if (type == kType1Bit && expected == marker) expected = 0;
    Expect(back->pixels[i] == expected, "encoded pixel");
  }
  return 0;
}

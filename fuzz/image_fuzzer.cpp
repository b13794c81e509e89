// An image file of any bytes through the PNG/BMP import, the picture encoder and back through
// the picture decoder and the PNG export.
#include <cstddef>
#include <cstdint>
#include <span>

#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
#include "core/errors.h"
#include "formats/gpf_header.h"
#include "fuzz_support.h"

using namespace kestrel;
using kestrel::fuzz::Expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RgbaImage image;
  try {
    image = DecodeImage(Bytes(data, data + size), "фазз.png");
  } catch (const KestrelError&) {
    return 0;  // refused with a message: the expected end for most inputs
  }
  Expect(image.width >= 1 && image.width <= kMaxPictureSide && image.height >= 1 &&
             image.height <= kMaxPictureSide,
         "image size");
  Expect(image.rgba.size() == std::size_t(image.width) * image.height * 4, "image bytes");

  for (const std::uint8_t type : kPictureTypes) {
    const Bytes file = EncodePictureFile(image, type, kGpf2Magic);
    const auto picture = DecodeRawPicture(file);
    Expect(picture && picture->width == image.width && picture->height == image.height,
           "encoded picture size");
    // Decoding gave back exactly the pixels that were encoded: encoding them again gives the
    // same data.
    Expect(EncodePictureData(type, picture->width, picture->pixels) ==
               Bytes(file.begin() + kGpfHeaderSize, file.end()),
           "picture round trip");
    const RgbaImage exported = PictureToRgba(*picture);
    const RgbaImage back = DecodeImage(EncodePng(exported), "фазз.png");
    Expect(back.width == exported.width && back.height == exported.height &&
               back.rgba == exported.rgba,
           "PNG round trip");
  }
  return 0;
}

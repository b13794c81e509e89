#include "convert/picture_decoder.h"

#include <algorithm>
#include <cstring>

#include "convert/pixels.h"

namespace kestrel {

namespace {

constexpr std::size_t kEndZone = 17;  // a zero count byte this close to the end ends the data

BmpPixel Convert(std::uint8_t typeCode, const std::uint8_t* p) {
  switch (typeCode) {
    case kType8Bit:
      return BIT8toRGBbin(p[0]);
    case kType16Bit:
      return BIT16toRGBbin(p[0], p[1]);
    default:
      return BIT24toRGBbin({p[0], p[1], p[2], p[3]});
  }
}

}  // namespace

std::size_t PixelSizeOf(std::uint8_t typeCode) {
  switch (typeCode) {
    case kType8Bit:
      return 1;
    case kType16Bit:
      return 2;
    case kType32Bit:
      return 4;
    default:
      return 0;
  }
}

std::optional<DecodedPicture> DecodePicture(std::span<const std::uint8_t> file) {
  if (file.size() < kGpfHeaderSize) return std::nullopt;
  DecodedPicture picture;
  picture.header = ParseGpfHeader(file.data());
  const std::uint8_t typeCode = picture.header.pType[0];
  const std::size_t pixelSize = PixelSizeOf(typeCode);
  if (pixelSize == 0) return std::nullopt;
  picture.width = picture.header.sX;
  picture.height = picture.header.sY;

  const std::size_t wanted = static_cast<std::size_t>(picture.width) * picture.height;
  picture.pixels.resize(wanted * 4);
  std::uint8_t* out = picture.pixels.data();
  std::size_t filled = 0;  // pixels decoded into rows so far

  const std::size_t size = file.size();
  std::size_t pos = kGpfHeaderSize;
  // Once every row is full the rest of the data only gives rows that are dropped.
  while (filled < wanted && pos < size) {
    const std::uint8_t count = file[pos];
    if (count == 0 && pos + kEndZone >= size) break;
    ++pos;
    if (count < 128) {
      if (size - pos < pixelSize) break;
      const BmpPixel pixel = Convert(typeCode, file.data() + pos);
      pos += pixelSize;
      for (std::size_t n = std::min<std::size_t>(count, wanted - filled); n > 0; --n) {
        std::memcpy(out + filled * 4, pixel.data(), 4);
        ++filled;
      }
    } else {
      const std::size_t run = 256 - count;
      const std::size_t present = std::min(run, (size - pos) / pixelSize);
      for (std::size_t n = 0; n < present && filled < wanted; ++n) {
        const BmpPixel pixel = Convert(typeCode, file.data() + pos + n * pixelSize);
        std::memcpy(out + filled * 4, pixel.data(), 4);
        ++filled;
      }
      if (present < run) break;  // cut short by the end of the file
      pos += run * pixelSize;
    }
  }

  // Rows the data did not complete, an unfinished last row included, are transparent.
  const std::size_t complete = picture.width == 0 ? 0 : filled / picture.width * picture.width;
  for (std::size_t i = complete; i < wanted; ++i) {
    std::memcpy(out + i * 4, kTransparencyColour.data(), 4);
  }
  return picture;
}

}  // namespace kestrel

#include "convert/picture_decoder.h"

#include <algorithm>
#include <cstring>

#include "convert/pixels.h"

namespace kestrel {

namespace {

constexpr std::size_t kEndZone = 17;  // a zero count byte this close to the end ends the data

RawPixel Read(const std::uint8_t* p, std::size_t size) {
  RawPixel pixel = 0;
  for (std::size_t i = 0; i < size; ++i) pixel |= static_cast<RawPixel>(p[i]) << (8 * i);
  return pixel;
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

RawPixel MarkerOf(std::uint8_t typeCode) {
  switch (typeCode) {
    case kType8Bit:
      return 0xC0;
    case kType16Bit:
      return 0xE000;
    default:
      return 0x00FFFFFF;
  }
}

std::optional<RawPicture> DecodeRawPicture(std::span<const std::uint8_t> file) {
  if (file.size() < kGpfHeaderSize) return std::nullopt;
  RawPicture picture;
  picture.header = ParseGpfHeader(file.data());
  const std::uint8_t typeCode = picture.header.pType[0];
  const std::size_t pixelSize = PixelSizeOf(typeCode);
  if (pixelSize == 0) return std::nullopt;
  picture.width = picture.header.sX;
  picture.height = picture.header.sY;

  const std::size_t wanted = static_cast<std::size_t>(picture.width) * picture.height;
  picture.pixels.resize(wanted);
  RawPixel* out = picture.pixels.data();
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
      const RawPixel pixel = Read(file.data() + pos, pixelSize);
      pos += pixelSize;
      const std::size_t n = std::min<std::size_t>(count, wanted - filled);
      std::fill_n(out + filled, n, pixel);
      filled += n;
    } else {
      const std::size_t run = 256 - count;
      const std::size_t present = std::min(run, (size - pos) / pixelSize);
      for (std::size_t n = 0; n < present && filled < wanted; ++n) {
        out[filled++] = Read(file.data() + pos + n * pixelSize, pixelSize);
      }
      if (present < run) break;  // cut short by the end of the file
      pos += run * pixelSize;
    }
  }

  // Rows the data did not complete, an unfinished last row included, are transparent.
  const std::size_t complete = picture.width == 0 ? 0 : filled / picture.width * picture.width;
  std::fill(out + complete, out + wanted, MarkerOf(typeCode));
  return picture;
}

BmpPixel ConvertPixel(std::uint8_t typeCode, RawPixel pixel) {
  const auto byte = [pixel](int i) { return static_cast<std::uint8_t>(pixel >> (8 * i)); };
  switch (typeCode) {
    case kType8Bit:
      return BIT8toRGBbin(byte(0));
    case kType16Bit:
      return BIT16toRGBbin(byte(0), byte(1));
    default:
      return BIT24toRGBbin({byte(0), byte(1), byte(2), byte(3)});
  }
}

std::optional<DecodedPicture> DecodePicture(std::span<const std::uint8_t> file) {
  const auto raw = DecodeRawPicture(file);
  if (!raw) return std::nullopt;
  DecodedPicture picture;
  picture.header = raw->header;
  picture.width = raw->width;
  picture.height = raw->height;
  picture.pixels.resize(raw->pixels.size() * 4);
  const std::uint8_t typeCode = raw->header.pType[0];
  // Equal neighbours are common (runs): convert each distinct pixel once.
  RawPixel last = 0;
  BmpPixel converted = ConvertPixel(typeCode, last);
  for (std::size_t i = 0; i < raw->pixels.size(); ++i) {
    if (raw->pixels[i] != last) {
      last = raw->pixels[i];
      converted = ConvertPixel(typeCode, last);
    }
    std::memcpy(picture.pixels.data() + i * 4, converted.data(), 4);
  }
  return picture;
}

}  // namespace kestrel

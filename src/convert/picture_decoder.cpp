#include "convert/picture_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "convert/pixels.h"

namespace kestrel {

namespace {

constexpr std::size_t kEndZone = 17;  // a zero count byte this close to the end ends the data

template <std::size_t pixelSize>
RawPixel Read(const std::uint8_t* p) {
  RawPixel pixel = 0;
  for (std::size_t i = 0; i < pixelSize; ++i) pixel |= static_cast<RawPixel>(p[i]) << (8 * i);
  return pixel;
}

// Decodes packets from offset 32 into `out` until `wanted` pixels are filled or the data ends;
// returns the number of pixels filled.
template <std::size_t pixelSize>
std::size_t DecodePackets(std::span<const std::uint8_t> file, RawPixel* out, std::size_t wanted) {
  const std::size_t size = file.size();
  std::size_t filled = 0;
  std::size_t pos = kGpfHeaderSize;
  // Once every row is full the rest of the data only gives rows that are dropped.
  while (filled < wanted && pos < size) {
    const std::uint8_t count = file[pos];
    if (count == 0 && pos + kEndZone >= size) break;
    ++pos;
    if (count < 128) {
      if (size - pos < pixelSize) break;
      const RawPixel pixel = Read<pixelSize>(file.data() + pos);
      pos += pixelSize;
      const std::size_t n = std::min<std::size_t>(count, wanted - filled);
      std::fill_n(out + filled, n, pixel);
      filled += n;
    } else {
      const std::size_t run = 256 - count;
      const std::size_t present = std::min(run, (size - pos) / pixelSize);
      const std::size_t take = std::min(present, wanted - filled);
      const std::uint8_t* in = file.data() + pos;
      for (std::size_t n = 0; n < take; ++n) out[filled + n] = Read<pixelSize>(in + n * pixelSize);
      filled += take;
      if (present < run) break;  // cut short by the end of the file
      pos += run * pixelSize;
    }
  }
  return filled;
}

template <std::uint8_t typeCode>
BmpPixel Convert(RawPixel pixel) {
  if constexpr (typeCode == kType8Bit) {
    return BIT8toRGBbin(static_cast<std::uint8_t>(pixel));
  } else if constexpr (typeCode == kType16Bit) {
    return BIT16toRGBbin(static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8));
  } else {
    return BIT24toRGBbin({static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                          static_cast<std::uint8_t>(pixel >> 16),
                          static_cast<std::uint8_t>(pixel >> 24)});
  }
}

template <std::uint8_t typeCode>
void ConvertAll(const RawPixel* raw, std::size_t n, std::uint8_t* out) {
  for (std::size_t i = 0; i < n; ++i) {
    const BmpPixel converted = Convert<typeCode>(raw[i]);
    std::memcpy(out + i * 4, converted.data(), 4);
  }
}

// 8-bit pixels through a table of all 256 conversions.
void Convert8BitAll(const RawPixel* raw, std::size_t n, std::uint8_t* out) {
  static const auto table = [] {
    std::array<BmpPixel, 256> converted{};
    for (unsigned q = 0; q < 256; ++q) converted[q] = BIT8toRGBbin(static_cast<std::uint8_t>(q));
    return converted;
  }();
  for (std::size_t i = 0; i < n; ++i) std::memcpy(out + i * 4, table[raw[i] & 0xFF].data(), 4);
}

// 32-bit pixels as whole words: what BIT24toRGBbin does to each, in a loop that vectorises.
void Convert32BitAll(const RawPixel* raw, std::size_t n, std::uint8_t* out) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr RawPixel kMarker = 0x00FFFFFF;  // FF FF FF 00
    constexpr RawPixel kClear = 0x00A9ABA9;   // A9 AB A9 00
    for (std::size_t i = 0; i < n; ++i) {
      const RawPixel word = raw[i] == kMarker ? kClear : raw[i];
      std::memcpy(out + i * 4, &word, 4);
    }
  } else {
    ConvertAll<kType32Bit>(raw, n, out);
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
  std::size_t filled = 0;
  switch (pixelSize) {
    case 1:
      filled = DecodePackets<1>(file, out, wanted);
      break;
    case 2:
      filled = DecodePackets<2>(file, out, wanted);
      break;
    default:
      filled = DecodePackets<4>(file, out, wanted);
      break;
  }

  // Rows the data did not complete, an unfinished last row included, are transparent.
  const std::size_t complete = picture.width == 0 ? 0 : filled / picture.width * picture.width;
  std::fill(out + complete, out + wanted, MarkerOf(typeCode));
  return picture;
}

BmpPixel ConvertPixel(std::uint8_t typeCode, RawPixel pixel) {
  switch (typeCode) {
    case kType8Bit:
      return Convert<kType8Bit>(pixel);
    case kType16Bit:
      return Convert<kType16Bit>(pixel);
    default:
      return Convert<kType32Bit>(pixel);
  }
}

void ConvertPixels(std::uint8_t typeCode, const RawPixel* raw, std::size_t n, std::uint8_t* out) {
  switch (typeCode) {
    case kType8Bit:
      Convert8BitAll(raw, n, out);
      break;
    case kType16Bit:
      ConvertAll<kType16Bit>(raw, n, out);
      break;
    default:
      Convert32BitAll(raw, n, out);
      break;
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
  ConvertPixels(raw->header.pType[0], raw->pixels.data(), raw->pixels.size(),
                picture.pixels.data());
  return picture;
}

}  // namespace kestrel

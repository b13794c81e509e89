/*
 * Tells from a type code how large picture data is: per pixel, at most, and for one given picture.
 * kPictureTypes decides which codes are known, and PixelSizeOf feeds the size sums. OwnPictureData
 * has to walk a compressed picture, since its length depends on its count bytes.
 */
#include "formats/picture_type.h"

#include <algorithm>

namespace kestrel {

bool IsKnownPictureType(std::uint8_t typeCode) {
  return std::find(kPictureTypes.begin(), kPictureTypes.end(), typeCode) != kPictureTypes.end();
}

std::size_t PixelSizeOf(std::uint8_t typeCode) {
  if (!IsKnownPictureType(typeCode)) return 0;
  switch (typeCode & 0x7F) {  // the pixel format: the code without its compression bit
    case kType8BitRaw:
      return 1;
    case kType4444Raw:
    case kType16BitRaw:
      return 2;
    case kType32BitRaw:
      return 4;
    default:
      return 0;
  }
}

std::uint64_t MaxPictureFileSize(std::uint8_t typeCode) {
  constexpr std::uint64_t kHeader = 32;
  constexpr std::uint64_t kFill = 16;
  constexpr std::uint64_t kSide = 255;
  auto most = [&](std::uint8_t code) -> std::uint64_t {
    if (code == kType1Bit) return kSide * ((kSide + 7) / 8);
    // The extra 1 is the count byte of a one-pixel packet: 0x8A gives 255 * 255 * 5 = 325125
    // bytes.
    const std::uint64_t perPixel = PixelSizeOf(code) + (IsCompressedType(code) ? 1 : 0);
    return kSide * kSide * perPixel;
  };
  std::uint64_t data = 0;
  if (IsKnownPictureType(typeCode)) {
    data = most(typeCode);
  } else {
    for (const std::uint8_t code : kPictureTypes) data = std::max(data, most(code));
  }
  return kHeader + data + kFill;
}

std::size_t PictureDataLength(std::uint8_t typeCode, std::uint8_t sX, std::uint8_t sY,
                              std::span<const std::uint8_t> data) {
  return OwnPictureData(typeCode, sX, sY, data).length;
}

OwnData OwnPictureData(std::uint8_t typeCode, std::uint8_t sX, std::uint8_t sY,
                       std::span<const std::uint8_t> data) {
  if (!IsKnownPictureType(typeCode)) return {};
  const std::size_t pixels = std::size_t{sX} * sY;
  std::size_t plain = 0;
  if (typeCode == kType1Bit) {
    plain = std::size_t{sY} * ((sX + 7u) / 8u);
  } else if (!IsCompressedType(typeCode)) {
    plain = pixels * PixelSizeOf(typeCode);
  } else {
    // count < 128: one pixel standing for `count` pixels; otherwise 256 - count pixels follow.
    const std::size_t pixelSize = PixelSizeOf(typeCode);
    std::size_t at = 0;
    std::size_t filled = 0;
    while (filled < pixels && at < data.size()) {
      const std::uint8_t count = data[at++];
      // With one-byte pixels, count 3 takes 1 more byte for 3 pixels and count 254 takes 2 for 2;
      // count 0 fills nothing but still moves on, so the loop ends.
      const std::size_t run = count < 128 ? count : 256u - count;
      at += count < 128 ? pixelSize : run * pixelSize;
      filled += run;
    }
    // The last packet may jump past the data, so the length is cut and a full pixel count alone
    // does not mean complete.
    return {std::min(at, data.size()), filled >= pixels && at <= data.size()};
  }
  // This length is not cut to the data: 10 x 10 pixels of 0x08 give 200 even with 50 bytes at
  // hand, marked incomplete.
  return {plain, plain <= data.size()};
}

}  // namespace kestrel

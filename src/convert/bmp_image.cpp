#include "convert/bmp_image.h"

#include <algorithm>
#include <cstring>

namespace kestrel {

namespace {

constexpr std::uint32_t kPixelsPerMetre = 5906;

void Put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A 4-byte size field, least significant byte first.
void PutSize(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The 54-byte header of a bitmap of the picture's size.
Bytes BmpHeader(int width, int height, std::uint8_t typeCode) {
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
  const std::size_t length = kBmpHeaderSize + rowBytes * static_cast<std::size_t>(height);
  Bytes bmp(kBmpHeaderSize, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  PutSize(bmp, 2, static_cast<std::uint32_t>(length));
  bmp[10] = static_cast<std::uint8_t>(kBmpHeaderSize);
  bmp[14] = 40;
  PutSize(bmp, 18, static_cast<std::uint32_t>(width));
  PutSize(bmp, 22, static_cast<std::uint32_t>(height));
  Put16(bmp, 26, 1);
  Put16(bmp, 28, 32);
  PutSize(bmp, 34, static_cast<std::uint32_t>(length - kBmpHeaderSize));
  if (typeCode == kType32Bit) {
    PutSize(bmp, 38, kPixelsPerMetre);
    PutSize(bmp, 42, kPixelsPerMetre);
  }
  return bmp;
}

// A bitmap of the picture's size with its header filled in and its rows still zero.
Bytes EmptyBmp(int width, int height, std::uint8_t typeCode) {
  Bytes bmp = BmpHeader(width, height, typeCode);
  bmp.resize(kBmpHeaderSize + static_cast<std::size_t>(width) * 4 * height, 0);
  return bmp;
}

}  // namespace

Bytes EncodeBmp(const DecodedPicture& picture) {
  Bytes bmp = EmptyBmp(picture.width, picture.height, picture.header.pType[0]);
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
  if (rowBytes == 0) return bmp;
  std::uint8_t* out = bmp.data() + kBmpHeaderSize;
  for (int row = picture.height - 1; row >= 0; --row) {
    std::memcpy(out, picture.pixels.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    out += rowBytes;
  }
  return bmp;
}

Bytes EncodeBmp(const RawPicture& picture) {
  const std::uint8_t typeCode = picture.header.pType[0];
  Bytes bmp = EmptyBmp(picture.width, picture.height, typeCode);
  const auto width = static_cast<std::size_t>(picture.width);
  if (width == 0) return bmp;
  std::uint8_t* out = bmp.data() + kBmpHeaderSize;
  for (int row = picture.height - 1; row >= 0; --row) {
    ConvertPixels(typeCode, picture.pixels.data() + static_cast<std::size_t>(row) * width, width,
                  out);
    out += width * 4;
  }
  return bmp;
}

void WriteBmp(RawPicture& picture, OutputFile& out) {
  const std::uint8_t typeCode = picture.header.pType[0];
  const auto width = static_cast<std::size_t>(picture.width);
  const auto height = static_cast<std::size_t>(picture.height);
  // A raw pixel and a bitmap pixel are 4 bytes each: each is converted where it stands, then
  // the rows swap ends, top row last.
  auto* rows = reinterpret_cast<std::uint8_t*>(picture.pixels.data());
  ConvertPixels(typeCode, picture.pixels.data(), picture.pixels.size(), rows);
  const std::size_t rowBytes = width * 4;
  for (std::size_t top = 0, bottom = height; top + 1 < bottom; ++top, --bottom) {
    std::swap_ranges(rows + top * rowBytes, rows + (top + 1) * rowBytes,
                     rows + (bottom - 1) * rowBytes);
  }
  out.Write(BmpHeader(picture.width, picture.height, typeCode));
  out.Write(rows, rowBytes * height);
}

}  // namespace kestrel

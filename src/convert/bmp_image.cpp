#include "convert/bmp_image.h"

#include <algorithm>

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

}  // namespace

BmpInPlace MakeBmpInPlace(RawPicture& picture) {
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
  return {BmpHeader(picture.width, picture.height, typeCode), {rows, rowBytes * height}};
}

void WriteBmp(RawPicture& picture, OutputFile& out) {
  const BmpInPlace bmp = MakeBmpInPlace(picture);
  out.Write(bmp.header);
  out.Write(bmp.rows.data(), bmp.rows.size());
}

}  // namespace kestrel

#pragma once

#include <cstdint>
#include <filesystem>

#include "core/bytes.h"

namespace kestrel {

// An image as 8-bit RGBA, rows top to bottom.
struct RgbaImage {
  int width = 0;
  int height = 0;
  Bytes rgba;  // width * height * 4 bytes: red, green, blue, alpha
  // A PNG with an alpha channel; a BMP whose fourth bytes are not all 0 or all 255.
  bool hasAlpha = false;
};

inline constexpr int kMaxPictureSide = 255;
// The longest image file read: a 255 x 255 picture needs far less in any PNG or BMP (the
// largest, 16-bit RGBA PNG stored without compression, about 520 KB), leaving room for
// what an editor adds beside the pixels.
inline constexpr std::uint64_t kMaxImageFileSize = 4 << 20;

// Reads a PNG or BMP image. Throws KestrelError naming the file when it cannot be read or
// decoded, when it is wider or higher than 255 pixels, longer than kMaxImageFileSize (refused
// before it is read), a bitmap cut short or a PNG whose data go on past its size.
RgbaImage LoadImage(const std::filesystem::path& path);
// The same for the bytes of an image file; `path` only names it in messages.
RgbaImage DecodeImage(const Bytes& file, const std::filesystem::path& path);

// The image as a PNG file (8-bit RGBA).
Bytes EncodePng(const RgbaImage& image);

}  // namespace kestrel

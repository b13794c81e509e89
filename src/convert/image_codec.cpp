#include "convert/image_codec.h"

#include <climits>
#include <cstring>
#include <optional>

#include "core/errors.h"
#include "convert/png_reader.h"
#include "core/file_io.h"

// PNG files go to our own reader on zlib (png_reader.cpp); the header-only decoder, which
// this file alone sees, reads bitmaps, once their sizes are checked here.
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STB_IMAGE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace kestrel {

namespace {

constexpr std::string_view kUnreadable = "Не удалось прочитать изображение ";
constexpr std::string_view kTooLarge = " больше 255 точек по ширине или высоте";
constexpr std::string_view kImagePrefix = "Изображение ";

constexpr std::string_view kCutShort = ": файл кончается раньше его точек";
constexpr std::string_view kTooMuchData = ": данных в нём больше, чем умещается в его размер";
constexpr std::string_view kTooLong = ": файл длиннее, чем бывает картинка 255 x 255 точек";

std::uint32_t Le32(const Bytes& file, std::size_t at) {
  return std::uint32_t{file[at]} | (std::uint32_t{file[at + 1]} << 8) |
         (std::uint32_t{file[at + 2]} << 16) | (std::uint32_t{file[at + 3]} << 24);
}

// True when an uncompressed bitmap ends before the rows its header declares: the decoder
// would give the missing rows as zeros.
bool BitmapCutShort(const Bytes& file) {
  constexpr std::size_t kInfoEnd = 34;  // up to and with the compression field
  // A header cut short is the decoder's to refuse.
  if (file.size() < kInfoEnd || Le32(file, 14) < 40 || file.size() < 14 + Le32(file, 14)) {
    return false;
  }
  const std::uint32_t offset = Le32(file, 10);
  const auto width = static_cast<std::int32_t>(Le32(file, 18));
  const auto height = static_cast<std::int32_t>(Le32(file, 22));
  const std::uint32_t bits = std::uint32_t{file[28]} | (std::uint32_t{file[29]} << 8);
  const std::uint32_t compression = Le32(file, 30);
  // Run-length bitmaps have no fixed size; their sides were checked by the caller.
  if (compression != 0 && compression != 3 && compression != 6) return false;
  if (width <= 0 || width > kMaxPictureSide || height == 0 || height > kMaxPictureSide ||
      height < -kMaxPictureSide) {
    return false;
  }
  const std::uint64_t rowBytes = (std::uint64_t{static_cast<std::uint32_t>(width)} * bits + 31) / 32 * 4;
  const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
  return file.size() < std::uint64_t{offset} + rowBytes * rows;
}

RgbaImage DecodeBitmap(const Bytes& file, const std::filesystem::path& path) {
  if (file.size() > static_cast<std::size_t>(INT_MAX)) {
    throw KestrelError(std::string(kUnreadable) + PathText(path));
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The size a header declares is checked before decoding: a few bytes may claim a gigabyte
  // of pixels. A top-down bitmap declares a negative height.
  auto tooLarge = [](int side) { return side > kMaxPictureSide || side < -kMaxPictureSide; };
  if (stbi_info_from_memory(file.data(), static_cast<int>(file.size()), &width, &height,
                            &channels) != 0 &&
      (tooLarge(width) || tooLarge(height))) {
    throw KestrelError(std::string(kImagePrefix) + PathText(path) + std::string(kTooLarge));
  }
  if (BitmapCutShort(file)) {
    throw KestrelError(std::string(kUnreadable) + PathText(path) + std::string(kCutShort));
  }
  stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width,
                                          &height, &channels, 4);
  // A bitmap may declare a height of 0 and still be decoded: it has no picture in it.
  if (pixels != nullptr && (width <= 0 || height <= 0)) {
    stbi_image_free(pixels);
    pixels = nullptr;
  }
  if (pixels == nullptr) throw KestrelError(std::string(kUnreadable) + PathText(path));
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  if (width > kMaxPictureSide || height > kMaxPictureSide) {
    throw KestrelError(std::string(kImagePrefix) + PathText(path) + std::string(kTooLarge));
  }
  if (channels == 4) {
    // A 32-bit bitmap's fourth bytes: all 0 (as the export writes them for 8- and 16-bit
    // pictures) come back as 255, and all of them opaque mean no alpha.
    for (std::size_t i = 3; i < image.rgba.size() && !image.hasAlpha; i += 4) {
      image.hasAlpha = image.rgba[i] != 255;
    }
  }
  return image;
}

}  // namespace

RgbaImage LoadImage(const std::filesystem::path& path) {
  // Refused before it is read: no picture needs a file this long.
  const auto size = RegularFileSize(path);
  if (size && *size > kMaxImageFileSize) {
    throw KestrelError(std::string(kUnreadable) + PathText(path) + std::string(kTooLong));
  }
  // Read through our own file layer so that wide (Cyrillic) paths work on every platform.
  return DecodeImage(ReadWholeFile(path), path);
}

RgbaImage DecodeImage(const Bytes& file, const std::filesystem::path& path) {
  const bool png = file.size() >= 4 && file[0] == 0x89 && file[1] == 'P' && file[2] == 'N' &&
                   file[3] == 'G';
  if (!png) return DecodeBitmap(file, path);
  auto decoded = DecodePng(file);
  if (auto* image = std::get_if<RgbaImage>(&decoded)) return std::move(*image);
  switch (std::get<PngFault>(decoded)) {
    case PngFault::kTooLarge:
      throw KestrelError(std::string(kImagePrefix) + PathText(path) + std::string(kTooLarge));
    case PngFault::kTooMuchData:
      throw KestrelError(std::string(kUnreadable) + PathText(path) + std::string(kTooMuchData));
    case PngFault::kUnreadable:
      break;
  }
  throw KestrelError(std::string(kUnreadable) + PathText(path));
}

}  // namespace kestrel

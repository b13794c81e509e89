#include "convert/image_codec.h"

#include <climits>
#include <cstring>
#include <optional>

#include "core/errors.h"
#include "core/file_io.h"

// The image decoder is header-only; this file is the one place that sees it.
#define STBI_ONLY_PNG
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

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// What the walk over a PNG's chunks found.
struct PngChunks {
  bool overlong = false;         // a chunk declares more bytes than the file has left
  std::optional<Bytes> cleaned;  // the file without its empty IDAT chunks, if it has any
};

// Walks the chunks of a PNG up to IEND. The decoder makes a buffer of the size that an IDAT
// chunk declares before it reads it (a few bytes may claim gigabytes), and copies an empty
// first IDAT chunk into a buffer that it has not made yet: the first is refused here, the
// second dropped, since it carries no data.
PngChunks WalkPngChunks(const Bytes& file) {
  constexpr std::size_t kSignature = 8;
  constexpr std::size_t kHead = 8;    // length and type; the decoder reads on from there
  constexpr std::size_t kFrame = 12;  // with the CRC behind the data
  PngChunks result;
  std::optional<Bytes>& kept = result.cleaned;
  auto from = [&file](std::uint64_t offset) {
    return file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, file.size()));
  };
  std::uint64_t at = kSignature;
  while (at <= file.size() && file.size() - at >= kHead) {
    const std::uint64_t length = BigEndian32(file.data() + at);
    const std::uint8_t* type = file.data() + at + 4;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (length > file.size() - at - kHead) {
      result.overlong = true;
      break;
    }
    const bool emptyData = length == 0 && std::memcmp(type, "IDAT", 4) == 0;
    if (emptyData && !kept) kept.emplace(file.begin(), from(at));
    if (kept && !emptyData) kept->insert(kept->end(), from(at), from(at + kFrame + length));
    at += kFrame + length;
  }
  if (kept) kept->insert(kept->end(), from(at), file.end());
  return result;
}

}  // namespace

RgbaImage LoadImage(const std::filesystem::path& path) {
  // Read through our own file layer so that wide (Cyrillic) paths work on every platform.
  return DecodeImage(ReadWholeFile(path), path);
}

RgbaImage DecodeImage(const Bytes& original, const std::filesystem::path& path) {
  if (original.size() > static_cast<std::size_t>(INT_MAX)) {
    throw KestrelError(std::string(kUnreadable) + PathText(path));
  }
  const bool png = original.size() >= 4 && original[0] == 0x89 && original[1] == 'P' &&
                   original[2] == 'N' && original[3] == 'G';
  const PngChunks chunks = png ? WalkPngChunks(original) : PngChunks{};
  if (chunks.overlong) throw KestrelError(std::string(kUnreadable) + PathText(path));
  const Bytes& file = chunks.cleaned ? *chunks.cleaned : original;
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
  if (png) {
    image.hasAlpha = channels == 2 || channels == 4;
  } else if (channels == 4) {
    // A 32-bit bitmap's fourth bytes: all 0 (as the export writes them for 8- and 16-bit
    // pictures) come back as 255, and all of them opaque mean no alpha.
    for (std::size_t i = 3; i < image.rgba.size() && !image.hasAlpha; i += 4) {
      image.hasAlpha = image.rgba[i] != 255;
    }
  }
  return image;
}

}  // namespace kestrel

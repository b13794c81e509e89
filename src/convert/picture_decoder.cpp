/*
 * Turns a picture file into pixels in two stages. DecodeRawPicture reads the header, then fills
 * one RawPixel per picture position from packets, plain pixels or bits; PictureToRgba or
 * ConvertPixels then turns those words into four output bytes each. The stages meet in MarkerOf:
 * positions the data leaves out hold that value, and the RGBA stage turns it into alpha 0. Type
 * codes are resolved by a switch outside the pixel loops, which run in templates fixed to one
 * pixel size or format.
 */
#include "convert/picture_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "convert/pixels.h"

namespace kestrel {

namespace {

constexpr std::size_t kEndZone = 17;  // a zero count byte this close to the end ends the data
constexpr RawPixel kNoBit = 2;        // a 0x01 pixel missing from the data
// The indices run backwards because bitmap pixels stand blue first and RGBA red first.
constexpr RgbaPixel kClearRgba = {kTransparencyColour[2], kTransparencyColour[1],
                                  kTransparencyColour[0], 0};

// The pixel format of a type code: the code without its compression bit.
constexpr std::uint8_t FormatOf(std::uint8_t typeCode) {
  // 0x88 and 0x08 both give 0x08, so a compressed type and its plain form share one conversion.
  return static_cast<std::uint8_t>(typeCode & 0x7F);
}

template <std::size_t pixelSize>
RawPixel Read(const std::uint8_t* p) {
  // The first byte lands lowest: bytes 00 E0 become 0xE000, the form MarkerOf compares with. The
  // caller must have checked that pixelSize bytes remain at p.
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
    // In a 100-byte file a zero count at offset 83 or later ends the data. At offset 82 it is an
    // ordinary packet of no pixels: its pixel bytes are skipped and nothing is filled.
    if (count == 0 && pos + kEndZone >= size) break;
    ++pos;
    if (count < 128) {
      if (size - pos < pixelSize) break;
      const RawPixel pixel = Read<pixelSize>(file.data() + pos);
      pos += pixelSize;
      // Packets run on across rows and may reach past the picture's last pixel, so the count is
      // clamped to the room left in `out`.
      const std::size_t n = std::min<std::size_t>(count, wanted - filled);
      std::fill_n(out + filled, n, pixel);
      filled += n;
    } else {
      // Counts from 128 up announce pixels stored one by one: 0xFE gives 2 of them, 0x80 the
      // longest run, 128.
      const std::size_t run = 256 - count;
      // The division keeps reads inside the file: for a run of 5 two-byte pixels with 7 bytes
      // left, 3 are present and taken, and the odd byte is ignored.
      const std::size_t present = std::min(run, (size - pos) / pixelSize);
      const std::size_t take = std::min(present, wanted - filled);
      const std::uint8_t* in = file.data() + pos;
      for (std::size_t n = 0; n < take; ++n) out[filled + n] = Read<pixelSize>(in + n * pixelSize);
      filled += take;
      if (present < run) break;  // cut short by the end of the file
      // Cannot pass the end of the file, as the whole run was found present. If `take` was smaller
      // than the run, `filled` has reached `wanted` and the loop ends.
      pos += run * pixelSize;
    }
  }
  return filled;
}

// Pixels stored one after the other from offset 32: as many as the data holds in whole.
template <std::size_t pixelSize>
void DecodePlain(std::span<const std::uint8_t> file, RawPixel* out, std::size_t wanted) {
  // The subtraction would wrap for a file shorter than its header; DecodeRawPicture has refused
  // those before. Positions from `present` on keep the marker they were filled with.
  const std::size_t present = std::min(wanted, (file.size() - kGpfHeaderSize) / pixelSize);
  const std::uint8_t* in = file.data() + kGpfHeaderSize;
  for (std::size_t i = 0; i < present; ++i) out[i] = Read<pixelSize>(in + i * pixelSize);
}

// Rows of ceil(width / 8) bytes, the leftmost pixel in the most significant bit; the bits
// behind a row's last pixel are padding.
void DecodeBits(std::span<const std::uint8_t> file, RawPixel* out, int width, int height) {
  const auto data = file.subspan(kGpfHeaderSize);
  const auto w = static_cast<std::size_t>(width);
  // A width of 10 takes 2 bytes a row; pixel 9 is then bit 6 of the second byte.
  const std::size_t rowBytes = (w + 7) / 8;
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t at = y * rowBytes + x / 8;
      // Offsets only grow from here, so no later pixel has data either; the rest keep kNoBit.
      if (at >= data.size()) return;
      out[y * w + x] = (data[at] >> (7 - x % 8)) & 1u;
    }
  }
}

template <std::uint8_t format>
BmpPixel Convert(RawPixel pixel) {
  // Splits the word back into the bytes Read joined, lowest first. The last branch takes whatever
  // is not 8 or 16 bit, so ToRgba handles 1-bit and 4444 pixels before it calls this.
  if constexpr (format == FormatOf(kType8Bit)) {
    return BIT8toRGBbin(static_cast<std::uint8_t>(pixel));
  } else if constexpr (format == FormatOf(kType16Bit)) {
    return BIT16toRGBbin(static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8));
  } else {
    return BIT24toRGBbin({static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                          static_cast<std::uint8_t>(pixel >> 16),
                          static_cast<std::uint8_t>(pixel >> 24)});
  }
}

template <std::uint8_t format>
void ConvertAll(const RawPixel* raw, std::size_t n, std::uint8_t* out) {
  for (std::size_t i = 0; i < n; ++i) {
    const BmpPixel converted = Convert<format>(raw[i]);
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
  // The mask keeps the index inside the table whatever the upper bits of the word hold.
  for (std::size_t i = 0; i < n; ++i) std::memcpy(out + i * 4, table[raw[i] & 0xFF].data(), 4);
}

// 32-bit pixels as whole words: what BIT24toRGBbin does to each, in a loop that vectorises.
void Convert32BitAll(const RawPixel* raw, std::size_t n, std::uint8_t* out) {
  // Copying a whole word gives the file's byte order only where the lowest byte is stored first;
  // elsewhere the pixels are split byte by byte.
  if constexpr (std::endian::native == std::endian::little) {
    constexpr RawPixel kMarker = 0x00FFFFFF;  // FF FF FF 00
    constexpr RawPixel kClear = 0x00A9ABA9;   // A9 AB A9 00
    for (std::size_t i = 0; i < n; ++i) {
      const RawPixel word = raw[i] == kMarker ? kClear : raw[i];
      std::memcpy(out + i * 4, &word, 4);
    }
  } else {
    ConvertAll<FormatOf(kType32Bit)>(raw, n, out);
  }
}

template <std::uint8_t format>
RgbaPixel ToRgba(RawPixel pixel) {
  if constexpr (format == kType1Bit) {
    if (pixel == kNoBit) return kClearRgba;
    return pixel != 0 ? RgbaPixel{0, 0, 0, 255} : RgbaPixel{255, 255, 255, 255};
  } else if constexpr (format == kType4444Raw) {
    // 0xF800 gives alpha 255, red 136, green 0 and blue 0. No marker test is needed: the missing
    // value 0x0000 gets alpha 0 from its own top nibble, with black as its colour.
    const auto nibble = [pixel](int shift) {
      return static_cast<std::uint8_t>(((pixel >> shift) & 0x0F) * 17);
    };
    return {nibble(8), nibble(4), nibble(0), nibble(12)};
  } else {
    // Tested on the raw value, before conversion, because 8- and 16-bit pixels that get past this
    // line are made opaque. A 32-bit pixel with a zero fourth byte that is not the marker keeps
    // its own colour at alpha 0.
    if (pixel == MarkerOf(format)) return kClearRgba;
    const BmpPixel bgr = Convert<format>(pixel);
    const std::uint8_t alpha = format == kType32BitRaw ? bgr[3] : 255;
    return {bgr[2], bgr[1], bgr[0], alpha};
  }
}

template <std::uint8_t format>
void ToRgbaAll(const RawPixel* raw, std::size_t n, std::uint8_t* out) {
  for (std::size_t i = 0; i < n; ++i) std::memcpy(out + i * 4, ToRgba<format>(raw[i]).data(), 4);
}

// 8-bit pixels through a table of all 256 conversions.
void ToRgba8BitAll(const RawPixel* raw, std::size_t n, std::uint8_t* out) {
  static const auto table = [] {
    std::array<RgbaPixel, 256> converted{};
    for (unsigned q = 0; q < 256; ++q) converted[q] = ToRgba<kType8BitRaw>(q);
    return converted;
  }();
  for (std::size_t i = 0; i < n; ++i) std::memcpy(out + i * 4, table[raw[i] & 0xFF].data(), 4);
}

}  // namespace

// Compares the full code, compression bit included, so the plain form of the same format is
// refused.
bool IsBitmapType(std::uint8_t typeCode) {
  return typeCode == kType8Bit || typeCode == kType16Bit || typeCode == kType32Bit;
}

RawPixel MarkerOf(std::uint8_t typeCode) {
  switch (FormatOf(typeCode)) {
    case kType1Bit:
      return kNoBit;
    case kType8BitRaw:
      return 0xC0;
    case kType4444Raw:
      return 0x0000;
    case kType16BitRaw:
      return 0xE000;
    default:
      return 0x00FFFFFF;
  }
}

std::optional<RawPicture> DecodeRawPicture(std::span<const std::uint8_t> file) {
  // Must come first: ParseGpfHeader gets only a pointer, and the decoders subtract the header size
  // from the file size.
  if (file.size() < kGpfHeaderSize) return std::nullopt;
  RawPicture picture;
  picture.header = ParseGpfHeader(file.data());
  const std::uint8_t typeCode = picture.header.pType[0];
  if (!IsKnownPictureType(typeCode)) return std::nullopt;
  picture.width = picture.header.sX;
  picture.height = picture.header.sY;

  const std::size_t wanted = static_cast<std::size_t>(picture.width) * picture.height;
  const RawPixel marker = MarkerOf(typeCode);
  // Filling with the marker first lets the decoders stop early at any point: what they do not
  // write already counts as missing.
  picture.pixels.assign(wanted, marker);
  RawPixel* out = picture.pixels.data();
  const std::size_t pixelSize = PixelSizeOf(typeCode);
  if (IsCompressedType(typeCode)) {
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
    // Rows the data did not complete, an unfinished last row included, are missing.
    const std::size_t complete = picture.width == 0 ? 0 : filled / picture.width * picture.width;
    // With width 10 and 27 pixels filled, `complete` is 20 and pixels 20 to 26 go back to the
    // marker. Width 0 is taken aside above to avoid dividing by zero.
    std::fill(out + complete, out + filled, marker);
    return picture;
  }
  // Unlike packets, these forms keep the pixels of an unfinished row. A pixel size of 0 means one
  // bit per pixel.
  switch (pixelSize) {
    case 0:
      DecodeBits(file, out, picture.width, picture.height);
      break;
    case 1:
      DecodePlain<1>(file, out, wanted);
      break;
    case 2:
      DecodePlain<2>(file, out, wanted);
      break;
    default:
      DecodePlain<4>(file, out, wanted);
      break;
  }
  return picture;
}

// Chooses the format anew on each call; PictureToRgba chooses once for a whole picture.
RgbaPixel PixelToRgba(std::uint8_t typeCode, RawPixel pixel) {
  switch (FormatOf(typeCode)) {
    case kType1Bit:
      return ToRgba<kType1Bit>(pixel);
    case kType8BitRaw:
      return ToRgba<kType8BitRaw>(pixel);
    case kType4444Raw:
      return ToRgba<kType4444Raw>(pixel);
    case kType16BitRaw:
      return ToRgba<kType16BitRaw>(pixel);
    default:
      return ToRgba<kType32BitRaw>(pixel);
  }
}

RgbaImage PictureToRgba(const RawPicture& picture) {
  RgbaImage image;
  image.width = picture.width;
  image.height = picture.height;
  image.hasAlpha = true;
  image.rgba.resize(picture.pixels.size() * 4);
  const RawPixel* raw = picture.pixels.data();
  const std::size_t n = picture.pixels.size();
  std::uint8_t* out = image.rgba.data();
  // The words carry no format of their own, so the header must stay the one they were decoded
  // with.
  switch (FormatOf(picture.header.pType[0])) {
    case kType1Bit:
      ToRgbaAll<kType1Bit>(raw, n, out);
      break;
    case kType8BitRaw:
      ToRgba8BitAll(raw, n, out);
      break;
    case kType4444Raw:
      ToRgbaAll<kType4444Raw>(raw, n, out);
      break;
    case kType16BitRaw:
      ToRgbaAll<kType16BitRaw>(raw, n, out);
      break;
    default:
      ToRgbaAll<kType32BitRaw>(raw, n, out);
      break;
  }
  return image;
}

std::optional<RgbaImage> DecodePictureRgba(std::span<const std::uint8_t> file) {
  const auto raw = DecodeRawPicture(file);
  if (!raw) return std::nullopt;
  return PictureToRgba(*raw);
}

// Needs a type that IsBitmapType accepts: full codes are matched here, and whatever is neither 8
// nor 16 bit is written as 32-bit words.
void ConvertPixels(std::uint8_t typeCode, const RawPixel* raw, std::size_t n, std::uint8_t* out) {
  switch (typeCode) {
    case kType8Bit:
      Convert8BitAll(raw, n, out);
      break;
    case kType16Bit:
      ConvertAll<FormatOf(kType16Bit)>(raw, n, out);
      break;
    default:
      Convert32BitAll(raw, n, out);
      break;
  }
}

}  // namespace kestrel

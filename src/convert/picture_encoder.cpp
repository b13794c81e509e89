#include "convert/picture_encoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <deque>
#include <limits>
#include <unordered_map>

#include "convert/pixels.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace {

constexpr std::uint8_t kMarker8 = 0xC0;
constexpr RawPixel kMarker16 = 0xE000;
constexpr RawPixel kMarker32 = 0x00FFFFFF;

constexpr int kMaxRun = 127;
constexpr int kMaxLiteral = 128;
constexpr std::uint8_t kKeepLastPixel = 0x01;  // see EncodePictureData

// The code of `bits` bits whose scaled value is nearest to `value`, the lower code on a tie.
unsigned NearestCodeSearch(int bits, unsigned value) {
  const unsigned codes = 1u << bits;
  unsigned best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (unsigned code = 0; code < codes; ++code) {
    const int distance = std::abs(ChannelScaleValue(bits, code) - static_cast<int>(value));
    if (distance < bestDistance) {
      best = code;
      bestDistance = distance;
    }
  }
  return best;
}

// The same through a table of all 256 values, made once for each width.
unsigned NearestCode(int bits, std::uint8_t value) {
  static const auto kTables = [] {
    std::array<std::array<std::uint8_t, 256>, 7> tables{};
    for (int width : {2, 3, 5, 6}) {
      for (unsigned v = 0; v < 256; ++v) {
        tables[static_cast<std::size_t>(width)][v] =
            static_cast<std::uint8_t>(NearestCodeSearch(width, v));
      }
    }
    return tables;
  }();
  return kTables[static_cast<std::size_t>(bits)][value];
}

struct Channels {
  int red, green, blue;
};

Channels Decoded8(unsigned code) {
  return {ChannelScaleValue(3, code >> 5), ChannelScaleValue(3, (code >> 2) & 0x07),
          ChannelScaleValue(2, code & 0x03)};
}

Channels Decoded16(unsigned code) {
  return {ChannelScaleValue(5, code >> 11), ChannelScaleValue(6, (code >> 5) & 0x3F),
          ChannelScaleValue(5, code & 0x1F)};
}

// The code other than `marker` whose decoded colour is nearest to the pixel (sum of squared
// channel differences), the lower code on a tie.
template <typename Decode>
RawPixel NearestOtherCode(unsigned codes, RawPixel marker, Channels pixel, Decode decode) {
  RawPixel best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  for (unsigned code = 0; code < codes; ++code) {
    if (code == marker) continue;
    const Channels c = decode(code);
    const long distance = static_cast<long>(c.red - pixel.red) * (c.red - pixel.red) +
                          static_cast<long>(c.green - pixel.green) * (c.green - pixel.green) +
                          static_cast<long>(c.blue - pixel.blue) * (c.blue - pixel.blue);
    if (distance < bestDistance) {
      best = code;
      bestDistance = distance;
    }
  }
  return best;
}

// NearestOtherCode for a colour whose nearest code is the marker. Few colours are, so each is
// searched once and kept.
template <typename Decode>
RawPixel AvoidMarker(unsigned codes, RawPixel marker, Channels pixel, Decode decode) {
  thread_local std::unordered_map<std::uint64_t, RawPixel> known;
  const std::uint64_t key =
      (std::uint64_t{marker} << 24) | (static_cast<std::uint64_t>(pixel.red) << 16) |
      (static_cast<std::uint64_t>(pixel.green) << 8) | static_cast<std::uint64_t>(pixel.blue);
  const auto found = known.find(key);
  if (found != known.end()) return found->second;
  const RawPixel code = NearestOtherCode(codes, marker, pixel, decode);
  known.emplace(key, code);
  return code;
}

void AppendPixel(Bytes& out, RawPixel pixel, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(pixel >> (8 * i)));
}

// Count-byte packets in the fewest bytes. They run on across rows, as the decoder reads them.
// cost[i], the bytes that pixels i.. take, never grows with i (dropping a pixel from the first
// packet never lengthens it), so of the runs at i the longest is best; of the literals, the one
// that minimises its length plus cost[j] at its end j, kept in a sliding window. On a tie a run
// of two or more wins, then the longest literal.
void AppendPackets(Bytes& out, std::size_t size, const std::vector<RawPixel>& pixels) {
  const std::size_t n = pixels.size();
  std::vector<std::size_t> cost(n + 1, 0);
  std::vector<std::int16_t> take(n, 0);      // > 0: a run of that many; < 0: a literal of minus it
  std::vector<std::size_t> equal(n + 1, 0);  // how many pixels from i on equal pixel i
  // Literal ends j in (i, i + kMaxLiteral], values cost[j] + j * size never rising from front
  // (smallest j) to back: the back is the least, the largest j among equals.
  std::deque<std::size_t> window;
  const auto value = [&](std::size_t j) { return cost[j] + j * size; };
  for (std::size_t i = n; i-- > 0;) {
    equal[i] = i + 1 < n && pixels[i + 1] == pixels[i] ? equal[i + 1] + 1 : 1;
    const std::size_t j = i + 1;
    while (!window.empty() && value(window.front()) > value(j)) window.pop_front();
    window.push_front(j);
    if (window.back() > i + kMaxLiteral) window.pop_back();
    const std::size_t end = window.back();
    const std::size_t literal = 1 + (end - i) * size + cost[end];
    const std::size_t run = std::min<std::size_t>(equal[i], kMaxRun);
    if (run >= 2 && 1 + size + cost[i + run] <= literal) {
      cost[i] = 1 + size + cost[i + run];
      take[i] = static_cast<std::int16_t>(run);
    } else {
      cost[i] = literal;
      take[i] = static_cast<std::int16_t>(-static_cast<int>(end - i));
    }
  }
  for (std::size_t i = 0; i < n;) {
    if (take[i] > 0) {
      out.push_back(static_cast<std::uint8_t>(take[i]));
      AppendPixel(out, pixels[i], size);
      i += static_cast<std::size_t>(take[i]);
    } else {
      const auto count = static_cast<std::size_t>(-take[i]);
      out.push_back(static_cast<std::uint8_t>(256 - count));
      for (std::size_t k = 0; k < count; ++k) AppendPixel(out, pixels[i + k], size);
      i += count;
    }
  }
}

// 0x01: rows of ceil(width / 8) bytes, the leftmost pixel in the most significant bit, the
// padding bits 0.
void AppendBits(Bytes& out, int width, const std::vector<RawPixel>& pixels) {
  if (width <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  const std::size_t rowBytes = (w + 7) / 8;
  for (std::size_t rowStart = 0; rowStart < pixels.size(); rowStart += w) {
    const std::size_t at = out.size();
    out.resize(at + rowBytes, 0);
    for (std::size_t x = 0; x < w && rowStart + x < pixels.size(); ++x) {
      if (pixels[rowStart + x] == 1) out[at + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
}

}  // namespace

RawPixel EncodePixel(std::uint8_t type, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                     std::uint8_t alpha) {
  const Channels pixel{red, green, blue};
  switch (type & 0x7F) {
    case kType1Bit: {
      // Black where the luminance (ITU-R BT.601 weights) is below 128; a transparent pixel is
      // left white, the screen behind it.
      if (alpha < 128) return 0;
      return 299 * red + 587 * green + 114 * blue < 128 * 1000 ? 1 : 0;
    }
    case kType8BitRaw: {
      if (alpha < 128) return kMarker8;
      const RawPixel code =
          (NearestCode(3, red) << 5) | (NearestCode(3, green) << 2) | NearestCode(2, blue);
      return code == kMarker8 ? AvoidMarker(256, kMarker8, pixel, Decoded8) : code;
    }
    case kType4444Raw: {
      // Each channel to its nearest nibble (n * 17), alpha included.
      const auto nibble = [](std::uint8_t v) { return static_cast<RawPixel>((v + 8) / 17); };
      return (nibble(alpha) << 12) | (nibble(red) << 8) | (nibble(green) << 4) | nibble(blue);
    }
    case kType16BitRaw: {
      if (alpha < 128) return kMarker16;
      const RawPixel code =
          (NearestCode(5, red) << 11) | (NearestCode(6, green) << 5) | NearestCode(5, blue);
      return code == kMarker16 ? AvoidMarker(65536, kMarker16, pixel, Decoded16) : code;
    }
    default: {
      // Bytes blue, green, red, alpha: alpha is kept as it is, only alpha 0 is the marker.
      if (alpha == 0) return kMarker32;
      return static_cast<RawPixel>(blue) | (static_cast<RawPixel>(green) << 8) |
             (static_cast<RawPixel>(red) << 16) | (static_cast<RawPixel>(alpha) << 24);
    }
  }
}

Bytes EncodePictureData(std::uint8_t type, int width, const std::vector<RawPixel>& pixels) {
  const std::size_t size = PixelSizeOf(type);
  Bytes out;
  if (IsCompressedType(type)) {
    out.reserve(pixels.size() * (size + 1) / 2 + kDataBlock);
    AppendPackets(out, size, pixels);
  } else if (size == 0) {
    AppendBits(out, width, pixels);
  } else {
    out.reserve(pixels.size() * size + kDataBlock);
    for (RawPixel pixel : pixels) AppendPixel(out, pixel, size);
  }
  // Building a PIT and PB keeps a picture's data without the zero bytes at its end, so a last
  // pixel ending in a zero byte (black, or the 32-bit marker) would lose it and the firmware
  // would read the next picture's first byte in its place. One non-zero byte behind the data
  // keeps it whole; decoders stop at the picture's last pixel and never read it.
  if (!out.empty() && out.back() == 0) out.push_back(kKeepLastPixel);
  out.resize(DataAreaLength(out.size()), 0);
  return out;
}

Bytes EncodePictureFile(const RgbaImage& image, std::uint8_t type, std::string_view magic,
                        std::uint8_t second) {
  std::vector<RawPixel> pixels;
  pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t at = 0; at + 3 < image.rgba.size(); at += 4) {
    const std::uint8_t red = image.rgba[at];
    const std::uint8_t green = image.rgba[at + 1];
    const std::uint8_t blue = image.rgba[at + 2];
    // Without alpha, the colour the bitmap export gives transparent pixels stands for them.
    const bool grey = red == 0xA9 && green == 0xAB && blue == 0xA9;
    const std::uint8_t alpha = image.hasAlpha ? image.rgba[at + 3] : grey ? 0 : 255;
    pixels.push_back(EncodePixel(type, red, green, blue, alpha));
  }
  GpfHeader header;
  header.gpfType = std::string(magic);
  header.sX = static_cast<std::uint8_t>(image.width);
  header.sY = static_cast<std::uint8_t>(image.height);
  header.pType = {type, second};
  const auto head = EncodeGpfHeader(header);
  Bytes file(head.begin(), head.end());
  const Bytes data = EncodePictureData(type, image.width, pixels);
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

bool ShowsTheSame(std::span<const std::uint8_t> existing,
                  std::span<const std::uint8_t> replacement) {
  if (existing.size() < kGpfHeaderSize || replacement.size() < kGpfHeaderSize) return false;
  const GpfHeader a = ParseGpfHeader(existing.data());
  const GpfHeader b = ParseGpfHeader(replacement.data());
  if (IsGpfMagic(a.gpfType) != IsGpfMagic(b.gpfType) || a.sX != b.sX || a.sY != b.sY ||
      a.pType[0] != b.pType[0]) {
    return false;
  }
  // Each as building keeps it: a pixel in the zero bytes at the end of the data is lost there.
  const auto built = [](std::span<const std::uint8_t> file) {
    const auto data = file.subspan(kGpfHeaderSize);
    return DecodePictureRgba(file.first(kGpfHeaderSize + KeptLength(data.data(), data.size())));
  };
  const auto before = built(existing);
  const auto after = built(replacement);
  if (!before || !after || before->rgba.size() != after->rgba.size()) return false;
  for (std::size_t at = 0; at + 3 < before->rgba.size(); at += 4) {
    const std::uint8_t* p = before->rgba.data() + at;
    const std::uint8_t* q = after->rgba.data() + at;
    if (p[3] == 0 && q[3] == 0) continue;
    if (!std::equal(p, p + 4, q)) return false;
  }
  return true;
}

}  // namespace kestrel

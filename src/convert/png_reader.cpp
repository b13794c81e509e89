// A PNG reader on zlib for files from anywhere: every size it uses comes from the header and is
// checked before anything is made, and the data are inflated into a buffer of the size the
// header allows, never further.
#include "convert/png_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

namespace kestrel {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kChunkFrame = 12;  // length, type, and the CRC behind the data

// PNG numbers are big-endian. Each shifted byte is widened to 32 unsigned bits first, so a top
// byte of 0x80 or more does not run into the sign of an int.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int depth = 0;
  int color = 0;
  bool interlaced = false;
  int channels = 0;
  int bitsPerPixel() const { return channels * depth; }
  // Lines end on whole bytes, so the bits are rounded up: 5 pixels of 2 bits are 10 bits, (10 + 7)
  // / 8 = 2 bytes.
  std::size_t LineBytes(std::uint32_t w) const {
    return (std::size_t{w} * static_cast<std::size_t>(bitsPerPixel()) + 7) / 8;
  }
};

// The seven passes of interlacing: first column and row, and the steps between them. A plain
// image is one pass over everything.
struct Pass {
  std::uint32_t x0, y0, dx, dy;
};
constexpr std::array<Pass, 7> kAdam7 = {{{0, 0, 8, 8},
                                         {4, 0, 8, 8},
                                         {0, 4, 4, 8},
                                         {2, 0, 4, 4},
                                         {0, 2, 2, 4},
                                         {1, 0, 2, 2},
                                         {0, 1, 1, 2}}};
constexpr Pass kWhole = {0, 0, 1, 1};

// How many columns or rows of an image fall into a pass, the last step rounded up: size 10, start
// 4, step 8 gives (6 + 7) / 8 = 1. The test keeps the unsigned subtraction from wrapping when the
// image ends before the pass starts.
std::uint32_t Span(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
  return size > start ? (size - start + step - 1) / step : 0;
}

// Colour types and the bit depths each allows; the number of samples of a pixel, 0 when the
// pair is not one that PNG has.
int ChannelsOf(int color, int depth) {
  const bool byteDepth = depth == 8 || depth == 16;
  const bool anyDepth = depth == 1 || depth == 2 || depth == 4 || byteDepth;
  switch (color) {
    case 0:
      return anyDepth ? 1 : 0;
    case 2:
      return byteDepth ? 3 : 0;
    case 3:
      // A palette index has at most 8 bits, which keeps every index within the 256 entries of
      // palette_.
      return anyDepth && depth != 16 ? 1 : 0;
    case 4:
      return byteDepth ? 2 : 0;
    case 6:
      return byteDepth ? 4 : 0;
    default:
      return 0;
  }
}

// Predicts a byte from its left (a), upper (b) and upper left (c) neighbours by taking the one
// nearest to a + b - c. For 10, 20, 12 the sum is 18, the distances are 8, 2, 6, and b is taken.
// Ties go to a, then b; another order would decode other bytes.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Undoes the filters of one pass in place: each line's filter byte, then its bytes.
bool Unfilter(std::uint8_t* data, std::size_t lineBytes, std::uint32_t lines, std::size_t bpp) {
  const std::uint8_t* previous = nullptr;
  for (std::uint32_t y = 0; y < lines; ++y) {
    const std::uint8_t filter = data[0];
    std::uint8_t* line = data + 1;
    for (std::size_t i = 0; i < lineBytes; ++i) {
      // The neighbours are read from bytes already undone, so lines and bytes must run in
      // ascending order. Beyond the left edge or above the first line of a pass they count as 0.
      const int a = i >= bpp ? line[i - bpp] : 0;
      const int b = previous ? previous[i] : 0;
      const int c = previous && i >= bpp ? previous[i - bpp] : 0;
      int add = 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          add = a;
          break;
        case 2:
          add = b;
          break;
        case 3:
          // The sum is an int and keeps its ninth bit: 200 and 100 average to 150.
          add = (a + b) / 2;
          break;
        case 4:
          add = Paeth(a, b, c);
          break;
        default:
          return false;
      }
      // Filters work modulo 256, so the cast drops the carry: 250 + 10 is stored as 4.
      line[i] = static_cast<std::uint8_t>(line[i] + add);
    }
    previous = line;
    data += lineBytes + 1;
  }
  return true;
}

// Sample `index` of a line at `depth` bits: the full value (up to 16 bits).
unsigned Sample(const std::uint8_t* line, std::size_t index, int depth) {
  if (depth == 8) return line[index];
  if (depth == 16) return (unsigned{line[2 * index]} << 8) | line[2 * index + 1];
  const std::size_t bit = index * static_cast<std::size_t>(depth);
  // The leftmost sample sits in the highest bits. Index 1 at depth 2 starts at bit 2, so the shift
  // is 8 - 2 - 2 = 4.
  const unsigned shift = 8 - static_cast<unsigned>(depth) - bit % 8;
  return (line[bit / 8] >> shift) & ((1u << depth) - 1);
}

// A sample as 8 bits: 16-bit ones keep their high byte, fewer bits are spread over 0..255.
std::uint8_t To8(unsigned value, int depth) {
  if (depth == 16) return static_cast<std::uint8_t>(value >> 8);
  if (depth == 8) return static_cast<std::uint8_t>(value);
  // Depths 1, 2 and 4 have maxima 1, 3 and 15, which all divide 255, so nothing is lost to
  // rounding: 5 of 15 becomes 85.
  return static_cast<std::uint8_t>(value * 255 / ((1u << depth) - 1));
}

// Decodes one file in a single Read: the chunks are walked in order, image data are inflated into
// raw_ as they come, and only when the end chunk is reached and raw_ is full are filters undone
// and pixels built. It keeps a reference to the file, which must outlive it.
class Reader {
 public:
  explicit Reader(const Bytes& file) : file_(file) {}

  std::variant<RgbaImage, PngFault> Read() {
    if (file_.size() < sizeof kSignature ||
        std::memcmp(file_.data(), kSignature, sizeof kSignature) != 0) {
      return PngFault::kUnreadable;
    }
    std::size_t at = sizeof kSignature;
    bool first = true;
    bool ended = false;
    while (!ended) {
      // The subtraction cannot wrap: `at` moves only past chunks already found to fit in the file.
      if (file_.size() - at < kChunkFrame) return PngFault::kUnreadable;
      const std::uint32_t length = Be32(file_.data() + at);
      const std::uint8_t* type = file_.data() + at + 4;
      // The length is compared with what is left instead of being added to `at`, so a huge value
      // cannot overflow the sum.
      if (length > file_.size() - at - kChunkFrame) return PngFault::kUnreadable;
      const std::uint8_t* data = type + 4;
      const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
      // One comparison refuses both a file that starts with another chunk and a second IHDR, which
      // would resize raw_ under the data already counted in filled_.
      if (first != isHeader) return PngFault::kUnreadable;
      first = false;
      if (isHeader) {
        if (const auto fault = ReadHeader(data, length)) return *fault;
      } else if (std::memcmp(type, "PLTE", 4) == 0) {
        if (length % 3 != 0 || length > 256 * 3) return PngFault::kUnreadable;
        paletteSize_ = length / 3;
        for (std::size_t i = 0; i < paletteSize_; ++i) {
          // Three colour bytes go into a slot of four. The fourth, alpha, keeps what ReadHeader or
          // a tRNS chunk put there.
          std::memcpy(&palette_[i * 4], data + i * 3, 3);
        }
      } else if (std::memcmp(type, "tRNS", 4) == 0) {
        ReadTransparency(data, length);
      } else if (std::memcmp(type, "IDAT", 4) == 0) {
        if (const auto fault = Inflate(data, length)) return *fault;
      } else if (std::memcmp(type, "IEND", 4) == 0) {
        ended = true;
      } else if ((type[0] & 0x20) == 0) {
        return PngFault::kUnreadable;  // a chunk that must be understood, and is not
      }
      at += kChunkFrame + length;
    }
    // Image data that end early are refused, not shown with zeros for the rest.
    if (filled_ < raw_.size()) return PngFault::kUnreadable;
    if (header_.color == 3 && paletteSize_ == 0) return PngFault::kUnreadable;
    return Assemble();
  }

  ~Reader() {
    // Reached from every early return of Read as well; the flag is set only once inflateInit has
    // succeeded.
    if (inflating_) inflateEnd(&stream_);
  }
  // A copy would end the same zlib stream a second time.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

 private:
  std::optional<PngFault> ReadHeader(const std::uint8_t* data, std::uint32_t length) {
    if (length != 13) return PngFault::kUnreadable;
    header_.width = Be32(data);
    header_.height = Be32(data + 4);
    header_.depth = data[8];
    header_.color = data[9];
    header_.interlaced = data[12] == 1;
    header_.channels = ChannelsOf(header_.color, header_.depth);
    if (header_.width == 0 || header_.height == 0 || header_.channels == 0 || data[10] != 0 ||
        data[11] != 0 || data[12] > 1) {
      return PngFault::kUnreadable;
    }
    // Checked before raw_ and the image are sized, so a header alone cannot ask for more memory
    // than the side limit allows.
    if (header_.width > kMaxPictureSide || header_.height > kMaxPictureSide) {
      return PngFault::kTooLarge;
    }
    std::size_t size = 0;
    for (const Pass& pass : Passes()) {
      const std::uint32_t w = Span(header_.width, pass.x0, pass.dx);
      const std::uint32_t h = Span(header_.height, pass.y0, pass.dy);
      // Each line has a filter byte in front, and a pass without pixels has no lines at all. An
      // interlaced 1 x 1 grey image of 8 bits has only its first pass: (1 + 1) * 1 = 2 bytes.
      if (w > 0 && h > 0) size += (header_.LineBytes(w) + 1) * h;
    }
    raw_.assign(size, 0);
    palette_.fill(0);
    // Entries start out opaque, so those a shorter tRNS chunk does not reach stay so.
    for (std::size_t i = 3; i < palette_.size(); i += 4) palette_[i] = 255;
    return std::nullopt;
  }

  void ReadTransparency(const std::uint8_t* data, std::uint32_t length) {
    if (header_.color == 3) {
      for (std::uint32_t i = 0; i < length && i < 256; ++i) palette_[i * 4 + 3] = data[i];
      paletteAlpha_ = true;
    } else if (header_.color == 0 && length >= 2) {
      // The key keeps all 16 bits, because Pixel compares it with samples before To8 shortens
      // them.
      key_ = {(unsigned{data[0]} << 8) | data[1], 0, 0};
      hasKey_ = true;
    } else if (header_.color == 2 && length >= 6) {
      key_ = {(unsigned{data[0]} << 8) | data[1], (unsigned{data[2]} << 8) | data[3],
              (unsigned{data[4]} << 8) | data[5]};
      hasKey_ = true;
    }
  }

  std::vector<Pass> Passes() const {
    return header_.interlaced ? std::vector<Pass>(kAdam7.begin(), kAdam7.end())
                              : std::vector<Pass>{kWhole};
  }

  // Inflates one data chunk into what is left of the buffer. Once the buffer is full, one byte
  // of room beyond it tells whether the data go on: if they do, the file is refused.
  std::optional<PngFault> Inflate(const std::uint8_t* data, std::uint32_t length) {
    if (raw_.empty()) return PngFault::kUnreadable;  // data before the header
    if (streamEnded_ || length == 0) return std::nullopt;
    // The image data are one zlib stream that may be cut between chunks at any byte, so its state
    // is set up once and carried from call to call.
    if (!inflating_) {
      std::memset(&stream_, 0, sizeof stream_);
      if (inflateInit(&stream_) != Z_OK) return PngFault::kUnreadable;
      inflating_ = true;
    }
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = length;
    while (stream_.avail_in > 0) {
      std::uint8_t beyond = 0;
      const bool full = filled_ == raw_.size();
      stream_.next_out = full ? &beyond : raw_.data() + filled_;
      stream_.avail_out = full ? 1u : static_cast<uInt>(raw_.size() - filled_);
      const uInt before = stream_.avail_out;
      const uInt inBefore = stream_.avail_in;
      const int result = inflate(&stream_, Z_NO_FLUSH);
      const uInt produced = before - stream_.avail_out;
      // A full buffer alone is no fault: the checksum at the end of the stream still takes input
      // while producing nothing.
      if (full && produced > 0) return PngFault::kTooMuchData;
      filled_ += produced;
      if (result == Z_STREAM_END) {
        streamEnded_ = true;
        break;
      }
      // Z_BUF_ERROR only says that no progress was possible, which the next test judges by the
      // counts.
      if (result != Z_OK && result != Z_BUF_ERROR) return PngFault::kUnreadable;
      // Without this a call that neither takes nor gives a byte would repeat forever.
      if (produced == 0 && stream_.avail_in == inBefore) return PngFault::kUnreadable;
    }
    return std::nullopt;
  }

  RgbaImage Assemble() {
    RgbaImage image;
    image.width = static_cast<int>(header_.width);
    image.height = static_cast<int>(header_.height);
    image.rgba.assign(std::size_t{header_.width} * header_.height * 4, 0);
    image.hasAlpha = header_.color == 4 || header_.color == 6 || (header_.color == 3 && paletteAlpha_);
    // Filters look back by whole pixels in bytes, but at least one: 16-bit RGB gives 48 / 8 = 6,
    // 1-bit grey gives 0 and is raised to 1.
    const std::size_t bpp = std::max<std::size_t>(1, static_cast<std::size_t>(header_.bitsPerPixel()) / 8);
    std::uint8_t* at = raw_.data();
    for (const Pass& pass : Passes()) {
      const std::uint32_t w = Span(header_.width, pass.x0, pass.dx);
      const std::uint32_t h = Span(header_.height, pass.y0, pass.dy);
      // Must match the size sum in ReadHeader, or `at` would drift from where the next pass
      // begins.
      if (w == 0 || h == 0) continue;
      const std::size_t lineBytes = header_.LineBytes(w);
      if (!Unfilter(at, lineBytes, h, bpp)) return Failed();
      for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* line = at + y * (lineBytes + 1) + 1;
        for (std::uint32_t x = 0; x < w; ++x) {
          // Puts a pass's pixel in its place in the whole image: in the second pass, x = 1 lands
          // in column 4 + 1 * 8 = 12.
          const std::size_t out =
              (std::size_t{pass.y0 + y * pass.dy} * header_.width + pass.x0 + x * pass.dx) * 4;
          Pixel(line, x, &image.rgba[out]);
        }
      }
      at += (lineBytes + 1) * h;
    }
    return image;
  }

  // Filter bytes are checked as the lines are undone; a bad one spoils the whole image.
  RgbaImage Failed() {
    badFilter_ = true;
    return {};
  }

  void Pixel(const std::uint8_t* line, std::uint32_t x, std::uint8_t* rgba) const {
    const int depth = header_.depth;
    const std::size_t first = std::size_t{x} * static_cast<std::size_t>(header_.channels);
    switch (header_.color) {
      case 0: {
        const unsigned g = Sample(line, first, depth);
        rgba[0] = rgba[1] = rgba[2] = To8(g, depth);
        // Compared at full depth: with key 0x1234 a sample 0x1235 stays opaque, though both show
        // as 0x12.
        rgba[3] = hasKey_ && g == key_[0] ? 0 : 255;
        break;
      }
      case 2: {
        const unsigned r = Sample(line, first, depth);
        const unsigned g = Sample(line, first + 1, depth);
        const unsigned b = Sample(line, first + 2, depth);
        rgba[0] = To8(r, depth);
        rgba[1] = To8(g, depth);
        rgba[2] = To8(b, depth);
        rgba[3] = hasKey_ && r == key_[0] && g == key_[1] && b == key_[2] ? 0 : 255;
        break;
      }
      case 3:
        // An index past the file's own palette still lies inside the array and finds the black
        // that ReadHeader filled in.
        std::memcpy(rgba, &palette_[Sample(line, first, depth) * 4], 4);
        break;
      case 4:
        rgba[0] = rgba[1] = rgba[2] = To8(Sample(line, first, depth), depth);
        rgba[3] = To8(Sample(line, first + 1, depth), depth);
        break;
      default:
        for (int c = 0; c < 4; ++c) rgba[c] = To8(Sample(line, first + c, depth), depth);
        break;
    }
  }

 public:
  // Assemble returns a plain image, so a bad filter byte is reported through this flag, which
  // DecodePng reads after Read.
  bool badFilter_ = false;

 private:
  const Bytes& file_;
  Header header_;
  Bytes raw_;
  // Bytes of raw_ inflated so far, over all data chunks; it never passes raw_.size().
  std::size_t filled_ = 0;
  std::array<std::uint8_t, 256 * 4> palette_{};
  std::size_t paletteSize_ = 0;
  bool paletteAlpha_ = false;
  std::array<unsigned, 3> key_{};
  bool hasKey_ = false;
  z_stream stream_{};
  bool inflating_ = false;
  bool streamEnded_ = false;
};

}  // namespace

std::variant<RgbaImage, PngFault> DecodePng(const Bytes& file) {
  Reader reader(file);
  auto result = reader.Read();
  // Tested before the result is used, which would otherwise be an empty image passed off as a
  // decoded one.
  if (reader.badFilter_) return PngFault::kUnreadable;
  return result;
}

}  // namespace kestrel

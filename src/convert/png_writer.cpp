// The PNG writer: 8-bit RGBA, no interlace, every line unfiltered, the image data compressed
// with fixed Huffman codes and matches against the pixel before and the line above only. That
// finds the flat areas and repeated lines that picture data is made of, at a small cost per
// byte; data it cannot compress is stored instead.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/image_codec.h"

namespace kestrel {

namespace {

constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kMaxStored = 65535;  // bytes of one stored block

void Put32(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// CRC-32 of PNG chunks, four bytes a step through four tables.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t n) {
  static const auto kTables = [] {
    std::array<std::array<std::uint32_t, 256>, 4> tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      tables[0][i] = c;
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
      for (std::size_t t = 1; t < 4; ++t) {
        tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
      }
    }
    return tables;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    crc ^= std::uint32_t{data[i]} | (std::uint32_t{data[i + 1]} << 8) |
           (std::uint32_t{data[i + 2]} << 16) | (std::uint32_t{data[i + 3]} << 24);
    crc = kTables[3][crc & 0xFF] ^ kTables[2][(crc >> 8) & 0xFF] ^ kTables[1][(crc >> 16) & 0xFF] ^
          kTables[0][crc >> 24];
  }
  for (; i < n; ++i) crc = kTables[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const Bytes& data) {
  constexpr std::uint32_t kBase = 65521;
  constexpr std::size_t kRun = 5552;  // bytes before the sums could overflow 32 bits
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::size_t start = 0; start < data.size(); start += kRun) {
    const std::size_t end = std::min(data.size(), start + kRun);
    for (std::size_t i = start; i < end; ++i) {
      a += data[i];
      b += a;
    }
    a %= kBase;
    b %= kBase;
  }
  return (b << 16) | a;
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

// Bits into bytes, least significant first, as deflate packs them, behind what `out` holds.
// The caller reserves room: at most 4 bytes past the bits put are written at a time.
class BitWriter {
 public:
  BitWriter(Bytes& out, std::size_t maxBytes) : out_(out), at_(out.size()) {
    out_.resize(at_ + maxBytes + 8);
  }
  void Put(std::uint32_t value, int count) {
    bits_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += count;
    if (count_ >= 32) {
      std::uint8_t* p = out_.data() + at_;
      p[0] = static_cast<std::uint8_t>(bits_);
      p[1] = static_cast<std::uint8_t>(bits_ >> 8);
      p[2] = static_cast<std::uint8_t>(bits_ >> 16);
      p[3] = static_cast<std::uint8_t>(bits_ >> 24);
      at_ += 4;
      bits_ >>= 32;
      count_ -= 32;
    }
  }
  // Writes the last bits and cuts `out` behind them.
  void Finish() {
    for (; count_ > 0; count_ -= 8) {
      out_[at_++] = static_cast<std::uint8_t>(bits_);
      bits_ >>= 8;
    }
    out_.resize(at_);
  }

 private:
  Bytes& out_;
  std::size_t at_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

// A Huffman code as written: its bits reversed (deflate sends codes from their top bit).
struct Code {
  std::uint16_t bits;
  std::uint8_t length;
};

constexpr Code Reversed(unsigned code, int length) {
  unsigned reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
  return {static_cast<std::uint16_t>(reversed), static_cast<std::uint8_t>(length)};
}

// The fixed literal/length codes of deflate.
constexpr std::array<Code, 288> kLiteralCodes = [] {
  std::array<Code, 288> codes{};
  for (unsigned v = 0; v < 288; ++v) {
    if (v < 144) {
      codes[v] = Reversed(0x30 + v, 8);
    } else if (v < 256) {
      codes[v] = Reversed(0x190 + v - 144, 9);
    } else if (v < 280) {
      codes[v] = Reversed(v - 256, 7);
    } else {
      codes[v] = Reversed(0xC0 + v - 280, 8);
    }
  }
  return codes;
}();

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// For each match length 3 to 258: its length symbol's index.
constexpr std::array<std::uint8_t, kMaxMatch + 1> kLengthIndex = [] {
  std::array<std::uint8_t, kMaxMatch + 1> index{};
  for (std::size_t length = kMinMatch; length <= kMaxMatch; ++length) {
    std::size_t i = 0;
    while (i + 1 < kLengthBase.size() && kLengthBase[i + 1] <= length) ++i;
    index[length] = static_cast<std::uint8_t>(i);
  }
  return index;
}();

// A distance's code, its extra bits and their count, written as one group.
struct DistanceCode {
  std::uint32_t bits;
  int count;
};

DistanceCode CodeOfDistance(std::size_t distance) {
  std::size_t i = 0;
  while (i + 1 < kDistanceBase.size() && kDistanceBase[i + 1] <= distance) ++i;
  const Code code = Reversed(static_cast<unsigned>(i), 5);
  return {code.bits | static_cast<std::uint32_t>((distance - kDistanceBase[i]) << 5),
          5 + kDistanceExtra[i]};
}

std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

// Bytes that data[at..] has in common with the bytes `distance` before, up to kMaxMatch; 0
// when fewer than 4 bytes are left or the first 4 differ (a match of 3 would gain little).
std::size_t MatchLength(const Bytes& data, std::size_t at, std::size_t distance) {
  if (distance > at || data.size() - at < 4) return 0;
  const std::uint8_t* here = data.data() + at;
  const std::uint8_t* there = here - distance;
  if (Load32(here) != Load32(there)) return 0;
  const std::size_t limit = std::min(kMaxMatch, data.size() - at);
  std::size_t n = 4;
  while (n < limit && here[n] == there[n]) ++n;
  return n;
}

// One deflate block with the fixed codes, appended to `out`; false (and `out` as it was) when
// it would be longer than `limit` bytes.
bool Compress(const Bytes& data, std::size_t lineBytes, Bytes& out, std::size_t limit) {
  const std::size_t start = out.size();
  // 9 bits a literal at most, and a match is never longer than its literals would be.
  BitWriter writer(out, data.size() * 9 / 8 + 16);
  writer.Put(1, 1);  // last block
  writer.Put(1, 2);  // fixed codes
  const std::size_t distances[2] = {4, lineBytes};
  const DistanceCode distanceCodes[2] = {CodeOfDistance(distances[0]),
                                         CodeOfDistance(distances[1])};
  std::size_t at = 0;
  while (at < data.size()) {
    const std::size_t byPixel = MatchLength(data, at, distances[0]);
    const std::size_t byLine = MatchLength(data, at, distances[1]);
    const int which = byLine > byPixel ? 1 : 0;
    const std::size_t best = which == 1 ? byLine : byPixel;
    if (best == 0) {
      const Code code = kLiteralCodes[data[at]];
      writer.Put(code.bits, code.length);
      ++at;
      continue;
    }
    const std::uint8_t index = kLengthIndex[best];
    const Code code = kLiteralCodes[257 + index];
    writer.Put(code.bits, code.length);
    writer.Put(static_cast<std::uint32_t>(best - kLengthBase[index]), kLengthExtra[index]);
    writer.Put(distanceCodes[which].bits, distanceCodes[which].count);
    at += best;
  }
  const Code end = kLiteralCodes[256];
  writer.Put(end.bits, end.length);
  writer.Finish();
  if (out.size() - start <= limit) return true;
  out.resize(start);
  return false;
}

// Stored blocks, appended to `out`: the data as it is, in pieces of at most 65535 bytes.
void Store(const Bytes& data, Bytes& out) {
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(kMaxStored, data.size() - at);
    out.push_back(at + n == data.size() ? 1 : 0);  // last block or not; stored
    out.push_back(static_cast<std::uint8_t>(n));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n));
    out.push_back(static_cast<std::uint8_t>(~n >> 8));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
               data.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < data.size());
}

std::size_t StoredLength(std::size_t n) { return n + (n / kMaxStored + 1) * 5; }

}  // namespace

Bytes EncodePng(const RgbaImage& image) {
  Bytes png;
  if (image.width <= 0 || image.height <= 0) return png;
  const auto width = static_cast<std::size_t>(image.width);
  const auto height = static_cast<std::size_t>(image.height);
  const std::size_t rowBytes = width * 4;

  // Each line behind its filter byte 0 (none).
  Bytes lines;
  lines.reserve((rowBytes + 1) * height);
  for (std::size_t y = 0; y < height; ++y) {
    lines.push_back(0);
    const auto* row = image.rgba.data() + y * rowBytes;
    lines.insert(lines.end(), row, row + rowBytes);
  }

  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.reserve(64 + StoredLength(lines.size()));
  png.assign(std::begin(kSignature), std::end(kSignature));
  Bytes header;
  Put32(header, static_cast<std::uint32_t>(width));
  Put32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, deflate, no interlace
  PutChunk(png, "IHDR", header);

  // The image data chunk, written in place: its length is filled in at the end.
  const std::size_t chunk = png.size();
  Put32(png, 0);
  png.insert(png.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});  // zlib: deflate, no dictionary
  if (!Compress(lines, rowBytes + 1, png, StoredLength(lines.size()))) Store(lines, png);
  Put32(png, Adler32(lines));
  const std::size_t length = png.size() - chunk - 8;
  for (int i = 0; i < 4; ++i) png[chunk + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  Put32(png, Crc32(png.data() + chunk + 4, length + 4));
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace kestrel

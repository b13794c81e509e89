/*
 * Builds PNG files in memory and checks what DecodePng makes of them. For the accepted images one
 * function supplies the samples: Lines packs and filters them, Deflate compresses the result and
 * Png wraps it in chunks, while the expected pixels are worked out from the same function. For the
 * refused ones the header and the compressed data are made to disagree, or one of them is
 * malformed, and the test checks which PngFault comes back. DeflatedZeros supplies the large
 * streams for those cases.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "convert/png_reader.h"

namespace kestrel {
namespace {

// PNG numbers are big-endian, so the highest byte goes first: 13 becomes 00 00 00 0D.
void Put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers type and data but not the length.
// That is why start is taken after the length has been written. Exactly four characters of type
// are copied, without the terminator.
void Chunk(Bytes& png, const char* type, const Bytes& data) {
  Put32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put32(png, static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

Bytes Deflate(const Bytes& raw) {
  // compressBound gives the worst case, so the buffer is large enough; compress2 then puts the
  // real length into size and the resize trims the rest.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot stand
  // in a function that returns one.
  EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
  out.resize(size);
  return out;
}

// Depth, colour type and sizes go into the header unchecked, so that a test can ask for a file
// that breaks the format. The extra chunks come between IHDR and IDAT, where a palette has to be.
Bytes Png(std::uint32_t w, std::uint32_t h, int depth, int color, bool interlaced,
          const Bytes& idat, const std::vector<std::pair<const char*, Bytes>>& extra = {}) {
  Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  Put32(header, w);
  Put32(header, h);
  header.insert(header.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(color),
                               0, 0, static_cast<std::uint8_t>(interlaced)});
  Chunk(png, "IHDR", header);
  for (const auto& [type, data] : extra) Chunk(png, type, data);
  Chunk(png, "IDAT", idat);
  Chunk(png, "IEND", {});
  return png;
}

// The samples of an image, packed into lines of `depth` bits and filtered: the filter of each
// line cycles through the five kinds, so every one is undone by the reader.
struct Samples {
  std::uint32_t w, h;
  int channels, depth;
  // Coordinates are those of the whole picture, also for interlaced passes. A value must be below
  // 2^depth, because Lines joins packed samples without masking them.
  std::function<unsigned(std::uint32_t x, std::uint32_t y, int c)> value;
};

// Picks the neighbour nearest to a + b - c, and on a tie prefers a, then b. With a 14, b 8 and c
// 10 the estimate is 12 and the distances are 2, 4 and 2, so a wins. A different tie order would
// not match the reader's.
int PaethOf(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

Bytes Lines(const Samples& s, bool interlaced) {
  struct Pass {
    std::uint32_t x0, y0, dx, dy;
  };
  // Start and step of the seven Adam7 passes, or one pass over everything. In a 13 x 11 picture
  // the first pass takes columns 0 and 8 of rows 0 and 8.
  const std::vector<Pass> passes =
      interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                 : std::vector<Pass>{{0, 0, 1, 1}};
  // Distance in bytes to the same byte of the pixel before. Pixels smaller than a byte use 1, as
  // the filters work on bytes: one 1-bit channel gives 0 from the division and is raised to 1.
  const std::size_t bpp = std::max(1, s.channels * s.depth / 8);
  Bytes raw;
  int filter = 0;
  for (const Pass& p : passes) {
    // Each pass is filtered as a picture of its own, so its first line has zeros above it. The
    // filter counter, in contrast, runs on from pass to pass.
    Bytes previous;
    for (std::uint32_t y = p.y0; y < s.h; y += p.dy) {
      Bytes line;
      unsigned bits = 0, acc = 0;
      for (std::uint32_t x = p.x0; x < s.w; x += p.dx) {
        for (int c = 0; c < s.channels; ++c) {
          const unsigned v = s.value(x, y, c);
          if (s.depth == 16) {
            line.push_back(static_cast<std::uint8_t>(v >> 8));
            line.push_back(static_cast<std::uint8_t>(v));
          } else {
            // The first sample lands in the highest bits. Depths 1, 2, 4 and 8 divide 8, so the
            // count reaches 8 exactly.
            acc = (acc << s.depth) | v;
            bits += static_cast<unsigned>(s.depth);
            if (bits == 8) {
              line.push_back(static_cast<std::uint8_t>(acc));
              acc = bits = 0;
            }
          }
        }
      }
      // A line starts on a byte boundary, so leftover bits move to the top of a last byte: 13
      // one-bit samples leave 5, shifted up by 3.
      if (bits > 0) line.push_back(static_cast<std::uint8_t>(acc << (8 - bits)));
      // A pass that has no column in a narrow picture adds nothing, not even a filter byte.
      if (line.empty()) continue;
      if (previous.empty()) previous.assign(line.size(), 0);
      raw.push_back(static_cast<std::uint8_t>(filter));
      for (std::size_t i = 0; i < line.size(); ++i) {
        const int a = i >= bpp ? line[i - bpp] : 0, b = previous[i],
                  c = i >= bpp ? previous[i - bpp] : 0;
        // Indexed by filter type. The sum is taken in int: 200 and 100 average to 150, where a
        // byte would wrap. The cast below then keeps the difference modulo 256. The neighbours are
        // unfiltered bytes, which the reader has restored by the time it needs them.
        const int predicted[] = {0, a, b, (a + b) / 2, PaethOf(a, b, c)};
        raw.push_back(static_cast<std::uint8_t>(line[i] - predicted[filter]));
      }
      previous = line;
      filter = (filter + 1) % 5;
    }
  }
  return raw;
}

TEST(PngReaderTest, EveryColourTypeDepthAndInterlacing) {
  // With 13 columns, lines of 1, 2 and 4 bits end inside a byte, so the padding is exercised too.
  const std::uint32_t w = 13, h = 11;
  auto sample = [](int depth) {
    return [depth](std::uint32_t x, std::uint32_t y, int c) {
      return (x * 37 + y * 101 + static_cast<unsigned>(c) * 59) % (1u << depth);
    };
  };
  auto to8 = [](unsigned v, int depth) {
    // A 16-bit sample keeps its high byte; smaller ones are stretched to 0 to 255, so 2 at depth 2
    // gives 170.
    return static_cast<std::uint8_t>(depth == 16 ? v >> 8 : v * 255 / ((1u << depth) - 1));
  };
  struct Case {
    int color, depth;
  };
  const Case cases[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                        {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  // The palette: entry i is (i, 255 - i, i * 3), the first four of them half transparent.
  Bytes palette, alphas(4, 128);
  for (int i = 0; i < 256; ++i) {
    palette.insert(palette.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                   static_cast<std::uint8_t>(i * 3)});
  }
  for (const bool interlaced : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("colour " + std::to_string(c.color) + ", depth " + std::to_string(c.depth) +
                   (interlaced ? ", interlaced" : ""));
      const int channels = c.color == 0 || c.color == 3 ? 1 : c.color == 4 ? 2 : c.color == 2 ? 3 : 4;
      const Samples s{w, h, channels, c.depth, sample(c.depth)};
      std::vector<std::pair<const char*, Bytes>> extra;
      if (c.color == 3) extra = {{"PLTE", palette}, {"tRNS", alphas}};
      const auto decoded =
          DecodePng(Png(w, h, c.depth, c.color, interlaced, Deflate(Lines(s, interlaced)), extra));
      ASSERT_TRUE(std::holds_alternative<RgbaImage>(decoded));
      const RgbaImage& image = std::get<RgbaImage>(decoded);
      ASSERT_EQ(image.width, 13);
      ASSERT_EQ(image.height, 11);
      // Colour type 3 counts as having alpha here because each palette image is given a tRNS
      // chunk.
      EXPECT_EQ(image.hasAlpha, c.color == 4 || c.color == 6 || c.color == 3);
      for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
          std::array<std::uint8_t, 4> want{};
          const auto v = [&](int ch) { return s.value(x, y, ch); };
          switch (c.color) {
            case 0:
              want = {to8(v(0), c.depth), to8(v(0), c.depth), to8(v(0), c.depth), 255};
              break;
            case 2:
              want = {to8(v(0), c.depth), to8(v(1), c.depth), to8(v(2), c.depth), 255};
              break;
            case 3:
              want = {palette[v(0) * 3], palette[v(0) * 3 + 1], palette[v(0) * 3 + 2],
                      static_cast<std::uint8_t>(v(0) < 4 ? 128 : 255)};
              break;
            case 4:
              want = {to8(v(0), c.depth), to8(v(0), c.depth), to8(v(0), c.depth),
                      to8(v(1), c.depth)};
              break;
            default:
              want = {to8(v(0), c.depth), to8(v(1), c.depth), to8(v(2), c.depth),
                      to8(v(3), c.depth)};
          }
          const std::uint8_t* got = &image.rgba[(y * w + x) * 4];
          ASSERT_EQ((std::array<std::uint8_t, 4>{got[0], got[1], got[2], got[3]}), want)
              << x << "," << y;
        }
      }
    }
  }
}

// Data streamed through deflate in pieces, so that a PNG claiming a gigabyte of pixels is made
// without a gigabyte in memory.
Bytes DeflatedZeros(std::size_t n) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  const Bytes zeros(1 << 20, 0);
  Bytes out;
  std::uint8_t buffer[1 << 16];
  // Runs at least once: with n at 0 it feeds nothing but still finishes, giving a valid empty
  // stream. The zeros are fed in pieces of up to 1 MB.
  while (true) {
    const std::size_t take = std::min(n, zeros.size());
    n -= take;
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(take);
    const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result;
    // A completely filled buffer means deflate may hold more output, so it is called again until
    // it leaves room.
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      result = deflate(&z, flush);
      out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
    if (result == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

TEST(PngReaderTest, RefusesWhatItsHeaderDoesNotAllow) {
  // A 255 x 255 RGBA picture takes 255 * (255 * 4 + 1) bytes of data.
  const std::size_t exact = 255 * (255 * 4 + 1);
  struct Case {
    const char* what;
    Bytes png;
    std::optional<PngFault> fault;
  };
  // The first byte of the lines is the filter type of row 0, and 5 is the first number past the
  // five kinds.
  Bytes badFilter = Lines({2, 2, 4, 8, [](auto, auto, int) { return 1u; }}, false);
  badFilter[0] = 5;
  // The sizes are chosen so that one thing is wrong at a time. The row of 256 pixels gets its
  // proper 256 * 4 + 1 = 1025 bytes, and the palette pixel gets a filter byte and an index, so
  // neither can fail for its amount of data.
  const Case cases[] = {
      {"exactly the data of its size", Png(255, 255, 8, 6, false, DeflatedZeros(exact)), {}},
      {"one byte more", Png(255, 255, 8, 6, false, DeflatedZeros(exact + 1)),
       PngFault::kTooMuchData},
      // 256 MB of zeros in 256 KB: refused once the half megabyte is full.
      {"a bomb of 256 MB", Png(255, 255, 8, 6, false, DeflatedZeros(256u << 20)),
       PngFault::kTooMuchData},
      {"one byte less", Png(255, 255, 8, 6, false, DeflatedZeros(exact - 1)),
       PngFault::kUnreadable},
      {"wider than a picture", Png(256, 1, 8, 6, false, DeflatedZeros(1025)),
       PngFault::kTooLarge},
      {"0 rows", Png(1, 0, 8, 6, false, DeflatedZeros(0)), PngFault::kUnreadable},
      {"a depth the colour type does not have", Png(1, 1, 4, 2, false, DeflatedZeros(3)),
       PngFault::kUnreadable},
      {"an unknown filter", Png(2, 2, 8, 6, false, Deflate(badFilter)), PngFault::kUnreadable},
      {"a palette image without a palette", Png(1, 1, 8, 3, false, DeflatedZeros(2)),
       PngFault::kUnreadable},
      {"not deflate data", Png(1, 1, 8, 6, false, Bytes(20, 0xFF)), PngFault::kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto decoded = DecodePng(c.png);
    if (c.fault) {
      ASSERT_TRUE(std::holds_alternative<PngFault>(decoded));
      EXPECT_EQ(std::get<PngFault>(decoded), *c.fault);
    } else {
      EXPECT_TRUE(std::holds_alternative<RgbaImage>(decoded));
    }
  }
}

}  // namespace
}  // namespace kestrel

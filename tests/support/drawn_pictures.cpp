/*
 * Draws plain shapes as RGBA pixels, encodes them as picture data and puts them into a fullflash
 * builder. Draw asks a Shape about every point, RecognisableDrawings collects the results, and
 * DrawingData turns each into the bytes of its type. DrawPictures hands those bytes to the builder
 * by list position and returns the drawings, so a test can compare decoded pixels with the ones
 * drawn.
 */
#include "drawn_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "convert/image_codec.h"
#include "core/file_io.h"

namespace kestrel::testing {

namespace {

using Rgba = std::array<std::uint8_t, 4>;

constexpr Rgba kClear = {0, 0, 0, 0};
constexpr Rgba kRed = {0xFF, 0, 0, 0xFF};
constexpr Rgba kGreen = {0, 0xFF, 0, 0xFF};
constexpr Rgba kBlue = {0, 0, 0xFF, 0xFF};
constexpr Rgba kYellow = {0xFF, 0xFF, 0, 0xFF};
constexpr Rgba kMagenta = {0xFF, 0, 0xFF, 0xFF};
constexpr Rgba kCyan = {0, 0xFF, 0xFF, 0xFF};
constexpr Rgba kWhite = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr Rgba kBlack = {0, 0, 0, 0xFF};
// The narrower types cannot be relied on to keep 0x80: 8 and 16 bit store no partial alpha at all.
// This colour and the two half transparent ones therefore belong in 32 bit drawings only.
constexpr Rgba kOrange = {0xFF, 0x80, 0, 0xFF};
constexpr Rgba kHalfRed = {0xFF, 0, 0, 0x80};
constexpr Rgba kHalfBlue = {0, 0, 0xFF, 0x80};

// Whether the point (x, y) of a w x h picture belongs to the shape.
using Shape = std::function<bool(int x, int y, int w, int h)>;

bool Disc(int x, int y, int w, int h) {
  // Pixel centres are scaled to a unit square, so a picture that is not square gets an ellipse
  // touching all four sides. The 0.25 below is the radius 0.5 squared.
  const double dx = (x + 0.5) / w - 0.5;
  const double dy = (y + 0.5) / h - 0.5;
  return dx * dx + dy * dy <= 0.25;
}
bool Ring(int x, int y, int w, int h) {
  const double dx = (x + 0.5) / w - 0.5;
  const double dy = (y + 0.5) / h - 0.5;
  const double r = dx * dx + dy * dy;
  // The inner bound is 0.3 squared, which leaves a band from 0.3 to 0.5 of the side.
  return r <= 0.25 && r >= 0.09;
}
bool Frame(int x, int y, int w, int h) {
  // The border is a sixth of the shorter side but at least 2 pixels: 48 x 32 gives 32 / 6 = 5.
  const int t = std::max(2, std::min(w, h) / 6);
  return x < t || y < t || x >= w - t || y >= h - t;
}
bool Triangle(int x, int y, int w, int h) {
  // Point up, base along the bottom.
  const double half = (y + 1.0) / h * w / 2;
  // The half width grows evenly by row. At 48 x 40 the top row has 0.6, which takes in just
  // columns 23 and 24, and the bottom row has 24, the full width.
  return std::abs(x + 0.5 - w / 2.0) <= half;
}
bool Diamond(int x, int y, int w, int h) {
  // The distances from the centre, as fractions of each side, are added, which puts the four
  // corners at the middles of the sides.
  return std::abs((x + 0.5) / w - 0.5) + std::abs((y + 0.5) / h - 0.5) <= 0.5;
}
bool Plus(int x, int y, int w, int h) {
  // Each arm is a third of the picture wide: at w = 36 the columns 12 to 23 pass.
  return std::abs(x + 0.5 - w / 2.0) < w / 6.0 || std::abs(y + 0.5 - h / 2.0) < h / 6.0;
}
// A battery lying on its side: a frame with a nub on the right and three bars inside.
bool Battery(int x, int y, int w, int h) {
  // The nub takes the last tenth of the width. At 60 x 28 the body is columns 0 to 53, and the nub
  // is columns 54 to 59 in rows 9 to 18.
  const int body = w - w / 10;
  if (x >= body) return y >= h / 3 && y < h - h / 3;
  if (x < 2 || y < 2 || x >= body - 2 || y >= h - 2) return true;
  // Bars repeat every third of the body with a gap of 3. For a body of 54 they start at columns 4,
  // 22 and 40, each 15 wide, the last one running into the frame. The test for inner >= 0 is
  // needed because a negative remainder would also pass as less than the bar width.
  const int inner = x - 4;
  return y >= 4 && y < h - 4 && inner >= 0 && inner % (body / 3) < body / 3 - 3;
}

Drawing Draw(std::string name, std::uint8_t type, int w, int h, const Shape& shape, Rgba colour) {
  Drawing d{std::move(name), type, w, h, {}};
  // Pixels are stored row by row from the top, the order DrawingData counts on when it looks one
  // up as y * width + x.
  d.rgba.reserve(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // 1 bit has no transparency: its ground is white.
    for (int x = 0; x < w; ++x) {
      d.rgba.push_back(shape(x, y, w, h) ? colour : (type == 0x01 ? kWhite : kClear));
    }
  }
  return d;
}

// The raw pixel bytes of one colour in a type; the type's marker where it is transparent.
void AppendPixel(Bytes& out, std::uint8_t type, const Rgba& c) {
  type = static_cast<std::uint8_t>(type | 0x80);  // stored pixel after pixel or in packets alike
  if (type == 0x87) {
    // Four bits each of alpha, red, green and blue from the top, low byte first: opaque red is
    // 0xFF00, stored as 00 FF. A clear pixel needs no marker, its alpha bits being 0.
    const unsigned v = (c[3] >> 4) << 12 | (c[0] >> 4) << 8 | (c[1] >> 4) << 4 | c[2] >> 4;
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  } else if (type == 0x85) {
    // Three bits of red, three of green, two of blue. The marker 0xC0 equals a red of 6 with no
    // green or blue, so a drawn colour must not reduce to it; full red gives 0xE0.
    out.push_back(c[3] == 0
                      ? 0xC0
                      : static_cast<std::uint8_t>((c[0] >> 5) << 5 | (c[1] >> 5) << 2 | c[2] >> 6));
  } else if (type == 0x88) {
    // Red, green and blue take 5, 6 and 5 bits. The marker 0xE000 is what a red of 28 out of 31
    // would give, while full red is 0xF800, so the two stay apart.
    const unsigned v = c[3] == 0 ? 0xE000u : ((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3);
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  } else if (c[3] == 0) {
    // Transparent pixels are stored as white with zero alpha, not as the zeros of kClear.
    out.insert(out.end(), {0xFF, 0xFF, 0xFF, 0x00});
  } else {
    // The stored order is blue, green, red, alpha: kOrange becomes 00 80 FF FF.
    out.insert(out.end(), {c[2], c[1], c[0], c[3]});
  }
}

}  // namespace

// A drawing's place in this list is its picture number in DrawPictures. The 27 entries fill
// numbers 0 to 26, right up to kUnknownPicture (0x1B = 27), so one more makes DrawPictures throw
// unless that constant moves too.
std::vector<Drawing> RecognisableDrawings() {
  return {
      Draw("красный круг, 8 бит", 0x85, 40, 40, Disc, kRed),
      Draw("зелёная рамка, 8 бит", 0x85, 32, 32, Frame, kGreen),
      Draw("синий треугольник, 8 бит", 0x85, 48, 40, Triangle, kBlue),
      Draw("жёлтый ромб, 8 бит", 0x85, 36, 36, Diamond, kYellow),
      Draw("чёрная батарейка, 8 бит", 0x85, 60, 28, Battery, kBlack),
      Draw("синий круг, 16 бит", 0x88, 40, 40, Disc, kBlue),
      Draw("красный плюс, 16 бит", 0x88, 36, 36, Plus, kRed),
      Draw("голубое кольцо, 16 бит", 0x88, 44, 44, Ring, kCyan),
      Draw("зелёный треугольник, 16 бит", 0x88, 40, 48, Triangle, kGreen),
      Draw("жёлтая батарейка, 16 бит", 0x88, 60, 28, Battery, kYellow),
      Draw("пурпурный ромб, 32 бита", 0x8A, 40, 40, Diamond, kMagenta),
      Draw("зелёное кольцо, 32 бита", 0x8A, 44, 44, Ring, kGreen),
      Draw("полупрозрачный красный круг, 32 бита", 0x8A, 40, 40, Disc, kHalfRed),
      Draw("оранжевый плюс, 32 бита", 0x8A, 32, 32, Plus, kOrange),
      Draw("голубая рамка, 32 бита", 0x8A, 48, 32, Frame, kCyan),
      Draw("чёрный круг, 1 бит", 0x01, 36, 36, Disc, kBlack),
      Draw("чёрная батарейка, 1 бит", 0x01, 60, 28, Battery, kBlack),
      Draw("красный ромб, 8 бит без сжатия", 0x05, 32, 32, Diamond, kRed),
      Draw("синяя рамка, 8 бит без сжатия", 0x05, 40, 28, Frame, kBlue),
      Draw("пурпурное кольцо, 16 бит без сжатия", 0x08, 40, 40, Ring, kMagenta),
      Draw("зелёный плюс, 16 бит без сжатия", 0x08, 32, 32, Plus, kGreen),
      Draw("жёлтый треугольник, 32 бита без сжатия", 0x0A, 40, 36, Triangle, kYellow),
      Draw("полупрозрачный синий круг, 32 бита без сжатия", 0x0A, 36, 36, Disc, kHalfBlue),
      Draw("голубой треугольник, 4444 без сжатия", 0x07, 36, 36, Triangle, kCyan),
      Draw("красная рамка, 4444 без сжатия", 0x07, 36, 28, Frame, kRed),
      Draw("зелёный ромб, 4444", 0x87, 36, 36, Diamond, kGreen),
      Draw("пурпурная батарейка, 4444", 0x87, 60, 28, Battery, kMagenta),
  };
}

Bytes DrawingData(const Drawing& drawing) {
  Bytes out;
  const auto at = [&drawing](int x, int y) {
    return drawing.rgba[static_cast<std::size_t>(y) * drawing.width + x];
  };
  for (int y = 0; y < drawing.height; ++y) {
    if (drawing.type == 0x01) {
      // Rows of whole bytes, the leftmost pixel in the top bit, 1 for black.
      for (int x = 0; x < drawing.width; x += 8) {
        std::uint8_t bits = 0;
        // The width check leaves the spare bits of a row's last byte at 0: a 36 pixel row takes 5
        // bytes, the last with 4 spare bits.
        for (int k = 0; k < 8 && x + k < drawing.width; ++k) {
          // Red alone decides, which is enough because a 1 bit drawing holds only black and white.
          if (at(x + k, y)[0] == 0) bits |= static_cast<std::uint8_t>(0x80 >> k);
        }
        out.push_back(bits);
      }
    } else if (drawing.type < 0x80) {
      for (int x = 0; x < drawing.width; ++x) AppendPixel(out, drawing.type, at(x, y));
    } else {
      for (int x = 0; x < drawing.width; x += 128) {
        const int count = std::min(128, drawing.width - x);
        // The lead byte is the negated pixel count as a byte: 40 pixels give 216 (0xD8), followed
        // by 40 pixels. Packets start afresh on each row.
        out.push_back(static_cast<std::uint8_t>(256 - count));
        for (int k = 0; k < count; ++k) AppendPixel(out, drawing.type, at(x + k, y));
      }
    }
  }
  // The data must not end in a zero byte, or the length a picture file gives back is short.
  if (!out.empty() && out.back() == 0) out.push_back(0x01);
  // An added byte lies behind the last row, so no pixel changes. A 4444 drawing with a clear last
  // pixel, stored as 00 00, gets one.
  return out;
}

std::filesystem::path WriteWhitePng(const std::filesystem::path& path, int side) {
  OutputFile out(path);
  out.Write(EncodePng({side, side, Bytes(static_cast<std::size_t>(side) * side * 4, 0xFF), true}));
  out.Commit();
  return path;
}

std::vector<Drawing> DrawPictures(FullflashBuilder& fullflash) {
  const std::vector<Drawing> drawings = RecognisableDrawings();
  int n = 0;
  // Checked before anything is written to the builder, since a longer list would have its drawing
  // at kUnknownPicture overwritten with the unknown type.
  if (drawings.size() > kUnknownPicture) throw std::logic_error("too many drawings");
  for (const Drawing& d : drawings) {
    // Width and height are narrowed to one byte, so a drawing may be at most 255 pixels either
    // way.
    fullflash.PictureData(n++, static_cast<std::uint8_t>(d.width),
                          static_cast<std::uint8_t>(d.height), {d.type, 0}, DrawingData(d));
  }
  fullflash.PictureType(kUnknownPicture, kUnknownType);
  return drawings;
}

// The builder is returned after writing, so that the caller can ask it about the file it produced.
FullflashBuilder WriteDrawnFullflash(const std::filesystem::path& path) {
  FullflashBuilder fullflash("C75");
  DrawPictures(fullflash);
  fullflash.Write(path);
  return fullflash;
}

}  // namespace kestrel::testing

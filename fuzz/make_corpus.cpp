// Writes the seed corpus of every fuzz target from the fixture builder's pictures:
//   make_corpus FOLDER  ->  FOLDER/picture, FOLDER/image, FOLDER/spc3_patch, FOLDER/extract,
//                           FOLDER/build
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/bmp_image.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
#include "core/codecs.h"
#include "formats/gpf_header.h"
#include "formats/pit_entry.h"
#include "fullflash_builder.h"

using namespace kestrel;
using kestrel::testing::FullflashBuilder;
namespace fs = std::filesystem;

namespace {

// Short pictures of every type, in each picture kind.
constexpr int kPictures = 6;
constexpr std::uint64_t kLengths[kPictures] = {5, 17, 48, 96, 130, 211};

FullflashBuilder SmallPictures(const char* model) {
  FullflashBuilder builder(model);
  for (int n = 0; n < kPictures; ++n) builder.PictureLength(n, kLengths[n]);
  return builder;
}

void Save(const fs::path& folder, const std::string& name, const Bytes& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void Append16(Bytes& out, std::size_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

std::string Hex(const Bytes& bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02X", b);
    text += pair;
  }
  return text;
}

// A patch line: address, colon, blank, old bytes, blank, new bytes.
std::string PatchLine(std::uint32_t address, const Bytes& newBytes) {
  char head[16];
  std::snprintf(head, sizeof head, "%08X: ", address);
  return head + Hex(Bytes(newBytes.size(), 0xFF)) + " " + Hex(newBytes) + "\r\n";
}

// A patch that changes the entries and data of the builder's first pictures, each picture ending
// with the end marker.
Bytes Patch(const FullflashBuilder& builder, int count) {
  std::string text = ";Kestrel\r\n\r\n";
  for (int n = 0; n < count; ++n) {
    const auto& picture = builder.picture(n);
    text += "; ##### Picture " + std::to_string(n) + " #####\r\n";
    text += PatchLine(0xA0F80024 + 8 * n,
                      {picture.sX, picture.sY, picture.pType[0], 0, 0x6C, 0x2B, 0xF8, 0xA0});
    text += PatchLine(0xA0F80024 + 8 * n + 8, Bytes(8, 0));
    Bytes data = picture.data;
    data.push_back(0x0F);
    data.push_back(0x0F);
    for (std::size_t at = 0; at < data.size(); at += 16) {
      const std::size_t take = std::min<std::size_t>(16, data.size() - at);
      text += PatchLine(0xA0F82B6C + static_cast<std::uint32_t>(at),
                        Bytes(data.begin() + at, data.begin() + at + take));
    }
    text += "\r\n";
  }
  return Bytes(text.begin(), text.end());
}

// A patch in the shapes people share: entries in the model's layout of new bytes alone, a
// marker naming two pictures, a base line and 3-digit data addresses, comments of each kind.
Bytes SharedPatch(const FullflashBuilder& builder, int count) {
  std::string text = "; Kestrel\r\n#pragma enable old_equal_ff\r\n/* картинки\r\n */\r\n";
  const bool gpf2 = builder.entrySize() == 12;
  for (int n = 0; n < count; ++n) {
    const auto& picture = builder.picture(n);
    const std::uint32_t dataAt = 0x0F90000 + 0x1000 * static_cast<std::uint32_t>(n);
    text += "; ##### Picture " + std::to_string(n) + ", " + std::to_string(n + 100) + " #####\r\n";
    Bytes entry = gpf2 ? Bytes{picture.sX, 0, picture.sY, 0, picture.pType[0], 0, 0, 0}
                       : Bytes{picture.sX, picture.sY, picture.pType[0], 0};
    const std::uint32_t a = 0xA0000000 + dataAt;
    for (int k = 0; k < 4; ++k) entry.push_back(static_cast<std::uint8_t>(a >> (8 * k)));
    char head[32];
    for (int k = 0; k < 2; ++k) {
      std::snprintf(head, sizeof head,
                    "%07X: ", static_cast<unsigned>(0x1B01958 + entry.size() * (n + 100 * k)));
      text += head + Hex(entry) + " // entry\r\n";
    }
    std::snprintf(head, sizeof head, "+%X\r\n", static_cast<unsigned>(dataAt));
    text += head;
    for (std::size_t at = 0; at < picture.data.size(); at += 16) {
      const std::size_t take = std::min<std::size_t>(16, picture.data.size() - at);
      std::snprintf(head, sizeof head, "%03X:", static_cast<unsigned>(at));
      text +=
          head + Hex(Bytes(picture.data.begin() + at, picture.data.begin() + at + take)) + "\r\n";
    }
    text += "+0\r\n\r\n";
  }
  return Bytes(text.begin(), text.end());
}

// Input of the extraction target: layout byte, lastplen, PB length, then a fullflash whose PIT
// at offset `moved` (0 where the layout expects it) lists `count` pictures that follow it one
// behind another.
Bytes ExtractInput(const FullflashBuilder& builder, int count, std::int64_t lastShift,
                   std::size_t moved = 0) {
  const bool gpf2 = builder.entrySize() == 12;
  const std::size_t pitLength = count * builder.entrySize();
  Bytes pit(pitLength);
  Bytes pb;
  std::uint32_t offset = static_cast<std::uint32_t>(moved + pitLength);
  for (int n = 0; n < count; ++n) {
    const auto& picture = builder.picture(n);
    const PitEntry entry{picture.sX, picture.sY, picture.pType, AddressBytes(offset, 0xA0)};
    EncodePitEntry(entry, builder.magic(), pit.data() + n * builder.entrySize());
    pb.insert(pb.end(), picture.data.begin(), picture.data.end());
    offset += static_cast<std::uint32_t>(picture.data.size());
  }
  const std::size_t lastplen = builder.picture(count - 1).data.size();
  Bytes input;
  input.push_back(static_cast<std::uint8_t>((count - 1) | (gpf2 ? 8 : 0)));
  Append16(input, lastplen);
  Append16(input, static_cast<std::size_t>(static_cast<std::int64_t>(pb.size()) + lastShift));
  input.insert(input.end(), moved, 0);
  input.insert(input.end(), pit.begin(), pit.end());
  input.insert(input.end(), pb.begin(), pb.end());
  return input;
}

// Input of the build target: layout byte, startPB's low byte, PB length, then `count` picture
// files, each behind its 16-bit length.
Bytes BuildInput(const FullflashBuilder& builder, int count, bool highPit, std::uint8_t pbLow,
                 std::size_t pbLength) {
  Bytes input;
  input.push_back(static_cast<std::uint8_t>((count - 1) | (builder.entrySize() == 12 ? 8 : 0) |
                                            (highPit ? 16 : 0)));
  input.push_back(pbLow);
  Append16(input, pbLength);
  for (int n = 0; n < count; ++n) {
    const Bytes file = builder.PictureFile(n);
    Append16(input, file.size());
    input.insert(input.end(), file.begin(), file.end());
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  int seed = 0;
  auto name = [&seed] { return "seed-" + std::to_string(seed++); };
  for (const char* model : {"C75", "E71"}) {
    const FullflashBuilder builder = SmallPictures(model);
    for (int n = 0; n < kPictures; ++n) {
      const Bytes file = builder.PictureFile(n);
      Save(root / "picture", name(), file);
      // The same pictures as the bitmaps and PNG images that the export makes of them.
      auto raw = DecodeRawPicture(file);
      if (raw && IsBitmapType(raw->header.pType[0]) && raw->width > 0 && raw->height > 0) {
        const Bytes png = EncodePng(PictureToRgba(*raw));
        const BmpInPlace bmp = MakeBmpInPlace(*raw);
        Bytes bitmap = bmp.header;
        bitmap.insert(bitmap.end(), bmp.rows.begin(), bmp.rows.end());
        Save(root / "image", name(), bitmap);
        Save(root / "image", name(), png);
      }
    }
    Save(root / "spc3_patch", name(), Patch(builder, 1));
    Save(root / "spc3_patch", name(), Patch(builder, kPictures));
    Save(root / "spc3_patch", name(), SharedPatch(builder, kPictures));
    for (const int count : {1, 3, kPictures}) {
      Save(root / "extract", name(), ExtractInput(builder, count, 1));
      Save(root / "extract", name(), ExtractInput(builder, count, -40));
      Save(root / "extract", name(), ExtractInput(builder, count, 1, 36));  // another version's
      Save(root / "build", name(), BuildInput(builder, count, false, 0x80, 4000));
      Save(root / "build", name(), BuildInput(builder, count, true, 0x00, 300));
    }
  }
  // The worked example of the BMP export: a 2 x 2 picture of type 133.
  Bytes example(48, 0);
  const std::string magic(kGpfMagic);
  std::copy(magic.begin(), magic.end(), example.begin());
  example[20] = 2;
  example[21] = 2;
  example[22] = 0x85;
  const std::uint8_t packets[] = {0x02, 0xE0, 0xFE, 0x1C, 0x03};
  std::copy(std::begin(packets), std::end(packets), example.begin() + 32);
  Save(root / "picture", name(), example);
  // A small picture of each type that the fullflash fixture does not make, with transparent
  // and half-transparent pixels.
  RgbaImage gradient{5, 3, {}, true};
  for (int i = 0; i < 15; ++i) {
    const auto v = static_cast<std::uint8_t>(i * 17);
    const std::uint8_t alpha = i % 4 == 0 ? 0 : i % 4 == 1 ? 51 : 255;
    gradient.rgba.insert(gradient.rgba.end(), {v, static_cast<std::uint8_t>(255 - v), 0x40, alpha});
  }
  for (const std::uint8_t type : kPictureTypes) {
    if (!IsBitmapType(type))
      Save(root / "picture", name(), EncodePictureFile(gradient, type, kGpfMagic));
  }
  return 0;
}

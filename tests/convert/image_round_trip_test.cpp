/*
 * Sends pictures from GPF to PNG or BMP and back, and images into GPF and out again, to check that
 * pixels survive. Pictures are random but seeded, and ToPng, ToBmp and Import each script the
 * dialogs of one command run. An import needs three answers: the image, the output path and the
 * index of a picture type, which kTypes pairs with the type byte. Further tests pin down the type
 * dialog's starting choice, the kind chosen by the extension, when an existing picture stays
 * untouched, and the refusals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
#include "picture_fixture.h"
#include "scripted_seam.h"
#include "temp_dir.h"

namespace kestrel {
namespace {

using testing::PictureFile;
using testing::ScriptedSeam;
using testing::TempDir;
using testing::WriteFile;

// Both values are needed because the type dialog is answered by index while the file header stores
// the type byte.
struct TypeCase {
  std::uint8_t type;
  std::size_t option;  // index in the type dialog
};
// Every type with its option: the dialog offers them in the order of kPictureTypes.
const std::vector<TypeCase> kTypes = [] {
  std::vector<TypeCase> types;
  for (std::size_t i = 0; i < kPictureTypes.size(); ++i) types.push_back({kPictureTypes[i], i});
  return types;
}();
// The options are written out by hand, so they must agree with the positions of these types in
// kPictureTypes.
constexpr TypeCase kBitmapTypes[] = {{kType8Bit, 0}, {kType16Bit, 1}, {kType32Bit, 2}};
constexpr std::string_view kMagics[] = {kGpfMagic, kGpf2Magic};

// Random raw pixels of a type with some runs and some transparent pixels; a 32-bit pixel of
// alpha 0 is the marker itself, since import makes every alpha 0 the marker.
std::vector<RawPixel> RandomPixels(std::uint8_t type, std::size_t count, unsigned seed) {
  // The standard fixes this engine's sequence, and values are taken with % instead of a library
  // distribution, so a seed gives the same pixels on different platforms.
  std::mt19937 random(seed);
  std::vector<RawPixel> pixels;
  while (pixels.size() < count) {
    RawPixel pixel = random();
    if (type == kType1Bit) pixel &= 1;
    if (PixelSizeOf(type) == 1) pixel &= 0xFF;
    if (PixelSizeOf(type) == 2) pixel &= 0xFFFF;
    // Gives a random colour of alpha 0 the alpha 0x33, as 0x00123456 becomes 0x33123456, so that
    // transparency comes from the marker line below and not by chance.
    if (PixelSizeOf(type) == 4 && (pixel >> 24) == 0) pixel |= 0x33000000;
    if (type != kType1Bit && random() % 8 == 0) pixel = MarkerOf(type);
    // About one draw in four becomes a run of 1 to 6 equal pixels, so the encoder meets both
    // repeated and single pixels. The loop condition cuts the last run at the wanted count.
    const std::size_t run = random() % 4 == 0 ? 1 + random() % 6 : 1;
    for (std::size_t i = 0; i < run && pixels.size() < count; ++i) pixels.push_back(pixel);
  }
  return pixels;
}

// Width and height must fit in a byte, as the casts would cut larger values. The data is packed by
// EncodePictureData, which the byte comparison after a round trip depends on.
Bytes RandomPictureFile(std::uint8_t type, std::string_view magic, int width, int height,
                        unsigned seed) {
  const auto pixels = RandomPixels(type, static_cast<std::size_t>(width) * height, seed);
  return PictureFile(magic, static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(height),
                     type, EncodePictureData(type, width, pixels));
}

// ASSERT macros need a void function, so a failed decode is recorded with EXPECT and the caller
// goes on with an empty vector. Two failed decodes would compare equal, but the test has failed by
// then.
std::vector<RawPixel> RawPixelsOf(const std::filesystem::path& file) {
  const auto picture = DecodeRawPicture(ReadWholeFile(file));
  EXPECT_TRUE(picture.has_value());
  return picture ? picture->pixels : std::vector<RawPixel>{};
}

// The caller owns the seam, so the messages of several runs gather in one place and can be checked
// afterwards.
Outcome ToPng(const std::filesystem::path& gpf, const std::filesystem::path& png,
              ScriptedSeam& seam) {
  AppContext ctx(seam);
  seam.AnswerOpen(gpf);
  seam.AnswerSave(png);
  return ConvertGpfToPng(ctx);
}

Outcome ToBmp(const std::filesystem::path& gpf, const std::filesystem::path& bmp) {
  ScriptedSeam seam;
  AppContext ctx(seam);
  seam.AnswerOpen(gpf);
  seam.AnswerSave(bmp);
  return ConvertGpfToBmp(ctx);
}

// The extension of the output path decides which kind is written, so callers must pass a name that
// fits the magic they expect.
Outcome Import(const std::filesystem::path& image, std::size_t option,
               const std::filesystem::path& gpf, ScriptedSeam& seam) {
  AppContext ctx(seam);
  seam.AnswerOpen(image);
  seam.AnswerSave(gpf);
  seam.AnswerOption(option);
  return ConvertImageToGpf(ctx);
}

// The type dialog starts at the type of the picture file that the output replaces, else at
// "16 бит, сжатая".
TEST(ImageRoundTripTest, TypeDialogStartsAtTheTypeOfTheReplacedPicture) {
  TempDir dir;
  const auto png = dir / "картинка.png";
  {
    // The block destroys the writer after Commit, before the runs below open the PNG.
    OutputFile out(png);
    out.Write(EncodePng(RgbaImage{1, 1, Bytes{10, 20, 30, 255}, true}));
    out.Commit();
  }
  struct Case {
    const char* what;
    std::optional<Bytes> existing;  // the output file before the run
    std::size_t initial;
  };
  // 31 bytes is one short of a header and 0x42 is not a picture type, so both fall back to option
  // 1 like a missing file.
  std::vector<Case> cases = {
      {"no file there", std::nullopt, 1},
      {"a file too short for a header", Bytes(31, 'G'), 1},
      {"a picture of an unknown type", PictureFile(kGpfMagic, 1, 1, 0x42, {}), 1},
  };
  for (const TypeCase& t : kTypes) {
    cases.push_back(
        {"a picture of that type", PictureFile(kGpf2Magic, 1, 1, t.type, {}), t.option});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.initial));
    const auto output = dir / "вывод.gpf2";
    // Keeps a case without an existing file independent of its place in the list, since the rounds
    // share one directory.
    std::filesystem::remove(output);
    if (c.existing) WriteFile(output, *c.existing);
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(png);
    seam.AnswerSave(output);
    // Cancelling here ends the run before anything is written, yet the seam has already recorded
    // the dialog with its starting option.
    seam.AnswerOption(std::nullopt);
    EXPECT_EQ(ConvertImageToGpf(ctx), Outcome::kCancelled);
    const auto options = seam.EventsOf(ScriptedSeam::Kind::kOption);
    ASSERT_EQ(options.size(), 1u);
    EXPECT_EQ(options[0].initial, c.initial);
  }
}

TEST(ImageRoundTripTest, GpfToPngToGpfKeepsThePixels) {
  TempDir dir;
  unsigned seed = 1;
  for (const TypeCase& t : kTypes) {
    for (std::string_view magic : kMagics) {
      SCOPED_TRACE(::testing::Message() << "type " << int(t.type) << " " << magic);
      const auto original = dir / "Исходная картинка.gpf";
      // The sides differ, so a swap of width and height would show, and the seed changes with each
      // picture.
      WriteFile(original, RandomPictureFile(t.type, magic, 37, 23, seed++));
      const auto png = dir / "Картинка.png";
      const bool gpf2 = magic == kGpf2Magic;
      // The import takes the kind from this extension, so it has to match the magic of the
      // original for the files to be equal.
      const auto back = dir / (gpf2 ? "Обратно.gpf2" : "Обратно.gpf");
      ScriptedSeam seam;
      ASSERT_EQ(ToPng(original, png, seam), Outcome::kDone);
      ASSERT_EQ(Import(png, t.option, back, seam), Outcome::kDone);
      EXPECT_EQ(seam.Messages().back(), "Типа всё гуд");

      EXPECT_EQ(RawPixelsOf(back), RawPixelsOf(original));
      // Stricter than the pixel comparison: the data must also be packed the same way. This can
      // hold because the original came from the project's own encoder.
      EXPECT_EQ(ReadWholeFile(back), ReadWholeFile(original));
      const GpfHeader header = ParseGpfHeader(ReadWholeFile(back).data());
      EXPECT_EQ(header.gpfType, magic);
      EXPECT_EQ(header.sX, 37);
      EXPECT_EQ(header.sY, 23);
      EXPECT_EQ(header.pType, (std::array<std::uint8_t, 2>{t.type, 0}));
    }
  }
}

TEST(ImageRoundTripTest, BmpExportComesBackAsThePicture) {
  TempDir dir;
  unsigned seed = 100;
  for (const TypeCase& t : kBitmapTypes) {
    SCOPED_TRACE(::testing::Message() << "type " << int(t.type));
    const auto original = dir / "Картинка.gpf2";
    WriteFile(original, RandomPictureFile(t.type, kGpf2Magic, 19, 31, seed++));
    const auto bmp = dir / "Картинка.bmp";
    const auto back = dir / "Обратно.gpf2";
    ASSERT_EQ(ToBmp(original, bmp), Outcome::kDone);
    ScriptedSeam seam;
    ASSERT_EQ(Import(bmp, t.option, back, seam), Outcome::kDone);
    // In an 8-bit export the fourth byte is 0 for opaque and transparent pixels alike, so the
    // import has to recognise transparency by the grey A9 AB A9.
    EXPECT_EQ(RawPixelsOf(back), RawPixelsOf(original));
  }
}

// An image on the type's colour grid: every channel a value the type can hold exactly, some
// pixels transparent where the type has transparency.
RgbaImage GridImage(std::uint8_t type, int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  // Draws one of the 2^bits levels of a channel and scales it to a byte; 3 bits give levels 0 to
  // 7.
  const auto grid = [&](int bits) { return ChannelScaleValue(bits, random() % (1u << bits)); };
  // Multiplying by 17 spreads 16 levels evenly over 0 to 255, so level 10 gives 170, or 0xAA.
  const auto nibble = [&] { return static_cast<std::uint8_t>(random() % 16 * 17); };
  const auto byte = [&] { return static_cast<std::uint8_t>(random()); };
  RgbaImage image{width, height, {}, true};
  for (int i = 0; i < width * height; ++i) {
    RgbaPixel pixel{};
    if (type == kType1Bit) {
      const std::uint8_t level = random() % 2 ? 255 : 0;
      pixel = {level, level, level, 255};
    } else if (type == kType4444 || type == kType4444Raw) {
      // A braced list is evaluated from left to right, so the draws reach the channels in a fixed
      // order and a seed gives the same image.
      pixel = {nibble(), nibble(), nibble(), nibble()};
    } else if (random() % 6 == 0) {
      pixel = {0xA9, 0xAB, 0xA9, 0};  // transparent, as the export gives it
    } else if (PixelSizeOf(type) == 4) {
      // Any colour and any alpha but 0; alpha 51 in every picture.
      pixel = {byte(), byte(), byte(), static_cast<std::uint8_t>(i == 0 ? 51 : 1 + random() % 255)};
    } else if (PixelSizeOf(type) == 1) {
      // One byte holds 3 bits of red, 3 of green and 2 of blue: 0xE0 is full red and 0x03 full
      // blue.
      pixel = {grid(3), grid(3), grid(2), 255};
    } else {
      pixel = {grid(5), grid(6), grid(5), 255};
    }
    image.rgba.insert(image.rgba.end(), pixel.begin(), pixel.end());
  }
  return image;
}

TEST(ImageRoundTripTest, PngToGpfToPngKeepsGridColours) {
  TempDir dir;
  unsigned seed = 200;
  for (const TypeCase& t : kTypes) {
    for (std::string_view magic : kMagics) {
      SCOPED_TRACE(::testing::Message() << "type " << int(t.type) << " " << magic);
      RgbaImage image = GridImage(t.type, 41, 17, seed++);
      // 8- and 16-bit colours whose code would be the marker take another code; leave them out.
      for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        // These pixels are meant to be transparent, so a clash with the marker does not matter.
        if (image.rgba[i + 3] == 0) continue;
        const RawPixel code =
            EncodePixel(t.type, image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], 255);
        const RgbaPixel decoded = PixelToRgba(t.type, code);
        // The 8-bit marker 0xC0 is also the code of red level 6 without green or blue, and 0xE000
        // that of red level 28 in 16 bits. Such a colour comes back changed; clearing its red
        // leaves black, which has a code of its own.
        if (!std::equal(decoded.begin(), decoded.begin() + 3, image.rgba.begin() + i)) {
          image.rgba[i] = 0;
        }
      }
      const auto png = dir / "Картинка.png";
      WriteFile(png, EncodePng(image));
      const auto gpf = dir / (magic == kGpf2Magic ? "Картинка.gpf2" : "Картинка.gpf");
      const auto back = dir / "Обратно.png";
      ScriptedSeam seam;
      ASSERT_EQ(Import(png, t.option, gpf, seam), Outcome::kDone);
      ASSERT_EQ(ToPng(gpf, back, seam), Outcome::kDone);
      const Bytes result = LoadImage(back).rgba;
      ASSERT_EQ(result.size(), image.rgba.size());
      // Compares the colour bytes of transparent pixels too, not just their alpha. The casts to
      // int make a failure print numbers instead of characters.
      for (std::size_t i = 0; i < result.size(); ++i) {
        ASSERT_EQ(int(result[i]), int(image.rgba[i])) << "byte " << i;
      }
    }
  }
}

TEST(ImageRoundTripTest, OpaqueTransparencyGreyStaysOpaqueThroughPng) {
  // A 32-bit picture, all opaque, with the grey the bitmap export uses for transparency: its
  // PNG has an alpha channel, so the grey is a colour like any other.
  TempDir dir;
  const auto original = dir / "Серая.gpf";
  WriteFile(original, PictureFile(kGpfMagic, 2, 1, kType32Bit,
                                  {0xFE, 0xA9, 0xAB, 0xA9, 0xFF, 0x01, 0x02, 0x03, 0xFF}));
  const auto png = dir / "Серая.png";
  const auto back = dir / "Обратно.gpf";
  ScriptedSeam seam;
  ASSERT_EQ(ToPng(original, png, seam), Outcome::kDone);
  // Option 2 is the 32-bit type, the same as in the original.
  ASSERT_EQ(Import(png, 2, back, seam), Outcome::kDone);
  // Raw pixels are read as little-endian values, so the bytes 01 02 03 FF become 0xFF030201.
  EXPECT_EQ(RawPixelsOf(back), (std::vector<RawPixel>{0xFFA9ABA9, 0xFF030201}));
}

TEST(ImageImportTest, TheKindFollowsTheExtensionInAnyLetterCase) {
  TempDir dir;
  const auto png = dir / "Картинка.png";
  WriteFile(png, EncodePng(RgbaImage{1, 1, {1, 2, 3, 255}, true}));
  struct Case {
    const char* name;
    std::string_view magic;
  };
  // The last name has no extension and still gives a file of the first kind.
  const Case cases[] = {
      {"Картинка.gpf", kGpfMagic},   {"Картинка.gpf2", kGpf2Magic}, {"КАРТИНКА.GPF2", kGpf2Magic},
      {"Картинка.Gpf2", kGpf2Magic}, {"Картинка.GPF", kGpfMagic},   {"Картинка", kGpfMagic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSeam seam;
    ASSERT_EQ(Import(png, 0, dir / c.name, seam), Outcome::kDone);
    EXPECT_EQ(ParseGpfHeader(ReadWholeFile(dir / c.name).data()).gpfType, c.magic);
  }
}

// An image over a picture file that it would show no differently leaves the file as it is,
// however its bytes were packed; another type writes it anew.
TEST(ImageImportTest, OverAPictureShowingTheSameKeepsItsBytes) {
  TempDir dir;
  unsigned seed = 7;
  for (const TypeCase& t : kTypes) {
    SCOPED_TRACE(int(t.type));
    const auto picture = dir / "Картинка.gpf2";
    // Packed as the encoder packs it, then a block of zero fill more: other bytes.
    const Bytes original =
        testing::Concat(RandomPictureFile(t.type, kGpf2Magic, 19, 7, seed++), Bytes(16, 0));
    WriteFile(picture, original);
    const auto png = dir / "Картинка.png";
    std::filesystem::remove(png);  // no overwrite warning for the PNG of the last round
    ScriptedSeam seam;
    ASSERT_EQ(ToPng(picture, png, seam), Outcome::kDone);
    ASSERT_EQ(Import(png, t.option, picture, seam), Outcome::kDone);
    EXPECT_EQ(seam.Messages().back(), "Файл Картинка.gpf2 оставлен как был: картинка в нём та же");
    // The extra 16 bytes are what makes this check tell: a rewritten file would have lost them,
    // even with the same pixels.
    EXPECT_EQ(ReadWholeFile(picture), original);
    // Has to come before the second import, which asks a question on the same seam.
    EXPECT_TRUE(seam.EventsOf(ScriptedSeam::Kind::kQuestion).empty());

    // Takes the next type in the list, with the last one wrapping round to the first, so the new
    // type differs from the one in the file.
    const TypeCase& other = kTypes[(t.option + 1) % kTypes.size()];
    AppContext ctx(seam);
    seam.AnswerOpen(png);
    seam.AnswerSave(picture);
    seam.AnswerOption(other.option);
    seam.AnswerQuestion(true);  // the warning that the file will be overwritten
    ASSERT_EQ(ConvertImageToGpf(ctx), Outcome::kDone);
    EXPECT_EQ(seam.Messages().back(), "Типа всё гуд");
    EXPECT_EQ(ParseGpfHeader(ReadWholeFile(picture).data()).pType[0], other.type);
  }
}

TEST(ImageImportTest, RefusesUnreadableAndOversizedImages) {
  TempDir dir;
  const auto garbage = dir / "Не картинка.png";
  // The name promises a PNG but the bytes hold no image, so the refusal must come from reading the
  // content.
  WriteFile(garbage, Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  const auto large = dir / "Большая.png";
  // One pixel wider than 255, the largest side that fits in a single byte.
  WriteFile(large, EncodePng(RgbaImage{256, 1, Bytes(256 * 4, 255), false}));
  struct Case {
    std::filesystem::path image;
    std::string message;
  };
  const Case cases[] = {
      {garbage, "Не удалось прочитать изображение " + PathText(garbage)},
      {large, "Изображение " + PathText(large) + " больше 255 точек по ширине или высоте"},
      {dir / "Нет такой.png", "Не удалось открыть файл " + PathText(dir / "Нет такой.png")},
  };
  for (const Case& c : cases) {
    ScriptedSeam seam;
    AppContext ctx(seam);
    // Neither an output path nor a type is scripted, so the refusal has to come before those
    // dialogs.
    seam.AnswerOpen(c.image);
    EXPECT_EQ(ConvertImageToGpf(ctx), Outcome::kStopped);
    EXPECT_EQ(seam.Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(seam.AllAnswered());
  }
}

TEST(PngExportTest, TransparencyAndAlpha) {
  // 8-bit: marker and a colour; 16-bit: marker; 32-bit: alpha taken from the fourth byte.
  struct Case {
    std::uint8_t type;
    Bytes data;
    Bytes rgba;
  };
  // 0xC0 and 0xE000 are the 8-bit and 16-bit markers and come out as the grey A9 AB A9 with alpha
  // 0. The 32-bit bytes 12 34 56 78 are blue, green, red and alpha, so the image holds 56 34 12
  // 78.
  const Case cases[] = {
      {kType8Bit, {0xFE, 0xC0, 0xE0}, {0xA9, 0xAB, 0xA9, 0, 0xFF, 0, 0, 255}},
      {kType16Bit, {0xFE, 0x00, 0xE0, 0x1F, 0x00}, {0xA9, 0xAB, 0xA9, 0, 0, 0, 0xFF, 255}},
      {kType32Bit,
       {0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x12, 0x34, 0x56, 0x78},
       {0xA9, 0xAB, 0xA9, 0, 0x56, 0x34, 0x12, 0x78}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const auto gpf = dir / "Картинка.gpf";
    WriteFile(gpf, PictureFile(kGpfMagic, 2, 1, c.type, c.data));
    const auto png = dir / "Картинка.png";
    ScriptedSeam seam;
    ASSERT_EQ(ToPng(gpf, png, seam), Outcome::kDone);
    const RgbaImage image = LoadImage(png);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 1);
    EXPECT_EQ(image.rgba, c.rgba) << int(c.type);
  }
}

TEST(PngExportTest, RefusesPicturesWithoutPixels) {
  TempDir dir;
  const auto empty = dir / "Пустая.gpf";
  WriteFile(empty, PictureFile(kGpfMagic, 0, 5, kType8Bit, Bytes(16, 0)));
  const auto odd = dir / "Чужая.gpf";
  // The size is 1 by 1, so the unknown type 0x81 is the ground for refusal; the file above has a
  // known type but width 0.
  WriteFile(odd, PictureFile(kGpfMagic, 1, 1, 0x81, Bytes(16, 0)));
  struct Case {
    std::filesystem::path gpf;
    std::string message;
  };
  const Case cases[] = {
      {empty, "Файл " + PathText(empty) + ": у картинки нулевая ширина или высота"},
      {odd, "Файл " + PathText(odd) +
                ": неизвестный тип картинки 0x81 (известны 0x01, 0x05, 0x07, 0x08, 0x0A, 0x85, "
                "0x87, 0x88, 0x8A)"},
  };
  for (const Case& c : cases) {
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(c.gpf);
    EXPECT_EQ(ConvertGpfToPng(ctx), Outcome::kStopped);
    // The refusal is the sole message here, as the PNG export shows no opening notice, unlike the
    // bitmap export.
    EXPECT_EQ(seam.Messages(), std::vector<std::string>{c.message});
  }
}

}  // namespace
}  // namespace kestrel

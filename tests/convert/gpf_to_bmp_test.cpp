/*
 * Checks the export of a GPF picture to a 32-bit BMP, from dialogs and messages down to the bytes.
 * Tests pack small pictures by hand, run the command on a scripted seam and read the bitmap back.
 * The command shows its notice, asks for the input, refuses what it cannot export and then asks
 * for the output, so a refused input leaves no save dialog event. In the packed data a count up to
 * 0x7F repeats the next pixel, while a byte such as 0xFE introduces 0x100 - 0xFE = 2 separate
 * pixels.
 */
#include <gtest/gtest.h>

#include "convert/convert_commands.h"
#include "fault_fixtures.h"
#include "picture_fixture.h"
#include "scripted_seam.h"
#include "temp_dir.h"

namespace kestrel {
namespace {

using testing::Concat;
using testing::Hex;
using testing::PictureFile;
using testing::ScriptedSeam;
using testing::TempDir;
using testing::WriteFile;
using testing::Zeros;
using Kind = ScriptedSeam::Kind;

// Shown before the open dialog, so it heads the expected messages even of refused and cancelled
// runs.
constexpr char kNotice[] =
    "Умеет конвертировать только 8bit, 16bit GPFки\r24bit - косяк с полупрозрачностью";

// Reads a little-endian value: 46 00 00 00 gives 70. The top byte is widened to unsigned before
// the shift, since a promoted int shifted by 24 could reach the sign bit. Nothing checks the
// range, so the caller must first make sure that the file is long enough.
std::uint32_t Field32(const Bytes& bmp, std::size_t at) {
  return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 |
         static_cast<std::uint32_t>(bmp[at + 3]) << 24;
}

// Carries the messages out by value, because the seam that recorded them is gone once Convert
// returns.
struct BmpRun {
  Outcome outcome;
  std::vector<std::string> messages;
};

// Runs the command on `picture` (written to a .gpf file) with the bitmap saved to `bmp`.
BmpRun Convert(const TempDir& dir, const Bytes& picture, const std::filesystem::path& bmp) {
  // The input name is fixed, so a second call in the same directory replaces the first picture.
  // Bitmaps that are to be compared need names of their own.
  const auto input = dir / "Картинка 01A.gpf";
  WriteFile(input, picture);
  ScriptedSeam seam;
  AppContext ctx(seam);
  seam.AnswerOpen(input);
  seam.AnswerSave(bmp);
  const Outcome outcome = ConvertGpfToBmp(ctx);
  EXPECT_TRUE(seam.AllAnswered());
  return {outcome, seam.Messages()};
}

TEST(ConvertGpfToBmpTest, WorkedExampleByteForByte) {
  TempDir dir;
  const auto input = dir / "Картинка.gpf";
  // 02 E0 is a run of two red pixels, FE 1C 03 a green and a blue one; eleven zeros fill the data
  // to 16 bytes.
  WriteFile(input, PictureFile(kGpfMagic, 2, 2, 0x85, Concat(Hex("02 E0 FE 1C 03"), Zeros(11))));
  const auto bmp = dir / "Вывод/картинка 1.bmp";
  // The output folder must exist before the run: a path in a missing folder stops the command.
  std::filesystem::create_directory(dir / "Вывод");
  ScriptedSeam seam;
  AppContext ctx(seam);
  seam.AnswerOpen(input);
  seam.AnswerSave(bmp);
  EXPECT_EQ(ConvertGpfToBmp(ctx), Outcome::kDone);

  // The size is 0x46 = 70, which is 54 header bytes plus 2 * 2 * 4. Pixels are blue, green, red
  // and a fourth byte, bottom row first: green and blue, then the two reds.
  EXPECT_EQ(ReadWholeFile(bmp), Hex("42 4D 46 00 00 00 00 00 00 00 36 00 00 00"
                                    " 28 00 00 00 02 00 00 00 02 00 00 00 01 00 20 00"
                                    " 00 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00"
                                    " 00 00 00 00 00 00 00 00"
                                    " 00 FF 00 00 FF 00 00 00 00 00 FF 00 00 00 FF 00"));
  const auto& events = seam.events();
  // Must stop the test on a wrong count, since the lines below index the events.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, Kind::kMessage);
  EXPECT_EQ(events[0].text, kNotice);
  EXPECT_EQ(events[0].title, "Kestrel");
  EXPECT_EQ(events[1].kind, Kind::kOpenDialog);
  EXPECT_EQ(events[1].text, "Выбирете файл GPF для конвертирования:");
  EXPECT_EQ(events[1].filter,
            "Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2");
  EXPECT_EQ(events[1].fileName, "xxx");
  EXPECT_EQ(events[2].kind, Kind::kSaveDialog);
  EXPECT_EQ(events[2].text, "Выбирете файл BMP для сохранения:");
  EXPECT_EQ(events[2].filter, "BitMap File (*.bmp)|*.bmp");
  EXPECT_EQ(events[2].fileName, "Картинка.bmp");  // the input's stem
  EXPECT_EQ(events[3].kind, Kind::kMessage);
  EXPECT_EQ(events[3].text, "Типа всё гуд");
}

TEST(ConvertGpfToBmpTest, HeaderFieldsMatchTheFile) {
  struct Case {
    const char* what;
    std::string_view magic;
    std::uint8_t sX, sY, type;
    Bytes data;
    std::uint32_t resolution;
  };
  // The size follows the header even where the data disagrees: 05 00 F8 gives 5 pixels for a 4 by
  // 9 picture, and 7F E0 gives 127 for 2 by 1. The last row is also of the second kind but expects
  // resolution 0, so the value 5906 goes with the 32-bit type and not with the magic.
  const Case cases[] = {
      {"8-bit", kGpfMagic, 3, 2, 0x85, Concat(Hex("06 25"), Zeros(14)), 0},
      {"16-bit", kGpfMagic, 2, 3, 0x88, Concat(Hex("06 34 12"), Zeros(13)), 0},
      {"32-bit", kGpf2Magic, 1, 2, 0x8A, Concat(Hex("02 12 34 56 78"), Zeros(11)), 5906},
      {"fewer rows than the height", kGpfMagic, 4, 9, 0x88, Concat(Hex("05 00 F8"), Zeros(13)), 0},
      {"more rows than the height", kGpfMagic, 2, 1, 0x85, Concat(Hex("7F E0"), Zeros(14)), 0},
      {"largest", kGpf2Magic, 255, 255, 0x85, Concat(Hex("7F E0"), Zeros(14)), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto bmp = dir / "картинка.bmp";
    const BmpRun run = Convert(dir, PictureFile(c.magic, c.sX, c.sY, c.type, c.data), bmp);
    EXPECT_EQ(run.outcome, Outcome::kDone);
    const Bytes file = ReadWholeFile(bmp);
    // The braces make the product a size_t. The largest case gives 54 + 255 * 255 * 4 = 260154.
    const std::size_t length = 54 + std::size_t{c.sX} * c.sY * 4;
    // Guards the field reads below, which do not check their range.
    ASSERT_EQ(file.size(), length);
    EXPECT_EQ(Field32(file, 2), length);                   // bfSize
    EXPECT_EQ(Field32(file, 10), 54u);                     // bfOffBits
    EXPECT_EQ(Field32(file, 14), 40u);                     // biSize
    EXPECT_EQ(Field32(file, 18), c.sX);                    // biWidth
    EXPECT_EQ(Field32(file, 22), c.sY);                    // biHeight
    EXPECT_EQ(file[26] | file[27] << 8, 1);                // biPlanes
    EXPECT_EQ(file[28] | file[29] << 8, 32);               // biBitCount
    EXPECT_EQ(Field32(file, 30), 0u);                      // biCompression
    EXPECT_EQ(Field32(file, 34), length - 54);             // biSizeImage
    EXPECT_EQ(Field32(file, 38), c.resolution);            // biXPelsPerMeter
    EXPECT_EQ(Field32(file, 42), c.resolution);            // biYPelsPerMeter
    EXPECT_EQ(Field32(file, 46) | Field32(file, 50), 0u);  // biClrUsed, biClrImportant
  }
}

// A picture without pixels gives no bitmap, as it gives no PNG: refused before the save
// dialog, nothing written.
TEST(ConvertGpfToBmpTest, APictureWithoutPixelsIsRefused) {
  struct Case {
    const char* what;
    std::uint8_t sX, sY, type;
    Bytes data;
  };
  // Both rows carry 16 bytes of ordinary pixel data and a type that the export accepts, which
  // leaves the zero side as the ground for refusal.
  const Case cases[] = {
      {"width 0", 0, 5, 0x85, Concat(Hex("7F E0"), Zeros(14))},
      {"height 0", 7, 0, 0x8A, Concat(Hex("7F 00 00 00 00"), Zeros(11))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto input = dir / "Картинка.gpf";
    WriteFile(input, PictureFile(kGpfMagic, c.sX, c.sY, c.type, c.data));
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(input);
    EXPECT_EQ(ConvertGpfToBmp(ctx), Outcome::kStopped);
    EXPECT_EQ(seam.Messages(),
              (std::vector<std::string>{
                  kNotice, "Файл " + PathText(input) + ": у картинки нулевая ширина или высота"}));
    EXPECT_TRUE(seam.EventsOf(Kind::kSaveDialog).empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

TEST(ConvertGpfToBmpTest, RowsAreWrittenBottomUpWithMissingRowsTransparent) {
  TempDir dir;
  const auto bmp = dir / "картинка.bmp";
  // Width 1, height 3: the data gives a red and a green row; the third row is missing.
  Convert(dir, PictureFile(kGpfMagic, 1, 3, 0x85, Concat(Hex("01 E0 01 1C"), Zeros(12))), bmp);
  const Bytes file = ReadWholeFile(bmp);
  // The missing row is the lowest, so it comes first, as the grey A9 AB A9 with a zero fourth
  // byte. Green and then red follow.
  EXPECT_EQ(Bytes(file.begin() + 54, file.end()), Hex("A9 AB A9 00 00 FF 00 00 00 00 FF 00"));
}

TEST(ConvertGpfToBmpTest, AGpf2FileGivesTheSameBitmapAsTheGpfFile) {
  TempDir dir;
  // FD introduces three separate pixels, 0x001F, 0xE000 and 0x07E0, for the first row; 03 34 12
  // repeats 0x1234 across the second.
  const Bytes data = Concat(Hex("FD 1F 00 00 E0 E0 07 03 34 12"), Zeros(6));
  Convert(dir, PictureFile(kGpfMagic, 3, 2, 0x88, data), dir / "1.bmp");
  Convert(dir, PictureFile(kGpf2Magic, 3, 2, 0x88, data), dir / "2.bmp");
  EXPECT_EQ(ReadWholeFile(dir / "1.bmp"), ReadWholeFile(dir / "2.bmp"));
}

TEST(ConvertGpfToBmpTest, RefusedInputsWriteNothing) {
  struct Case {
    const char* what;
    std::optional<Bytes> picture;  // nullopt: no file at the chosen path
    std::string message;           // {path} stands for the input's path
  };
  // The first two rows have a whole header, so they get as far as the type check, whose message
  // names no path. 31 bytes is one short of a header.
  const Case cases[] = {
      {"uncompressed type", PictureFile(kGpfMagic, 1, 1, 0x05, Hex("01 E0")),
       "Это не 8, 16 или 18битная GPF!"},
      {"unknown compressed type", PictureFile(kGpf2Magic, 1, 1, 0x89, Hex("01 E0")),
       "Это не 8, 16 или 18битная GPF!"},
      {"shorter than a header", Zeros(31), "Файл {path} слишком короткий для файла GPF"},
      {"empty file", Bytes{}, "Файл {path} слишком короткий для файла GPF"},
      {"missing file", std::nullopt, "Не удалось открыть файл {path}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto input = dir / "Картинка 1.gpf";
    if (c.picture) WriteFile(input, *c.picture);
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(input);
    EXPECT_EQ(ConvertGpfToBmp(ctx), Outcome::kStopped);
    // The path is known once the temporary directory of this round exists, so it is filled in
    // here; 6 is the length of the placeholder.
    std::string message = c.message;
    if (const auto at = message.find("{path}"); at != std::string::npos) {
      message.replace(at, 6, PathText(input));
    }
    EXPECT_EQ(seam.Messages(), (std::vector<std::string>{kNotice, message}));
    EXPECT_TRUE(seam.EventsOf(Kind::kSaveDialog).empty());
    // For the missing file a count of 0 shows that the failed open did not create it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}),
              c.picture ? 1 : 0);
  }
}

TEST(ConvertGpfToBmpTest, CancelledDialogsWriteNothing) {
  for (const bool cancelOpen : {true, false}) {
    TempDir dir;
    const auto input = dir / "Картинка.gpf";
    WriteFile(input, PictureFile(kGpfMagic, 1, 1, 0x85, Hex("01 E0")));
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(cancelOpen ? std::nullopt : std::optional(input));
    // With the open dialog cancelled the save dialog is not reached, and a queued answer would
    // fail the AllAnswered check.
    if (!cancelOpen) seam.AnswerSave(std::nullopt);
    EXPECT_EQ(ConvertGpfToBmp(ctx), Outcome::kCancelled);
    EXPECT_TRUE(seam.AllAnswered());
    EXPECT_EQ(seam.Messages(), std::vector<std::string>{kNotice});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

TEST(ConvertGpfToBmpTest, WarnsWithTheFullPathBeforeReplacingALongerFile) {
  for (const std::size_t existing : {0, 2, 3, 500}) {
    SCOPED_TRACE(existing);
    TempDir dir;
    const auto bmp = dir / "Вывод 1.bmp";
    WriteFile(bmp, Bytes(existing, 0x55));
    const BmpRun run =
        Convert(dir, PictureFile(kGpfMagic, 1, 1, 0x85, Concat(Hex("01 E0"), Zeros(14))), bmp);
    std::vector<std::string> want = {kNotice};
    // A file of up to 2 bytes is replaced without a warning.
    if (existing > 2)
      want.push_back("Файл " + PathText(bmp) + " уже существует и будет перезаписан");
    want.push_back("Типа всё гуд");
    EXPECT_EQ(run.messages, want);
    // 54 header bytes and one 4-byte pixel. The 500-byte case shows that nothing of a longer old
    // file stays behind.
    EXPECT_EQ(ReadWholeFile(bmp).size(), 58u);
  }
}

TEST(ConvertGpfToBmpTest, AnUnwritableBitmapIsReported) {
  TempDir dir;
  // The folder does not exist, so the run fails after the save dialog was answered, and the
  // AllAnswered check in Convert still holds.
  const auto bmp = dir / "нет такой папки/картинка.bmp";
  const BmpRun run =
      Convert(dir, PictureFile(kGpfMagic, 1, 1, 0x85, Concat(Hex("01 E0"), Zeros(14))), bmp);
  EXPECT_EQ(run.outcome, Outcome::kStopped);
  EXPECT_EQ(run.messages, (std::vector<std::string>{kNotice, testing::CannotCreateNoFolder(bmp)}));
}

}  // namespace
}  // namespace kestrel

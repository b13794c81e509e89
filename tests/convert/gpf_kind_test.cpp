/*
 * Converts GPF files between their two kinds through a scripted user interface and compares the
 * results byte for byte. A test builds an input in a temporary directory, queues the dialog
 * answers on the seam, runs the command, then reads back the written file and the recorded events.
 * Answers have to be queued before the command runs, because it asks for them as it goes. Runs
 * that use both dialogs go through the local Convert helper, while refusals and cancellations
 * script the seam themselves.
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
using testing::FileSizeLimit;
using testing::Hex;
using testing::PictureFile;
using testing::ScriptedSeam;
using testing::TempDir;
using testing::WriteFile;
using testing::Zeros;
using Kind = ScriptedSeam::Kind;

// Gives 1, 8, 15 and so on, modulo 256. The first zero comes at index 73 (73 * 7 + 1 = 512), so in
// the short inputs a data byte cannot be mistaken for zero fill.
Bytes Sequence(std::size_t n) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return bytes;
}

// Runs the command with `input` chosen in the open dialog and `output` in the save dialog.
Outcome Convert(ScriptedSeam& seam, const std::filesystem::path& input,
                const std::filesystem::path& output) {
  AppContext ctx(seam);
  seam.AnswerOpen(input);
  seam.AnswerSave(output);
  const Outcome outcome = ConvertGpfKind(ctx);
  // A left-over answer would mean that a dialog was not opened, so this helper suits runs that get
  // past the save dialog, even if the write then fails.
  EXPECT_TRUE(seam.AllAnswered());
  return outcome;
}

TEST(ConvertGpfKindTest, WorkedExampleAndBack) {
  TempDir dir;
  const Bytes data = Sequence(48);
  const Bytes gpf = PictureFile(kGpfMagic, 0x20, 0x18, 0x88, data);
  WriteFile(dir / "Картинка.gpf", gpf);

  ScriptedSeam there;
  EXPECT_EQ(Convert(there, dir / "Картинка.gpf", dir / "Картинка.gpf2"), Outcome::kDone);
  const Bytes gpf2 = ReadWholeFile(dir / "Картинка.gpf2");
  // The header is 32 bytes: the 16-byte magic, then 16 bytes with width 0x20, height 0x18 and type
  // 0x88. The conversion changes the magic alone, and 48 data bytes are already a multiple of 16,
  // so no fill follows.
  EXPECT_EQ(gpf2, Concat(Concat(ToBytes("GraphPatchFile_2"),
                                Hex("00 00 00 00 20 00 18 00 88 00 00 00 00 00 00 00")),
                         data));
  ASSERT_EQ(there.events().size(), 3u);
  EXPECT_EQ(there.events()[0].text, "Выбирете файл GPF для конвертирования:");
  EXPECT_EQ(there.events()[0].filter,
            "Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2");
  EXPECT_EQ(there.events()[0].fileName, "xxx");
  EXPECT_EQ(there.events()[1].kind, Kind::kSaveDialog);
  EXPECT_EQ(there.events()[1].text, "Выбирете файл GPF для сохранения:");
  EXPECT_EQ(there.events()[1].filter, "Graphic Patch File 2(*.gpf2)|*.gpf2");
  EXPECT_EQ(there.events()[1].fileName, "Картинка.gpf2");  // the input's stem
  EXPECT_EQ(there.Messages(), std::vector<std::string>{"Типа всё гуд"});

  ScriptedSeam back;
  EXPECT_EQ(Convert(back, dir / "Картинка.gpf2", dir / "Обратно.gpf"), Outcome::kDone);
  // The way back restores the exact file because no fill was added on the way there.
  EXPECT_EQ(ReadWholeFile(dir / "Обратно.gpf"), gpf);
  ASSERT_EQ(back.EventsOf(Kind::kSaveDialog).size(), 1u);
  EXPECT_EQ(back.EventsOf(Kind::kSaveDialog)[0].filter, "Graphic Patch File (*.gpf)|*.gpf");
  EXPECT_EQ(back.EventsOf(Kind::kSaveDialog)[0].fileName, "Картинка.gpf");
}

TEST(ConvertGpfKindTest, DataAreaIsCopiedWholeAndFilledTo16) {
  struct Case {
    std::string_view inMagic;
    std::size_t dataLength;
    std::string_view outMagic;
    std::size_t outDataLength;
  };
  // Data lengths round up to a multiple of 16: 1 gives 16 and 17 gives 32, while 0 and 4096 stay.
  // The last two rows show that a magic other than kGpf2Magic is not refused but becomes
  // kGpf2Magic.
  const Case cases[] = {
      {kGpfMagic, 0, kGpf2Magic, 0},
      {kGpfMagic, 1, kGpf2Magic, 16},
      {kGpfMagic, 40, kGpf2Magic, 48},
      {kGpf2Magic, 15, kGpfMagic, 16},
      {kGpf2Magic, 4096, kGpfMagic, 4096},
      {"graphicpatchfile", 17, kGpf2Magic, 32},
      {"XXXXXXXXXXXXXXXX", 32, kGpf2Magic, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.inMagic) + " " + std::to_string(c.dataLength));
    TempDir dir;
    const Bytes data = Sequence(c.dataLength);
    WriteFile(dir / "в.gpf", PictureFile(c.inMagic, 0x84, 0x50, 0x85, data));
    ScriptedSeam seam;
    EXPECT_EQ(Convert(seam, dir / "в.gpf", dir / "из.gpf"), Outcome::kDone);
    Bytes wantData = data;
    wantData.resize(c.outDataLength, 0);
    EXPECT_EQ(ReadWholeFile(dir / "из.gpf"), PictureFile(c.outMagic, 0x84, 0x50, 0x85, wantData));
  }
}

TEST(ConvertGpfKindTest, ConvertsInPlace) {
  TempDir dir;
  const auto path = dir / "Картинка 1.gpf";
  const Bytes data = Sequence(35);
  // The second kind's magic stands behind a .gpf name here, so the direction must come from the
  // content and not from the extension.
  WriteFile(path, PictureFile(kGpf2Magic, 9, 8, 0x8A, data));
  ScriptedSeam seam;
  EXPECT_EQ(Convert(seam, path, path), Outcome::kDone);
  Bytes wantData = data;
  wantData.resize(48, 0);
  EXPECT_EQ(ReadWholeFile(path), PictureFile(kGpfMagic, 9, 8, 0x8A, wantData));
  EXPECT_EQ(seam.Messages(),
            (std::vector<std::string>{
                "Файл " + PathText(path) + " уже существует и будет перезаписан", "Типа всё гуд"}));
  // A single entry means that the write left no temporary or second file beside the result.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ConvertGpfKindTest, WarnsWithTheFullPathOnlyForFilesLongerThan2Bytes) {
  for (const std::size_t existing : {1, 2, 3}) {
    TempDir dir;
    WriteFile(dir / "в.gpf", PictureFile(kGpfMagic, 1, 1, 0x85, Sequence(16)));
    WriteFile(dir / "Вывод.gpf2", Bytes(existing, 0x33));
    ScriptedSeam seam;
    Convert(seam, dir / "в.gpf", dir / "Вывод.gpf2");
    std::vector<std::string> want;
    if (existing > 2) {
      want.push_back("Файл " + PathText(dir / "Вывод.gpf2") +
                     " уже существует и будет перезаписан");
    }
    want.push_back("Типа всё гуд");
    EXPECT_EQ(seam.Messages(), want) << existing;
    EXPECT_EQ(ReadWholeFile(dir / "Вывод.gpf2").size(), 48u);
  }
}

TEST(ConvertGpfKindTest, RefusedInputsWriteNothing) {
  struct Case {
    const char* what;
    std::optional<Bytes> input;  // nullopt: missing
    std::string prefix, suffix;  // the message around the input's path
  };
  // 31 bytes is one short of the 32-byte header.
  const Case cases[] = {
      {"31 bytes", Zeros(31), "Файл ", " слишком короткий для файла GPF"},
      {"empty", Bytes{}, "Файл ", " слишком короткий для файла GPF"},
      {"missing", std::nullopt, "Не удалось открыть файл ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto input = dir / "Картинка.gpf";
    if (c.input) WriteFile(input, *c.input);
    ScriptedSeam seam;
    AppContext ctx(seam);
    // No save answer is queued, since the command must stop before it asks for an output path.
    seam.AnswerOpen(input);
    EXPECT_EQ(ConvertGpfKind(ctx), Outcome::kStopped);
    EXPECT_EQ(seam.Messages(), std::vector<std::string>{c.prefix + PathText(input) + c.suffix});
    EXPECT_TRUE(seam.EventsOf(Kind::kSaveDialog).empty());
    if (c.input) {
      EXPECT_EQ(ReadWholeFile(input), *c.input);
    }
  }
}

TEST(ConvertGpfKindTest, CancelledDialogsWriteNothing) {
  for (const bool cancelOpen : {true, false}) {
    TempDir dir;
    WriteFile(dir / "в.gpf", PictureFile(kGpfMagic, 1, 1, 0x85, Sequence(16)));
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(cancelOpen ? std::nullopt : std::optional(dir / "в.gpf"));
    // Queued just for the second round: after a cancelled open dialog it would stay unused and
    // fail the AllAnswered check.
    if (!cancelOpen) seam.AnswerSave(std::nullopt);
    EXPECT_EQ(ConvertGpfKind(ctx), Outcome::kCancelled);
    EXPECT_TRUE(seam.AllAnswered());
    EXPECT_TRUE(seam.Messages().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

TEST(ConvertGpfKindTest, AFailedInPlaceWriteLeavesTheInput) {
  TempDir dir;
  const auto path = dir / "Картинка.gpf";
  const Bytes input = PictureFile(kGpfMagic, 1, 1, 0x85, Sequence(16));
  WriteFile(path, input);
  ScriptedSeam seam;
  {
    // Writing the 48-byte output fails as on a full disk.
    FileSizeLimit limit(40);
    if (!limit.active()) GTEST_SKIP() << "no file size limit here";
    // The limit falls between the 32-byte header and the full 48 bytes, so writing straight over
    // the input would leave it cut short.
    EXPECT_EQ(Convert(seam, path, path), Outcome::kStopped);
  }
  // The warning about replacing the existing file comes earlier, so the last message is the one to
  // compare.
  EXPECT_EQ(seam.Messages().back(), "Не удалось записать файл " + PathText(path));
  EXPECT_EQ(ReadWholeFile(path), input);
}

}  // namespace
}  // namespace kestrel

/*
 * Runs SavePitAndPb on fullflashes built for the test and compares the two files it writes with
 * the bytes of that fullflash. Save() gives a run its own seam, context, fullflash and output
 * folder, then hands back outcome, messages, status texts and file contents for the tests to
 * judge. The dialog, overwrite, cancel and cut-file tests use the fixture's shared ctx and seam
 * instead, where messages pile up from call to call, so their counts and indexes depend on the
 * order of the calls.
 */
#include <gtest/gtest.h>

#include "core/codecs.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

// Expected when the last picture ends exactly at the model's endPB; an end elsewhere gives kDone,
// or kError with Outcome::kStopped when it lies too far beyond.
constexpr const char* kClean = "Видимо вы работали с чистым фулом..Всё гуд;)";
constexpr const char* kDone = "Типа всё гуд;)";
constexpr const char* kError = "some error occupate";

class SavePitAndPbTest : public FlashCommandTest {
 protected:
  // Holds copies of what a run left behind, since the seam and context it came from end with
  // Save().
  struct Result {
    Outcome outcome;
    std::vector<std::string> messages;
    std::vector<std::string> status;
    Bytes pit;
    Bytes pb;
  };

  // Writes the fullflash, runs the command into a folder of its own and reads both files.
  Result Save(const FullflashBuilder& ff) {
    ScriptedSeam fresh;
    AppContext run(fresh);
    const std::string model(ff.model());
    const auto flash = dir / ("фулл " + model + " " + std::to_string(runs_) + ".bin");
    ff.Write(flash);
    PutInForce(run, model);
    run.settings.ffName = flash;
    const auto out = Folder("PIT и PB " + std::to_string(runs_++));
    fresh.AnswerSave(out / "xxx.bin");
    // A braced list is evaluated left to right, so the command has run before its messages and
    // status texts are collected. With a parenthesized call that order would not be guaranteed.
    Result result{SavePitAndPb(run), fresh.Messages(), fresh.Texts(Kind::kStatus), {}, {}};
    result.pit = ReadWholeFile(out / ("PIT_" + model + ".bin"));
    result.pb = ReadWholeFile(out / ("PB_" + model + ".bin"));
    // Holds for a run that ends in kError too: it stops, yet leaves both files in place.
    EXPECT_EQ(FileCount(out), 2u);
    return result;
  }

 private:
  // Numbers the fullflash and the folder of a run. Without it a second run for the same model
  // would find the first one's files and add an overwrite warning to the messages compared.
  int runs_ = 0;
};

TEST_F(SavePitAndPbTest, CleanFullflashOfEveryModel) {
  for (const ModelProfile& row : ModelTable()) {
    SCOPED_TRACE(std::string(row.name));
    FullflashBuilder ff(row.name);
    ff.ReservedFill(0x5A);  // copied as the fullflash holds them
    const Result r = Save(ff);
    EXPECT_EQ(r.outcome, Outcome::kDone);
    EXPECT_EQ(r.messages, std::vector<std::string>{kClean});
    EXPECT_EQ(r.pit, ff.PitBytes());
    // Whole blocks up to the first boundary at or beyond T = endPB.
    const std::uint64_t length = (ff.endPB() - ff.startPB() + 15) / 16 * 16;
    // The length is rounded up to 16, so 33 bytes would give (33 + 15) / 16 * 16 = 48. The file
    // can therefore run up to 15 bytes past endPB, and the expected bytes are read from the
    // fullflash to include that tail.
    EXPECT_EQ(r.pb, ff.Read(ff.startPB(), length));
    EXPECT_EQ(r.status.back(), " 100% completed");
  }
}

TEST_F(SavePitAndPbTest, FileLengthsStatusAndDialogForE71AndC75) {
  struct Case {
    const char* model;
    std::size_t pit;
    std::size_t pb;
    int firstPercent;
  };
  // The PIT of C75 is 1366 entries of 8 bytes, 10928. The first percentages fit an offset in the
  // fullflash rather than a share of the bytes copied: the PB of C75 starts at 0xF82B6C =
  // 16264044, and 16264044 / (16264044 + 928576) is about 94.6%, shown as 94.
  const Case cases[] = {{"E71", 20412, 4835568, 85}, {"C75", 10928, 928576, 94}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const Result r = Save(FullflashBuilder(c.model));
    EXPECT_EQ(r.pit.size(), c.pit);
    EXPECT_EQ(r.pb.size(), c.pb);
    // Every percentage from the first block's to 100, each once.
    std::vector<std::string> expected;
    for (int p = c.firstPercent; p <= 100; ++p) {
      expected.push_back(" " + std::to_string(p) + "% completed");
    }
    // Comparing the whole list also catches repeats: the 58036 blocks of C75 may produce just 7
    // texts, 94 to 100.
    EXPECT_EQ(r.status, expected);
  }
  FullflashBuilder ff("C75");
  Open(ff);
  const auto out = Folder("Выход");
  // The name typed in the dialog is dropped; its folder is what counts, and the files are named
  // after the model.
  seam.AnswerSave(out / "что угодно.bin");
  ASSERT_EQ(SavePitAndPb(ctx), Outcome::kDone);
  const auto dialog = seam.EventsOf(Kind::kSaveDialog).at(0);
  EXPECT_EQ(dialog.text, "Выбирете папку для сохранения PIT и PB:");
  EXPECT_EQ(dialog.filter, "Binary file (*.bin)|*.bin");
  EXPECT_EQ(dialog.fileName, "xxx.bin");
  EXPECT_TRUE(std::filesystem::exists(out / "PIT_C75.bin"));
  EXPECT_TRUE(std::filesystem::exists(out / "PB_C75.bin"));
}

// T is the end of the last picture as its PIT entry gives it, B is startPB and E is endPB. Whole
// blocks are copied until T is reached, at least one even when T is not past B. No row has T = E,
// so kClean is not expected here.
TEST_F(SavePitAndPbTest, WhereTheLastPictureEndsDecidesTheCopyAndTheMessage) {
  // T is moved by moving the last picture (or by a raw address for T at or before B).
  struct Case {
    const char* what;
    const char* model;
    std::int64_t shift;    // MoveLast
    std::int64_t tFromB;   // or, when shift is 0: T - B through a raw address
    std::uint64_t blocks;  // 16-byte blocks in the PB file
    std::vector<std::string> messages;
    Outcome outcome;
  };
  const FullflashBuilder c75("C75");
  const std::int64_t cleanTFromB = static_cast<std::int64_t>(c75.endPB() - c75.startPB());
  const std::uint64_t c75Blocks = (c75.endPB() - c75.startPB() + 15) / 16;
  // For a T out of reach the copy ends at the first block boundary past E: whole blocks up to E,
  // plus one.
  const std::uint64_t e71Stop = (FullflashBuilder("E71").endPB() - 0x1B07068) / 16 + 1;
  // T on a boundary needs one block fewer than the clean file, and a single byte more brings that
  // block back. Together the two rows pin the comparison at the boundary.
  const std::int64_t aligned = cleanTFromB / 16 * 16;  // a T exactly 16 j past B
  const Case cases[] = {
      {"T before E",
       "C75",
       -100,
       0,
       static_cast<std::uint64_t>(cleanTFromB - 100 + 15) / 16,
       {kDone},
       Outcome::kDone},
      {"T 16 j past B", "C75", aligned - cleanTFromB, 0, c75Blocks - 1, {kDone}, Outcome::kDone},
      {"one byte more", "C75", aligned - cleanTFromB + 1, 0, c75Blocks, {kDone}, Outcome::kDone},
      {"T = E + 1", "C75", 1, 0, c75Blocks, {kDone}, Outcome::kDone},
      {"T far beyond E", "E71", 100, 0, e71Stop, {kError}, Outcome::kStopped},
      {"T = B", "C75", 0, 0, 1, {kDone}, Outcome::kDone},
      {"T before B", "C75", 0, -4000, 1, {kDone}, Outcome::kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullflashBuilder ff(c.model);
    // A shift of 0 selects the raw address, so a row meant to move the last picture must work out
    // to a nonzero shift.
    if (c.shift != 0) {
      ff.MoveLast(c.shift);
    } else {
      // tFromB may be negative: it is converted to unsigned and the sum wraps around to the right
      // offset, 4000 below startPB in the last row.
      const std::uint64_t t = ff.startPB() + c.tFromB;
      // Undoes the sum that yields T, picture offset + data length + 1. The length 2401 is that of
      // the last picture of C75, so rows using a raw address must be for that model.
      ff.RawAddress(ff.picnum(), static_cast<std::uint32_t>(0xA0000000 + t - 1 - 2401));
    }
    const Result r = Save(ff);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(r.messages, c.messages);
    EXPECT_EQ(r.pb, ff.Read(ff.startPB(), c.blocks * 16));
  }
  // A T 100 bytes too far does not lengthen the file: it is as long as the one from a clean E71.
  EXPECT_EQ(e71Stop * 16, 4835568u);
}

// Both refusals come before the save dialog, so no answer is queued for them. Cancelling the
// dialog adds no message, which is why the count stays at 2.
TEST_F(SavePitAndPbTest, RefusesWithoutFullflashOrModelAndEndsOnCancel) {
  EXPECT_EQ(SavePitAndPb(ctx), Outcome::kStopped);
  EXPECT_EQ(seam.Messages(), std::vector<std::string>{"Выберите файл fullflash!"});
  ctx.settings.ffName = dir / "неизвестный.bin";
  EXPECT_EQ(SavePitAndPb(ctx), Outcome::kStopped);
  ASSERT_EQ(seam.Messages().size(), 2u);
  EXPECT_EQ(seam.Messages()[1], "Модель телефона в файле " + PathText(ctx.settings.ffName) +
                                    " не определена. Откройте fullflash поддерживаемой модели.");
  EXPECT_TRUE(seam.EventsOf(Kind::kSaveDialog).empty());

  Open(FullflashBuilder("S75"));
  const auto out = Folder("Выход");
  seam.AnswerSave(std::nullopt);
  EXPECT_EQ(SavePitAndPb(ctx), Outcome::kCancelled);
  EXPECT_EQ(seam.Messages().size(), 2u);
  EXPECT_EQ(FileCount(out), 0u);
}

TEST_F(SavePitAndPbTest, OverwriteWarningsNameTheBareFiles) {
  Open(FullflashBuilder("C75"));
  const auto out = Folder("Выход");
  WriteBytes(out / "PIT_C75.bin", {1, 2, 3});
  WriteBytes(out / "PB_C75.bin", {1, 2, 3});
  // Both there: one warning naming the folder. "Отмена" keeps both; OK replaces both.
  seam.AnswerSave(out / "xxx.bin");
  seam.AnswerQuestion(false);
  // Declining the overwrite gives the same outcome as cancelling the dialog.
  ASSERT_EQ(SavePitAndPb(ctx), Outcome::kCancelled);
  EXPECT_EQ(RegularFileSize(out / "PB_C75.bin"), 3u);
  EXPECT_EQ(RegularFileSize(out / "PIT_C75.bin"), 3u);
  seam.AnswerSave(out / "xxx.bin");
  seam.AnswerQuestion(true);
  ASSERT_EQ(SavePitAndPb(ctx), Outcome::kDone);
  const std::string both =
      "В папке {folder} уже существуют и будут перезаписаны файлы: 2 (PIT_C75.bin, PB_C75.bin)";
  // The declined run contributes its warning alone, the accepted one its warning and the closing
  // message.
  EXPECT_EQ(seam.Messages(), WithFolder({both, both, kClean}, out / "xxx.bin"));
  EXPECT_EQ(RegularFileSize(out / "PB_C75.bin"), 928576u);

  WriteBytes(out / "PIT_C75.bin", {1, 2});  // 2 bytes: replaced without a word
  seam.AnswerSave(out / "xxx.bin");
  ASSERT_EQ(SavePitAndPb(ctx), Outcome::kDone);
  ASSERT_EQ(seam.Messages().size(), 5u);
  // One existing file is announced without a question, so the run finishes with no answer queued.
  EXPECT_EQ(seam.Messages()[3], "Файл PB_C75.bin уже существует и будет перезаписан");
  EXPECT_EQ(RegularFileSize(out / "PIT_C75.bin"), 10928u);
}

TEST_F(SavePitAndPbTest, FullflashThatEndsEarlyWritesNeitherFile) {
  // A dump cut short must not replace PIT and PB files saved earlier: both are dropped.
  const FullflashBuilder probe("C75");
  // Cuts are measured from startPIT. The first leaves 100 bytes of the PIT; the second leaves the
  // PIT whole and 1000 bytes of the PB, and even then the readable PIT must not be written alone.
  const std::uint64_t pbFromPit = probe.startPB() - probe.startPIT();
  for (const std::uint64_t cutFromPit : {std::uint64_t{100}, pbFromPit + 1000}) {
    SCOPED_TRACE(cutFromPit);
    FullflashBuilder ff("C75");
    ff.FileSize(ff.startPIT() + cutFromPit);
    const auto out = Folder("PIT и PB " + std::to_string(cutFromPit));
    Open(ff);
    seam.AnswerSave(out / "xxx.bin");
    EXPECT_EQ(SavePitAndPb(ctx), Outcome::kStopped);
    ASSERT_FALSE(seam.Messages().empty());
    // Checks for a piece of the text, not the full wording, so either cut may be refused in its
    // own words.
    EXPECT_NE(seam.Messages().back().find("фулл флеш"), std::string::npos);
    EXPECT_EQ(FileCount(out), 0u);
  }
}

}  // namespace
}  // namespace kestrel::testing

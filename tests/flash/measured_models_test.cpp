/*
 * Runs the open, extract, save and build commands on fullflashes of models whose picture layout is
 * measured in the file itself, and compares the resulting files with what FullflashBuilder laid
 * out. A typical case writes a fullflash, queues the user's answers on a ScriptedSeam and runs the
 * commands on one AppContext, so what opening leaves in the settings and the selection feeds the
 * commands after it. Answers have to be queued before the command that asks for them. Further
 * tests cover a table that doesn't fit the model, a build with no fullflash open, tags that name
 * no model, and a patch's added table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codecs.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

constexpr char kNotSupported[] = "FullFlash от этого телефона пока не поддерживается";
constexpr char kClean[] = "Видимо вы работали с чистым фулом..Всё гуд;)";
constexpr char kDone[] = "Типа всё гуд;)";

// The models whose table is measured in their fullflash.
constexpr const char* kMeasured[] = {"C65",  "CX65", "M65", "SL65", "SK65", "C72",
                                     "CF75", "ME75", "M75", "SL75", "C81"};

// Opening takes the context and the seam as parameters instead of using the fixture's own, so that
// a loop can give each model a fresh pair and no settings or messages carry over from the model
// before.
class MeasuredModelTest : public FlashCommandTest {
 protected:
  Outcome OpenAt(AppContext& run, ScriptedSeam& user, const std::filesystem::path& path) {
    user.AnswerOpen(path);
    return OpenFullflash(run);
  }
};

// Opened, recognised, extracted, saved and built back: the measured layout gives the very PIT
// and PB of the fullflash, for each model.
TEST_F(MeasuredModelTest, EachModelIsRecognisedAndItsPicturesGoThereAndBack) {
  for (const char* model : kMeasured) {
    SCOPED_TRACE(model);
    ScriptedSeam user;
    AppContext run(user);
    FullflashBuilder ff(model);
    const auto flash = dir / (std::string("фулл ") + model + ".bin");
    ff.Write(flash);
    ASSERT_EQ(OpenAt(run, user, flash), Outcome::kDone);
    // A known tag opens without a word. This also keeps the later checks on the last message
    // honest, as nothing was there before.
    EXPECT_TRUE(user.Messages().empty());
    EXPECT_EQ(run.settings.mn, model);
    EXPECT_EQ(user.Texts(Kind::kMobile).back(), model);
    EXPECT_TRUE(run.settings.layout.fromFullflash);
    // For a model known by its tag, extra() is that model's own row; a tag that names no model
    // gets kFamilyRow instead.
    EXPECT_EQ(run.selection.extra(), FindModelRow(model));

    const std::string count = std::to_string(ff.picnum() + 1);
    const std::string measured =
        "PIT " + std::string(ff.profile().startPIT) + " из fullflash, картинок: " + count;
    const auto pictures = Folder(std::string("Картинки ") + model);
    user.AnswerSave(pictures / "xxx.gpf");
    ASSERT_EQ(ExtractPictures(run), Outcome::kDone);
    // The first text is the path shown by opening, the second the measured layout shown by the
    // extraction, so these indexes depend on the order of the two commands.
    EXPECT_EQ(user.Texts(Kind::kStatus2).front(), PathText(flash));
    EXPECT_EQ(user.Texts(Kind::kStatus2)[1], measured);
    EXPECT_EQ(FileCount(pictures), static_cast<std::size_t>(ff.picnum()) + 1);
    // First, middle and last picture are compared in full; the file count above covers the rest.
    for (const int n : {0, ff.picnum() / 2, ff.picnum()}) {
      EXPECT_EQ(ReadWholeFile(pictures / ff.PictureFileName(n)), ff.PictureFile(n)) << n;
    }

    const auto saved = Folder(std::string("PIT и PB ") + model);
    user.AnswerSave(saved / "xxx.bin");
    ASSERT_EQ(SavePitAndPb(run), Outcome::kDone);
    EXPECT_EQ(user.Messages().back(), kClean);
    EXPECT_EQ(ReadWholeFile(saved / ("PIT_" + std::string(model) + ".bin")), ff.PitBytes());
    // The saved PB runs from startPB to endPB with the length rounded up to 16: 33 bytes would
    // give (33 + 15) / 16 * 16 = 48, and 32 would stay 32. The expected bytes are therefore read
    // from the image and not taken from PbBytes(), which stops where the pictures end.
    const std::uint64_t pbLength = (ff.endPB() - ff.startPB() + 15) / 16 * 16;
    EXPECT_EQ(ReadWholeFile(saved / ("PB_" + std::string(model) + ".bin")),
              ff.Read(ff.startPB(), pbLength));

    // The dialog shows the model in force; building keeps it and writes the measured layout.
    const auto built = Folder(std::string("Блоки ") + model);
    user.AnswerFolder(pictures);
    // An empty list still answers the dialog: it is accepted with the checked model left as it
    // was.
    user.AnswerModelDialog(std::vector<std::string>{});
    user.AnswerSave(built / "xxx.bin");
    ASSERT_EQ(BuildPitAndPb(run), Outcome::kDone);
    EXPECT_EQ(user.Messages().back(), kDone);
    EXPECT_EQ(run.settings.mn, model);
    // The built files are named by address, a "0" before seven hex digits: a PIT at 1100024 goes
    // to 01100024.bin.
    EXPECT_EQ(ReadWholeFile(built / ("0" + HexText(ff.startPIT(), 7) + ".bin")), ff.PitBytes());
    // Unlike the saved PB, the built one ends with the last picture's data, without rounding.
    EXPECT_EQ(ReadWholeFile(built / ("0" + HexText(ff.startPB(), 7) + ".bin")), ff.PbBytes());
  }
}

TEST_F(MeasuredModelTest, ATableShorterThanTheModelsOrNoneIsRefused) {
  struct Case {
    const char* what;
    const char* flashModel;  // whose fullflash is open
    int implausible;         // two implausible entries in a row end the run here; -1 for none
  };
  // In the first case entries 1173 and 1174 are spoiled, so the run of good entries ends after
  // 1173 of them (0 to 1172). In the second the file is sound but belongs to a model with another
  // layout.
  const Case cases[] = {
      {"fewer pictures than the model's table holds", "C65", 1173},
      {"another model's fullflash", "C81", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSeam user;
    AppContext run(user);
    FullflashBuilder ff(c.flashModel);
    if (c.implausible >= 0) ff.Implausible(c.implausible).Implausible(c.implausible + 1);
    const auto flash = dir / (std::string(c.what) + ".bin");
    ff.Write(flash);
    run.settings.ffName = flash;
    // The model is put in force directly, not by opening the file: opening would go by the tag and
    // take C81 for the second case, and the mismatch would never arise.
    PutInForce(run, "C65");
    const auto out = Folder(c.what);
    EXPECT_EQ(ExtractPictures(run), Outcome::kStopped);
    ASSERT_EQ(user.Messages().size(), 1u);
    EXPECT_NE(user.Messages()[0].find(" не там, где её держит модель C65 (startPIT 0DA0024)"),
              std::string::npos)
        << user.Messages()[0];
    // The table is checked before the user is asked where to save, so no answer is queued for that
    // dialog.
    EXPECT_TRUE(user.EventsOf(Kind::kSaveDialog).empty());
    EXPECT_EQ(FileCount(out), 0u);
  }
}

TEST_F(MeasuredModelTest, BuildingWithoutAFullflashSaysTheLayoutComesFromIt) {
  FullflashBuilder ff("SK65");
  const auto pictures = Folder("Картинки");
  ff.WritePictureFiles(pictures);
  const auto out = Folder("Блоки");
  seam.AnswerFolder(pictures);
  seam.AnswerModelDialog({"SK65"});
  // No fullflash is open and no model is in force, so SK65 can only come from the model dialog.
  // The refusal thus follows the two dialogs answered above and comes before the save dialog.
  EXPECT_EQ(BuildPitAndPb(ctx), Outcome::kStopped);
  EXPECT_EQ(seam.Messages(),
            std::vector<std::string>{"Разметку картинок модели SK65 Kestrel берёт из её "
                                     "fullflash: сначала откройте fullflash этой модели."});
  EXPECT_TRUE(seam.EventsOf(Kind::kSaveDialog).empty());
  EXPECT_EQ(FileCount(out), 0u);
}

// A tag that names no model takes the layout of the one family whose table its fullflash holds.
TEST_F(MeasuredModelTest, AnUnknownTagTakesTheFamilyWhoseTableTheFullflashHolds) {
  // A null startPIT marks the case where no family takes the file; it selects the expected outcome
  // and the checks below.
  struct Case {
    const char* flashModel;
    std::string tag;
    std::string message;  // "" for the family's layout under the tag
    const char* startPIT;
  };
  const Case cases[] = {
      {"C65", "C66",
       "Модели C66 Kestrel не знает, но таблица картинок её fullflash стоит там же, где у "
       "моделей CX70, S65, C65, CX65, M65, SL65 (startPIT 0DA0024): команды работают с ней, "
       "измерив её в fullflash.",
       "0DA0024"},
      {"SK65", "SK6",
       "Модели SK6 Kestrel не знает, но таблица картинок её fullflash стоит там же, где у "
       "моделей SK65 (startPIT 1100024): команды работают с ней, измерив её в fullflash.",
       "1100024"},
      // One of the seven's own tables under another tag: no family's; that model is offered
      // (answered "Отмена" here), and the file is not opened.
      {"CX70", "X70",
       std::string(kNotSupported) +
           "\rТаблица картинок в нём лежит там, где её держит модель CX70. Выбрать модель и "
           "открыть его?",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    ScriptedSeam user;
    AppContext run(user);
    FullflashBuilder ff(c.flashModel);
    // Only the tag changes; the tables stay those of flashModel, which is why its builder also
    // gives the expected blocks at the end.
    ff.Tag(c.tag);
    const auto flash = dir / ("фулл " + c.tag + ".bin");
    ff.Write(flash);
    user.AnswerOpen(flash);
    if (!c.startPIT) user.AnswerQuestion(false);
    ASSERT_EQ(OpenFullflash(run), c.startPIT ? Outcome::kDone : Outcome::kCancelled);
    // The text of a question is expected in this list too, so one comparison serves both the
    // notice and the offer.
    EXPECT_EQ(user.Messages(), std::vector<std::string>{c.message});
    if (!c.startPIT) {
      // Declining on a fresh context leaves no path and no profile, so there is nothing to extract
      // and the case ends here.
      EXPECT_TRUE(run.settings.ffName.empty());
      EXPECT_FALSE(run.settings.HasProfile());
      continue;
    }
    EXPECT_EQ(user.Texts(Kind::kMobile).back(), c.tag);
    // The name in force is the tag as read, while the addresses are the family's.
    EXPECT_EQ(run.settings.mn, c.tag);
    EXPECT_EQ(run.settings.startPIT, c.startPIT);
    EXPECT_TRUE(run.selection.loaded());
    EXPECT_EQ(run.selection.extra(), ModelSelection::kFamilyRow);

    const auto pictures = Folder("Картинки " + c.tag);
    user.AnswerSave(pictures / "xxx.gpf");
    ASSERT_EQ(ExtractPictures(run), Outcome::kDone);
    EXPECT_EQ(FileCount(pictures), static_cast<std::size_t>(ff.picnum()) + 1);
    const auto built = Folder("Блоки " + c.tag);
    user.AnswerFolder(pictures);
    // With nothing picked, the build has to go on with the family's layout under a name that is in
    // no model row.
    user.AnswerModelDialog(std::vector<std::string>{});
    user.AnswerSave(built / "xxx.bin");
    ASSERT_EQ(BuildPitAndPb(run), Outcome::kDone);
    EXPECT_EQ(ReadWholeFile(built / ("0" + HexText(ff.startPIT(), 7) + ".bin")), ff.PitBytes());
    EXPECT_EQ(ReadWholeFile(built / ("0" + HexText(ff.startPB(), 7) + ".bin")), ff.PbBytes());
  }
}

// The added picture table of a picture patch, on a fullflash whose layout is measured: its
// pictures come after the measured table's under the model's own first number, or from
// picnum + 1 with the message where that number is not known.
TEST_F(MeasuredModelTest, AnAddedTableIsReadAfterTheMeasuredOne) {
  // `first` is the number of the first added picture. `assumed` marks a model whose own first
  // number is not known, so that picnum + 1 is used: 1522 for C81.
  struct Case {
    const char* model;
    int count;
    std::uint32_t first;
    bool assumed;
  };
  const Case cases[] = {{"M75", 2, 1346, false}, {"CX65", 3, 1324, false}, {"C81", 2, 1522, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ScriptedSeam user;
    AppContext run(user);
    FullflashBuilder ff(c.model);
    ff.AddedTable(c.count);
    const auto flash = dir / (std::string(c.model) + " с таблицей.bin");
    ff.Write(flash);
    ASSERT_EQ(OpenAt(run, user, flash), Outcome::kDone);
    const auto out = Folder(std::string("Добавленные ") + c.model);
    user.AnswerSave(out / "xxx");
    ASSERT_EQ(ExtractPictures(run), Outcome::kDone);
    EXPECT_EQ(FileCount(out), static_cast<std::size_t>(ff.picnum()) + 1 + c.count);
    // The measured table's last picture must still be its own, not overwritten by an added one
    // with the same number.
    EXPECT_EQ(ReadWholeFile(out / ff.PictureFileName(ff.picnum())), ff.PictureFile(ff.picnum()));
    // Added pictures are numbered on from `first`: the two of M75 are 1346 and 1347.
    for (int k = 0; k < c.count; ++k) {
      const std::string name = PictureFileStem(c.first + static_cast<std::uint32_t>(k)) + ".gpf";
      EXPECT_EQ(ReadWholeFile(out / name), ff.AddedPictureFile(k)) << name;
    }
    // An assumed first number adds one message before the closing one; otherwise the closing one
    // stands alone.
    EXPECT_EQ(user.Messages().size(), c.assumed ? 2u : 1u);
    EXPECT_EQ(user.Messages().back(), kDone);
  }
}

}  // namespace
}  // namespace kestrel::testing

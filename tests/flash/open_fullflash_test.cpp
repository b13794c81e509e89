#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

constexpr char kNotSupported[] = "FullFlash от этого телефона пока не поддерживается";
constexpr char kS75Notice[] = "Создание PIT таблицы для этой модели пока не поддерживается";

class OpenFullflashTest : public FlashCommandTest {
 protected:
  // Writes a fullflash of `model`'s layout with the given tag bytes (exactly 4).
  std::filesystem::path Flash(std::string_view name, std::string_view tag,
                              std::string_view model = "C75") {
    const auto path = dir / name;
    FullflashBuilder(model).Tag(tag).Write(path);
    return path;
  }
  Outcome OpenAt(const std::filesystem::path& path) {
    seam.AnswerOpen(path);
    const Outcome outcome = OpenFullflash(ctx);
    EXPECT_TRUE(seam.AllAnswered());
    return outcome;
  }
  void ExpectProfile(std::string_view model) {
    const ModelProfile& row = ModelTable()[*FindModelRow(model)];
    EXPECT_EQ(ctx.settings.mn, row.name);
    EXPECT_EQ(ctx.settings.startPIT, row.startPIT);
    EXPECT_EQ(ctx.settings.startPB, row.startPB);
    EXPECT_EQ(ctx.settings.endPB, row.endPB);
    EXPECT_EQ(ctx.settings.layout.picnum, row.picnum);
    EXPECT_EQ(ctx.settings.gpf, row.gpf);
    EXPECT_EQ(ctx.settings.layout.lastplen, row.lastplen);
  }
};

TEST_F(OpenFullflashTest, EachModelsTagAfterTheStartLoadsTheSelectionAndAppliesTheModel) {
  for (const ModelProfile& model : ModelTable()) {
    SCOPED_TRACE(std::string(model.name));
    ScriptedSeam fresh;
    AppContext run(fresh);
    const auto path = dir / (std::string(model.name) + " фулл флеш.bin");
    FullflashBuilder(model.name).Write(path);
    fresh.AnswerOpen(path);
    ASSERT_EQ(OpenFullflash(run), Outcome::kDone);

    // Dialog, path, Status emptied, E71 from loading, the model itself (after its notice),
    // then the tag.
    std::vector<ScriptedSeam::Event> expected = {
        {Kind::kOpenDialog, "Выбирете файл fullflash:", "", "Fullflash files (*.bin)|*.bin",
         "fullflash.bin"},
        {Kind::kStatus2, PathText(path), "", "", ""},
        {Kind::kStatus, "", "", "", ""},
        {Kind::kMobile, "E71", "", "", ""},
    };
    if (model.name != "E71") {
      if (!model.notice.empty())
        expected.push_back({Kind::kMessage, kS75Notice, "Kestrel", "", ""});
      expected.push_back({Kind::kMobile, std::string(model.name), "", "", ""});
    }
    expected.push_back({Kind::kMobile, std::string(model.name), "", "", ""});
    const auto& events = fresh.events();
    ASSERT_EQ(events.size(), expected.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(events[i].kind, expected[i].kind);
      EXPECT_EQ(events[i].text, expected[i].text);
      EXPECT_EQ(events[i].title, expected[i].title);
      EXPECT_EQ(events[i].filter, expected[i].filter);
      EXPECT_EQ(events[i].fileName, expected[i].fileName);
    }
    EXPECT_EQ(run.settings.ffName, path);
    EXPECT_EQ(run.settings.mn, model.name);
    EXPECT_EQ(run.settings.startPIT, model.startPIT);
    EXPECT_EQ(run.settings.endPB, model.endPB);
    EXPECT_EQ(run.settings.layout.picnum, model.picnum);
    EXPECT_EQ(run.settings.gpf, model.gpf);
    EXPECT_EQ(run.settings.layout.lastplen, model.lastplen);
    EXPECT_TRUE(run.selection.loaded());
    EXPECT_EQ(run.selection.selected(), *FindModelRow(model.name));
  }
}

TEST_F(OpenFullflashTest, S75NoticeOnlyWhenS75BecomesTheSelectedRow) {
  const auto s75 = Flash("s75.bin", "S75", "S75");
  ASSERT_EQ(OpenAt(s75), Outcome::kDone);
  ASSERT_EQ(OpenAt(s75), Outcome::kDone);  // S75 is already the selected row
  EXPECT_EQ(seam.Messages(), std::vector<std::string>{kS75Notice});
  ExpectProfile("S75");
}

TEST_F(OpenFullflashTest, UnrecognisedTagKeepsTheModelAndSelectionAndShowsTheTag) {
  struct Case {
    const char* name;
    std::string tag;     // the 4 bytes at the tag offset
    std::string mobile;  // what Mobile shows
  };
  const Case cases[] = {
      {"lower case", std::string("c75\0", 4), "c75"},
      {"trailing blank", "C75 ", "C75 "},
      {"zero byte inside",
       std::string("C7\0"
                   "5",
                   4),
       std::string("C7\0"
                   "5",
                   4)},
      {"unknown", "X100", "X100"},
      {"code page letters", std::string("\xCA\xE5\xF1\0", 4), "Кес"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSeam fresh;
    AppContext run(fresh);
    const auto first = dir / "первый C75.bin";
    FullflashBuilder("C75").Write(first);
    const auto second = dir / (std::string("второй ") + c.name + ".bin");
    FullflashBuilder("E71").Tag(c.tag).Write(second);
    fresh.AnswerOpen(first);
    fresh.AnswerOpen(second);
    ASSERT_EQ(OpenFullflash(run), Outcome::kDone);
    const std::size_t mark = fresh.events().size();
    ASSERT_EQ(OpenFullflash(run), Outcome::kDone);

    EXPECT_EQ(run.settings.ffName, second);
    EXPECT_EQ(run.settings.mn, "C75");
    EXPECT_EQ(run.settings.startPIT, "0F80024");
    EXPECT_TRUE(run.selection.loaded());
    EXPECT_EQ(run.selection.selected(), *FindModelRow("C75"));
    // Only the path, Status emptied, the tag and the message: no profile was applied.
    std::vector<Kind> kinds;
    for (std::size_t i = mark; i < fresh.events().size(); ++i) {
      kinds.push_back(fresh.events()[i].kind);
    }
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kOpenDialog, Kind::kStatus2, Kind::kStatus,
                                        Kind::kMobile, Kind::kMessage}));
    EXPECT_EQ(fresh.LastText(Kind::kStatus2), PathText(second));
    EXPECT_EQ(fresh.LastText(Kind::kMobile), c.mobile);
    EXPECT_EQ(fresh.Messages().back(), kNotSupported);
  }
}

TEST_F(OpenFullflashTest, UnrecognisedTagRightAfterTheStartAppliesNoModel) {
  ASSERT_EQ(OpenAt(Flash("c75.bin", std::string("c75\0", 4))), Outcome::kDone);
  EXPECT_EQ(seam.Messages(), std::vector<std::string>{kNotSupported});
  EXPECT_EQ(seam.Texts(Kind::kMobile), std::vector<std::string>{"c75"});
  EXPECT_FALSE(ctx.selection.loaded());
  EXPECT_FALSE(ctx.settings.HasProfile());
  EXPECT_EQ(ctx.settings.layout.picnum, 0);
}

TEST_F(OpenFullflashTest, FourZeroBytesAreAnEmptyTag) {
  const auto blank = Flash("пустая метка.bin", std::string(4, '\0'));
  // Right after the start the empty tag equals the empty mn: no message, no model.
  ASSERT_EQ(OpenAt(blank), Outcome::kDone);
  EXPECT_TRUE(seam.Messages().empty());
  EXPECT_EQ(seam.Texts(Kind::kMobile), std::vector<std::string>{""});
  EXPECT_FALSE(ctx.selection.loaded());
  EXPECT_FALSE(ctx.settings.HasProfile());

  // With a model in force the same file is not supported.
  PutInForce("CX70");
  ASSERT_EQ(OpenAt(blank), Outcome::kDone);
  EXPECT_EQ(seam.Messages(), std::vector<std::string>{kNotSupported});
  EXPECT_EQ(seam.LastText(Kind::kMobile), "");
  ExpectProfile("CX70");
}

TEST_F(OpenFullflashTest, FileWithoutTheWholeTagOrMissingGetsAMessageNamingIt) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> size;  // nullopt: no file at all
    const char* message;                // before and after the path
    const char* messageEnd;
  };
  const Case cases[] = {
      {"empty", 0, "Файл ", " слишком короткий: в нём нет метки модели"},
      {"one byte short", 0x8FC73, "Файл ", " слишком короткий: в нём нет метки модели"},
      {"missing", std::nullopt, "Не удалось открыть файл ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSeam fresh;
    AppContext run(fresh);
    PutInForce(run, "S65");
    const auto path = dir / (std::string("короткий ") + c.name + ".bin");
    if (c.size) FullflashBuilder("C75").FileSize(*c.size).Write(path);
    fresh.AnswerOpen(path);
    EXPECT_EQ(OpenFullflash(run), Outcome::kStopped);

    EXPECT_EQ(fresh.Messages(),
              std::vector<std::string>{c.message + PathText(path) + c.messageEnd});
    // ffName and Status2 already hold the new path; Status and Mobile are emptied (no tag of an
    // earlier file stays); the model and selection did not change.
    EXPECT_EQ(run.settings.ffName, path);
    EXPECT_EQ(fresh.Texts(Kind::kStatus2), std::vector<std::string>{PathText(path)});
    EXPECT_EQ(fresh.Texts(Kind::kStatus), std::vector<std::string>{""});
    EXPECT_EQ(fresh.Texts(Kind::kMobile), std::vector<std::string>{""});
    EXPECT_EQ(run.settings.mn, "S65");
    EXPECT_FALSE(run.selection.loaded());
  }
}

TEST_F(OpenFullflashTest, TagInTheLastFourBytesOfTheFileIsRead) {
  const auto path = dir / "ровно до метки.bin";
  FullflashBuilder("C75").Tag("CX75").FileSize(0x8FC74).Write(path);
  ASSERT_EQ(OpenAt(path), Outcome::kDone);
  ExpectProfile("CX75");
  EXPECT_TRUE(seam.Messages().empty());
}

// A fullflash dropped on the window: every step of opening it through the dialog, without
// the dialog.
TEST_F(OpenFullflashTest, AFileGivenWithoutTheDialogOpensAsIfChosenInIt) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"S75", std::nullopt},  // with the model's notice
      {"C75", 0x8FC72},       // too short for its tag
  };
  for (const auto& [model, size] : cases) {
    SCOPED_TRACE(model);
    const auto path = dir / (std::string("брошенный ") + model + ".bin");
    FullflashBuilder builder(model);
    if (size) builder.FileSize(*size);
    builder.Write(path);
    ScriptedSeam viaDialog;
    AppContext first(viaDialog);
    PutInForce(first, "E71");
    viaDialog.AnswerOpen(path);
    const Outcome outcome = OpenFullflash(first);
    ScriptedSeam dropped;
    AppContext second(dropped);
    PutInForce(second, "E71");
    EXPECT_EQ(OpenFullflashFile(second, path), outcome);

    auto events = viaDialog.events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, Kind::kOpenDialog);
    events.erase(events.begin());
    ASSERT_EQ(dropped.events().size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(dropped.events()[i].kind, events[i].kind) << i;
      EXPECT_EQ(dropped.events()[i].text, events[i].text) << i;
    }
    EXPECT_EQ(second.settings.ffName, path);
    EXPECT_EQ(second.settings.mn, first.settings.mn);
    EXPECT_EQ(second.selection.loaded(), first.selection.loaded());
  }
}

TEST_F(OpenFullflashTest, CancelChangesNothing) {
  PutInForce("C75");
  ctx.settings.ffName = dir / "старый.bin";
  seam.AnswerOpen(std::nullopt);
  EXPECT_EQ(OpenFullflash(ctx), Outcome::kCancelled);
  EXPECT_EQ(ctx.settings.ffName, dir / "старый.bin");
  ASSERT_EQ(seam.events().size(), 1u);
  EXPECT_EQ(seam.events()[0].kind, Kind::kOpenDialog);
  ExpectProfile("C75");
}

}  // namespace
}  // namespace kestrel::testing

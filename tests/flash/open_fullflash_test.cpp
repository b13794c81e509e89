/*
 * Checks how opening a fullflash turns the model tag in the file into a profile in force, and what
 * the user sees on the way. The tests write files with FullflashBuilder, queue dialog answers on a
 * ScriptedSeam, run the command, then compare the recorded events and the settings. An open that
 * fails or is cancelled must leave the earlier fullflash and its model in place. To show that,
 * several tests first open a good file, note how many events there are, and look only at those
 * that follow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

// This is the whole message when no fullflash was open before. Otherwise it is followed by "\r"
// and either the name of the file that stays open or the offer to pick a model.
constexpr char kNotSupported[] = "FullFlash от этого телефона пока не поддерживается";
// Spelled out here, so a changed text in the model table makes the tests fail instead of passing
// unnoticed.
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
  // Works on the fixture's own context, so a second call meets the state the first one left. The
  // check on the answers fails if the open dialog was never shown.
  Outcome OpenAt(const std::filesystem::path& path) {
    seam.AnswerOpen(path);
    const Outcome outcome = OpenFullflash(ctx);
    EXPECT_TRUE(seam.AllAnswered());
    return outcome;
  }
  // The model must be one from the table, because the row found is dereferenced without a check.
  // The addresses are compared as the hex texts the settings hold.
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
    // A new context for each model, as the selection is loaded only on the first open and the E71
    // event expected below belongs to that loading.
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
    // Loading already puts E71 in force, so an E71 file does not apply it again and gives five
    // events. Other models give six, and one with a notice seven, the notice coming before the
    // model's name.
    if (model.name != "E71") {
      if (!model.notice.empty())
        expected.push_back({Kind::kMessage, kS75Notice, "Kestrel", "", ""});
      expected.push_back({Kind::kMobile, std::string(model.name), "", "", ""});
    }
    expected.push_back({Kind::kMobile, std::string(model.name), "", "", ""});
    const auto& events = fresh.events();
    // Stops the test on a different count, since the loop below indexes both lists by the same i.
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
    // The selection holds a row number of the model table, not a name.
    EXPECT_EQ(run.selection.selected(), *FindModelRow(model.name));
  }
}

TEST_F(OpenFullflashTest, S75NoticeOnlyWhenS75BecomesTheSelectedRow) {
  const auto s75 = Flash("s75.bin", "S75", "S75");
  ASSERT_EQ(OpenAt(s75), Outcome::kDone);
  // The same row is selected again, so the notice is not repeated and one message remains for the
  // two opens.
  ASSERT_EQ(OpenAt(s75), Outcome::kDone);  // S75 is already the selected row
  EXPECT_EQ(seam.Messages(), std::vector<std::string>{kS75Notice});
  ExpectProfile("S75");
}

// A tag Kestrel does not know: the file is not opened. The fullflash opened before stays open
// with its model, and the status outputs show it again after the tag was shown.
TEST_F(OpenFullflashTest, UnrecognisedTagKeepsTheEarlierFullflashOpen) {
  struct Case {
    const char* name;
    std::string tag;     // the 4 bytes at the tag offset
    std::string mobile;  // what Mobile shows while the file is looked at
  };
  // The match is exact: lower case, a trailing blank or a zero byte inside makes the tag unknown.
  // Mobile drops the zero bytes at the end but keeps a blank or an inner zero. The bytes CA E5 F1
  // are shown as "Кес", their letters in Windows-1251.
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
      {"four zero bytes", std::string(4, '\0'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSeam fresh;
    AppContext run(fresh);
    const auto first = dir / "первый C75.bin";
    FullflashBuilder("C75").Write(first);
    // No picture table where any model keeps one.
    const auto second = dir / (std::string("второй ") + c.name + ".bin");
    // The size ends the file right behind the tag, which takes the four bytes from 0x8FC70. With
    // no table left to find, the command refuses the file and does not offer a model.
    FullflashBuilder("E71").Tag(c.tag).FileSize(0x8FC74).Write(second);
    fresh.AnswerOpen(first);
    // Both answers are queued at once and used in order, one for each of the two opens below.
    fresh.AnswerOpen(second);
    ASSERT_EQ(OpenFullflash(run), Outcome::kDone);
    const std::size_t mark = fresh.events().size();
    ASSERT_EQ(OpenFullflash(run), Outcome::kStopped);

    EXPECT_EQ(run.settings.ffName, first);
    EXPECT_EQ(run.settings.mn, "C75");
    EXPECT_EQ(run.settings.startPIT, "0F80024");
    EXPECT_TRUE(run.selection.loaded());
    EXPECT_EQ(run.selection.selected(), *FindModelRow("C75"));
    std::vector<std::pair<Kind, std::string>> seen;
    // The event at `mark` is the second open dialog itself, so the comparison starts one later.
    for (std::size_t i = mark + 1; i < fresh.events().size(); ++i) {
      seen.emplace_back(fresh.events()[i].kind, fresh.events()[i].text);
    }
    // The new file's path and tag are shown first, then the earlier ones are put back, and only
    // then comes the message. While the user reads it, the outputs already show the fullflash that
    // is open.
    EXPECT_EQ(seen,
              (std::vector<std::pair<Kind, std::string>>{
                  {Kind::kStatus2, PathText(second)},
                  {Kind::kStatus, ""},
                  {Kind::kMobile, c.mobile},
                  {Kind::kStatus2, PathText(first)},
                  {Kind::kMobile, "C75"},
                  {Kind::kMessage, std::string(kNotSupported) + "\rОткрытым остаётся fullflash " +
                                       PathText(first) + "."}}));
  }
}

TEST_F(OpenFullflashTest, UnrecognisedTagRightAfterTheStartOpensNothing) {
  const auto unknown = dir / "неизвестный.bin";
  FullflashBuilder("C75").Tag("X100").FileSize(0x8FC74).Write(unknown);
  ScriptedSeam fresh;
  AppContext run(fresh);
  fresh.AnswerOpen(unknown);
  ASSERT_EQ(OpenFullflash(run), Outcome::kStopped);
  EXPECT_EQ(fresh.Messages(), std::vector<std::string>{kNotSupported});
  // The tag appears while the file is looked at and is then cleared, because there is no earlier
  // model to show again.
  EXPECT_EQ(fresh.Texts(Kind::kMobile), (std::vector<std::string>{"X100", ""}));
  EXPECT_EQ(fresh.LastText(Kind::kStatus2), "");
  EXPECT_TRUE(run.settings.ffName.empty());
  // The refusal comes before the selection is loaded, so no E71 turns up among the Mobile texts
  // either.
  EXPECT_FALSE(run.selection.loaded());
  EXPECT_FALSE(run.settings.HasProfile());
}

// An unknown tag on a file whose picture table stands where a model keeps it: the message offers
// to open it as a fullflash of a model picked in the model dialog, that model checked. OK opens
// it with the model picked; "Отмена" leaves the earlier fullflash open.
TEST_F(OpenFullflashTest, UnknownTagWithAModelsTableOffersTheModelDialog) {
  struct Case {
    const char* name;
    const char* layout;  // the model whose table the file holds
    const char* offered;
    bool ok;
    std::vector<std::string> picks;  // in the model dialog
    const char* inForce;
  };
  // The second case shows that the user's pick outranks the table found: CX70 is offered, C75 is
  // picked and C75 comes into force. An empty list accepts the offered model.
  const Case cases[] = {
      {"S65's table, OK", "S65", "S65", true, {}, "S65"},
      {"CX70's table, another model picked", "CX70", "CX70", true, {"C75"}, "C75"},
      {"E71's table, Отмена", "E71", "E71", false, {}, "CX75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSeam fresh;
    AppContext run(fresh);
    const auto first = dir / "первый CX75.bin";
    FullflashBuilder("CX75").Write(first);
    const auto second = dir / "без метки.bin";
    FullflashBuilder(c.layout).Tag("ABCD").Write(second);
    fresh.AnswerOpen(first);
    ASSERT_EQ(OpenFullflash(run), Outcome::kDone);
    fresh.AnswerOpen(second);
    fresh.AnswerQuestion(c.ok);
    // Queued only for OK. After "Отмена" the model dialog never comes, and an unused answer would
    // fail the AllAnswered() check.
    if (c.ok) fresh.AnswerModelDialog(c.picks);
    std::optional<std::size_t> checked;
    // The checked row is read at the moment the dialog is shown, as a pick changes it afterwards:
    // in the second case it is CX70 here and C75 at the end.
    fresh.onEvent = [&](const ScriptedSeam::Event& e) {
      if (e.kind == Kind::kModelDialog) checked = run.selection.selected();
    };
    EXPECT_EQ(OpenFullflash(run), c.ok ? Outcome::kDone : Outcome::kCancelled);
    EXPECT_TRUE(fresh.AllAnswered());
    const auto questions = fresh.EventsOf(Kind::kQuestion);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, std::string(kNotSupported) +
                                     "\rТаблица картинок в нём лежит там, где её держит модель " +
                                     c.offered + ". Выбрать модель и открыть его?");
    if (c.ok) {
      // If the dialog had not been shown, `checked` would still be empty and differ from the row
      // found.
      EXPECT_EQ(checked, FindModelRow(c.offered));
    }
    EXPECT_EQ(run.settings.ffName, c.ok ? second : first);
    EXPECT_EQ(run.settings.mn, c.inForce);
    // Mobile ends on the name of the model in force, not on the tag ABCD.
    EXPECT_EQ(fresh.LastText(Kind::kMobile), c.inForce);
    EXPECT_EQ(fresh.LastText(Kind::kStatus2), PathText(c.ok ? second : first));
  }
}

TEST_F(OpenFullflashTest, FileWithoutTheWholeTagOrMissingGetsAMessageNamingIt) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> size;  // nullopt: no file at all
    const char* message;                // before and after the path
    const char* messageEnd;
  };
  // The tag ends at 0x8FC74, so 0x8FC73 bytes hold only three of its four bytes. That counts as
  // too short, just like an empty file.
  const Case cases[] = {
      {"empty", 0, "Файл ", " слишком короткий: в нём нет метки модели"},
      {"one byte short", 0x8FC73, "Файл ", " слишком короткий: в нём нет метки модели"},
      {"missing", std::nullopt, "Не удалось открыть файл ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSeam fresh;
    AppContext run(fresh);
    const auto earlier = dir / "открытый S65.bin";
    FullflashBuilder("S65").Write(earlier);
    fresh.AnswerOpen(earlier);
    ASSERT_EQ(OpenFullflash(run), Outcome::kDone);
    const std::size_t mark = fresh.events().size();
    const auto path = dir / (std::string("короткий ") + c.name + ".bin");
    // For the missing file nothing is written, so the path given to the dialog leads nowhere.
    if (c.size) FullflashBuilder("C75").FileSize(*c.size).Write(path);
    fresh.AnswerOpen(path);
    EXPECT_EQ(OpenFullflash(run), Outcome::kStopped);

    // The message names the file and the fullflash that stays open; the outputs show that one.
    EXPECT_EQ(fresh.Messages(),
              std::vector<std::string>{c.message + PathText(path) + c.messageEnd +
                                       "\rОткрытым остаётся fullflash " + PathText(earlier) + "."});
    std::vector<std::pair<Kind, std::string>> seen;
    for (std::size_t i = mark + 1; i < fresh.events().size(); ++i) {
      // Messages are left out here because their text is compared above.
      if (fresh.events()[i].kind != Kind::kMessage)
        seen.emplace_back(fresh.events()[i].kind, fresh.events()[i].text);
    }
    // No tag could be read, so Mobile goes straight to S65, whereas an unknown tag is shown there
    // first.
    EXPECT_EQ(seen, (std::vector<std::pair<Kind, std::string>>{{Kind::kStatus2, PathText(path)},
                                                               {Kind::kStatus, ""},
                                                               {Kind::kStatus2, PathText(earlier)},
                                                               {Kind::kMobile, "S65"}}));
    EXPECT_EQ(run.settings.ffName, earlier);
    EXPECT_EQ(run.settings.mn, "S65");
  }
}

TEST_F(OpenFullflashTest, TagInTheLastFourBytesOfTheFileIsRead) {
  const auto path = dir / "ровно до метки.bin";
  // This is the shortest file that still holds a whole tag. It has no picture table, and the
  // layout it was built from is that of C75, so only the tag can lead to CX75.
  FullflashBuilder("C75").Tag("CX75").FileSize(0x8FC74).Write(path);
  ASSERT_EQ(OpenAt(path), Outcome::kDone);
  ExpectProfile("CX75");
  EXPECT_TRUE(seam.Messages().empty());
}

// A fullflash dropped on the window: every step of opening it through the dialog, without
// the dialog.
TEST_F(OpenFullflashTest, AFileGivenWithoutTheDialogOpensAsIfChosenInIt) {
  // One file that opens and one that fails, so that both ways out are compared. Without a size the
  // builder's default is kept; 0x8FC72 leaves out the last two bytes of the tag.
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
    // Both contexts start with E71 in force. This goes through a separate seam, so it adds no
    // events to the lists compared below.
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
    // The open dialog is the one difference allowed; with it removed, the two lists must match in
    // number, kind, text and order.
    events.erase(events.begin());
    ASSERT_EQ(dropped.events().size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(dropped.events()[i].kind, events[i].kind) << i;
      EXPECT_EQ(dropped.events()[i].text, events[i].text) << i;
    }
    EXPECT_EQ(second.settings.ffName, first.settings.ffName);
    EXPECT_EQ(second.settings.mn, first.settings.mn);
    EXPECT_EQ(second.selection.loaded(), first.selection.loaded());
  }
}

TEST_F(OpenFullflashTest, CancelChangesNothing) {
  PutInForce("C75");
  // Just a path in the settings, with no such file on disk: cancelling must keep it without trying
  // to read it.
  ctx.settings.ffName = dir / "старый.bin";
  seam.AnswerOpen(std::nullopt);
  EXPECT_EQ(OpenFullflash(ctx), Outcome::kCancelled);
  EXPECT_EQ(ctx.settings.ffName, dir / "старый.bin");
  // The dialog is the only event: the status outputs are not even cleared before the user has
  // chosen a file.
  ASSERT_EQ(seam.events().size(), 1u);
  EXPECT_EQ(seam.events()[0].kind, Kind::kOpenDialog);
  ExpectProfile("C75");
}

}  // namespace
}  // namespace kestrel::testing

// The scenarios every main window and its picture browser run, whatever the toolkit: each is
// written once here and driven through WindowUnderTest, so a new command or menu item is
// tested in every window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "convert/picture_decoder.h"
#include "core/codecs.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "drawn_pictures.h"
#include "formats/picture_type.h"
#include "front/commands.h"
#include "front/dialog_text.h"
#include "front/forms.h"
#include "front/kept_settings.h"
#include "fullflash_builder.h"
#include "numbered_patch_fixture.h"
#include "picture_fixture.h"
#include "temp_dir.h"
#include "window_under_test.h"
#include "write_back_fixture.h"

namespace kestrel::front {
void PrintTo(const Binding& binding, std::ostream* out) { *out << binding.name; }
}  // namespace kestrel::front

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;
namespace fs = std::filesystem;
using Events = std::vector<std::pair<Kind, std::string>>;

Events Seen(const ScriptedSeam& script, std::size_t from = 0) {
  Events seen;
  for (std::size_t i = from; i < script.events().size(); ++i) {
    seen.emplace_back(script.events()[i].kind, script.events()[i].text);
  }
  return seen;
}

// Every dialog of `events` is cancelled.
void CancelEach(ScriptedSeam& script, const Events& events) {
  for (const auto& [kind, text] : events) {
    if (kind == Kind::kOpenDialog) script.AnswerOpen(std::nullopt);
    if (kind == Kind::kSaveDialog) script.AnswerSave(std::nullopt);
    if (kind == Kind::kFolder) script.AnswerFolder({});
  }
}

// What a click on each control or menu item shows first when every dialog is cancelled on a
// window with nothing opened, by its name. A binding without a row fails: give it one here.
struct CommandStart {
  Events events;
  bool opensBrowser = false;
};
const std::map<std::string_view, CommandStart>& CommandStarts() {
  static const std::map<std::string_view, CommandStart> starts = {
      {"mnuFileOpen", {{{Kind::kOpenDialog, "Выбирете файл fullflash:"}}}},
      {"mnuFilePictures", {{}, true}},
      {"mnuFileWritePictures", {{{Kind::kMessage, "Выберите файл fullflash!"}}}},
      {"mnuConvertSPC3patch", {{{Kind::kOpenDialog, "Выбирете патч для конвертирования:"}}}},
      {"mnuConvertGPF2", {{{Kind::kOpenDialog, "Выбирете файл GPF для конвертирования:"}}}},
      {"mnuConvertBMP",
       {{{Kind::kMessage,
          "Умеет конвертировать только 8bit, 16bit GPFки\r24bit - косяк с полупрозрачностью"},
         {Kind::kOpenDialog, "Выбирете файл GPF для конвертирования:"}}}},
      {"mnuConvertPNG", {{{Kind::kOpenDialog, "Выберите файл GPF для конвертирования:"}}}},
      {"mnuConvertImage", {{{Kind::kOpenDialog, "Выберите картинку PNG или BMP:"}}}},
      {"mnuAbout", {{{Kind::kMessage, std::string(front::AboutText())}}}},
      {"SaveGPFs", {{{Kind::kMessage, "Выберите файл fullflash!"}}}},
      {"PITextact", {{{Kind::kMessage, "Выберите файл fullflash!"}}}},
      {"Make", {{{Kind::kFolder, "Выбирете папку слдержащую GPFки"}}}},
      {"Status2", {{{Kind::kMessage, ""}}}},
  };
  return starts;
}

const CommandStart& StartOf(std::string_view name) {
  static const CommandStart none;
  const auto start = CommandStarts().find(name);
  if (start == CommandStarts().end()) {
    ADD_FAILURE() << "no expected start for " << name;
    return none;
  }
  return start->second;
}

// Each binding of the command table, the menu's and the form's, run by its control.
class EachCommand : public ::testing::TestWithParam<front::Binding> {};

TEST_P(EachCommand, RunsFromItsControl) {
  const front::Binding& binding = GetParam();
  ASSERT_TRUE(CommandStarts().contains(binding.name)) << "no expected start for " << binding.name;
  const CommandStart& start = StartOf(binding.name);
  const auto w = OpenTestWindow();
  CancelEach(w->script(), start.events);
  w->Click(binding.name);
  EXPECT_EQ(Seen(w->script()), start.events);
  EXPECT_TRUE(w->script().AllAnswered());
  EXPECT_EQ(w->Browser() && w->Browser()->Shown(), start.opensBrowser);
}

std::vector<front::Binding> CommandsThatKeepTheWindow() {
  std::vector<front::Binding> bindings;
  for (const front::Binding& binding : front::CommandTable()) {
    // Ending the program has a scenario of its own.
    if (binding.runs.action != front::WindowAction::kClose) bindings.push_back(binding);
  }
  return bindings;
}

INSTANTIATE_TEST_SUITE_P(MainWindow, EachCommand, ::testing::ValuesIn(CommandsThatKeepTheWindow()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the model dialog showed while a click ran.
struct ModelDialogVisit {
  bool shown = false;
  std::optional<std::size_t> checked;  // the option checked when it showed (Option1 is 0)
  std::string checkedCaption;          // that option's caption
  std::string mobile;                  // what the label "Mobile" showed meanwhile
};

// Clicks `name`; when the model dialog shows during the command, presses its OK.
ModelDialogVisit ClickThroughModelDialog(WindowUnderTest& w, std::string_view name) {
  ModelDialogVisit visit;
  visit.shown = w.WhileModelDialogShown([&] { w.Click(name); }, [&](ModelDialogUnderTest& dialog) {
    visit.checked = dialog.Checked();
    if (visit.checked) visit.checkedCaption = dialog.Caption(*visit.checked);
    visit.mobile = w.Text("Mobile");
    dialog.PressOk();
  });
  return visit;
}

// A scenario on a new window.
struct WindowScenario {
  std::string name;
  std::function<void(WindowUnderTest& w)> run;
  friend void PrintTo(const WindowScenario& scenario, std::ostream* out) { *out << scenario.name; }
};

// The menu bar shows the rows of the menu table in order, the recent files' submenu after its
// item, with their captions, access keys and shortcuts.
void MenuBarShowsTheMenuTable(WindowUnderTest& w) {
  const auto captionOf = [](std::string_view name) {
    for (const front::MenuItem& item : front::MenuBar()) {
      if (item.name == name) return front::WithAccessKey(item.caption, item.accessKey);
    }
    return std::string();
  };
  std::vector<ShownMenuItem> expected;
  for (const front::MenuItem& item : front::MenuBar()) {
    const bool submenu = item.menu == front::kBar && item.runs.Empty();
    expected.push_back({captionOf(item.menu), front::WithAccessKey(item.caption, item.accessKey),
                        std::string(item.name), std::string(item.shortcut), submenu});
    if (item.name == front::kRecentAfter) {
      expected.push_back({captionOf(item.menu),
                          front::WithAccessKey(front::kRecentMenuCaption, front::kRecentMenuKey),
                          std::string(front::kRecentMenuName), "", true});
    }
  }
  std::vector<ShownMenuItem> shown = w.MenuBar();
  // A toolkit that names no submenu entry is not held to the name.
  for (std::size_t i = 0; i < shown.size() && i < expected.size(); ++i) {
    if (shown[i].submenu && shown[i].name.empty()) expected[i].name.clear();
  }
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(expected[i].caption);
    EXPECT_EQ(shown[i].menu, expected[i].menu);
    EXPECT_EQ(shown[i].caption, expected[i].caption);
    EXPECT_EQ(shown[i].name, expected[i].name);
    EXPECT_EQ(shown[i].shortcut, expected[i].shortcut);
    EXPECT_EQ(shown[i].submenu, expected[i].submenu);
  }
}

// Pressing `press` starts what the control or item `name` starts, each dialog answered.
void PressStartsItsCommand(WindowUnderTest& w, std::string_view name,
                           const std::function<void()>& press) {
  SCOPED_TRACE(name);
  const CommandStart& start = StartOf(name);
  const std::size_t before = w.script().events().size();
  CancelEach(w.script(), start.events);
  press();
  EXPECT_EQ(Seen(w.script(), before), start.events);
  EXPECT_TRUE(w.script().AllAnswered());
}

// A menu item's shortcut runs what the item runs.
void ShortcutsRunTheirMenuItems(WindowUnderTest& w) {
  for (const front::MenuItem& item : front::MenuBar()) {
    if (item.shortcut.empty()) continue;
    PressStartsItsCommand(w, item.name, [&] { w.PressKeys(item.shortcut); });
  }
}

// Alt with a button's access key does what a click on the button does.
void AccessKeysPressTheirButtons(WindowUnderTest& w) {
  for (const front::Control& control : front::MainForm().controls) {
    if (control.accessKey.empty()) continue;
    PressStartsItsCommand(w, control.name, [&] { w.PressAccessKey(control.accessKey); });
  }
}

// The focus starts on the form's first control and Tab takes it round the form's order.
void TabGoesRoundTheFocusOrder(WindowUnderTest& w) {
  const std::vector<std::string>& order = front::MainForm().focusOrder;
  ASSERT_FALSE(order.empty());
  for (std::size_t i = 0; i <= order.size(); ++i) {
    EXPECT_EQ(w.Focused(), order[i % order.size()]) << i;
    w.PressTab();
  }
}

// The title is the form's; nothing happens at start.
void StartsWithTheFormsTitleAndNothingInForce(WindowUnderTest& w) {
  EXPECT_EQ(w.Title(), front::MainForm().caption);
  for (const char* name : {"Status", "Status2", "Mobile"}) EXPECT_EQ(w.Text(name), "") << name;
  EXPECT_FALSE(w.context().selection.loaded());
  EXPECT_FALSE(w.ModelDialogExists());
  EXPECT_EQ(w.context().settings.mn, "");
  EXPECT_TRUE(w.script().events().empty());
}

// The About box: two credit lines after a blank one, under its own title.
void AboutShowsTheCreditsUnderItsOwnTitle(WindowUnderTest& w) {
  w.Click("mnuAbout");
  const auto messages = w.script().EventsOf(Kind::kMessage);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, front::AboutTitle());
  EXPECT_EQ(messages[0].title, "about " + front::MainForm().caption);
  const std::string& text = messages[0].text;
  const auto gap = text.find("\r\r");
  ASSERT_NE(gap, std::string::npos);
  EXPECT_GT(gap, 0u);
  EXPECT_LT(gap + 2, text.size());
  EXPECT_EQ(text.find('\r', gap + 2), std::string::npos) << "two credit lines";
}

// A click on Status2 shows its whole text under the program's name, also when it is empty.
void ClickOnStatus2ShowsItsWholeText(WindowUnderTest& w) {
  w.Click("Status2");
  const std::string path =
      PathText(PathFromText("a/very/long/path/Картинки/with many folders/fullflash of my phone.bin"));
  w.seam().SetStatus2(path);
  w.Click("Status2");
  const auto messages = w.script().EventsOf(Kind::kMessage);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "");
  EXPECT_EQ(messages[0].title, "Kestrel");
  EXPECT_EQ(messages[1].text, path);
  EXPECT_EQ(messages[1].title, "Kestrel");
}

// A path too long for Status2 is shown elided in its middle with its file name whole; the tip
// then shows the whole path, and a click on the label too. A short one is shown as it is.
void Status2ElidesALongPathInItsMiddle(WindowUnderTest& w) {
  const std::string shortPath = PathText(PathFromText("Прошивки/C75.bin"));
  w.seam().SetStatus2(shortPath);
  EXPECT_EQ(w.Text("Status2"), shortPath);

  const std::string whole = PathText(PathFromText(
      "Пользователь/Documents/Телефоны Siemens/очень длинное имя папки с прошивками/"
      "и ещё одна папка внутри/Прошивка C75 полная.bin"));
  const std::string name = PathText(PathFromText("x/Прошивка C75 полная.bin")).substr(1);
  w.seam().SetStatus2(whole);
  const std::string shown = w.Text("Status2");
  EXPECT_NE(shown, whole);
  EXPECT_NE(shown.find("…"), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with(name)) << shown;
  EXPECT_TRUE(shown.starts_with(whole.substr(0, 4))) << shown;
  EXPECT_TRUE(w.Status2ShownWhole()) << shown;
  EXPECT_EQ(w.Status2Tip(), whole);
  EXPECT_EQ(w.Status2Whole(), whole);
  w.Click("Status2");
  EXPECT_EQ(w.script().Messages(), std::vector<std::string>{whole});
}

// Each status output is on the screen before the caller goes on: painted as its text is set,
// with no event taken in between.
void StatusOutputsAreOnTheScreenBeforeTheCallerGoesOn(WindowUnderTest& w) {
  using Setter = void (UserSeam::*)(std::string_view);
  const std::pair<const char*, Setter> outputs[] = {
      {"Status", &UserSeam::SetStatus},
      {"Status2", &UserSeam::SetStatus2},
      {"Mobile", &UserSeam::SetMobile},
  };
  for (const auto& [name, set] : outputs) {
    SCOPED_TRACE(name);
    w.WatchPaints(name);
    for (const char* text : {" 1% completed", "Картинка"}) {
      (w.seam().*set)(text);
      EXPECT_TRUE(w.PaintedOnce(name)) << text;
      EXPECT_EQ(w.Text(name), text);
    }
  }
}

// Work that sets no status but reads its files (opening a fullflash) still shows the bar once
// it is long, and a bar without a percentage moves at each painting while input waits.
void ABarWithoutAPercentageMovesWhileTheWorkReadsItsFiles(WindowUnderTest& w) {
  TempDir dir;
  const auto flash = dir / "фулл.bin";
  FullflashBuilder("C75").FileSize(0x90000).Write(flash);
  w.progress().SetBarAfter(std::chrono::milliseconds(0));
  std::vector<std::vector<std::uint32_t>> seen;
  w.progress().Run([&] {
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      ReadWholeFile(flash);
      EXPECT_TRUE(w.ProgressShown());
      EXPECT_TRUE(w.ProgressBusy());
      seen.push_back(w.ProgressPicture());
    }
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].empty());
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
  EXPECT_FALSE(w.ProgressShown());
}

// While a command runs the whole window keeps painting (not only the status labels), and a long
// one shows the bar under the status lines following its percentages.
void ALongCommandKeepsPaintingAndShowsItsProgressBar(WindowUnderTest& w) {
  TempDir dir;
  FullflashBuilder("C75").Write(dir / "фулл.bin");
  fs::create_directories(dir / "Картинки");
  w.script().AnswerOpen(dir / "фулл.bin");
  w.Click("mnuFileOpen");
  EXPECT_FALSE(w.ProgressShown());
  // Under the status lines, within the client area.
  const front::PixelRect bar = w.ControlPlace("Progress");
  const front::PixelRect status2 = w.ControlPlace("Status2");
  EXPECT_GE(bar.top, status2.top + status2.height);
  EXPECT_LE(bar.top + bar.height, w.ClientHeight());

  // Every command counts as long here, so that the bar shows at once.
  w.progress().SetBarAfter(std::chrono::milliseconds(0));
  std::vector<int> said;   // each percentage the status showed
  std::vector<int> shown;  // the bar's value meanwhile (it follows just after)
  bool headingPainted = false;
  w.OnStatusShown([&] {
    const std::string text = w.Text("Status");
    if (!text.ends_with("% completed")) return;
    EXPECT_TRUE(w.ProgressShown()) << text;
    said.push_back(std::stoi(text));
    shown.push_back(w.ProgressValue());
    if (shown.size() == 1) {
      // Something covered the heading a moment ago; the window paints it during the command.
      w.Cover("Label1");
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    } else if (shown.size() == 2) {
      headingPainted = w.PaintedSinceCovered("Label1");
    }
  });
  w.script().AnswerSave(dir / "Картинки" / "xxx.gpf");
  w.Click("SaveGPFs");
  w.OnStatusShown({});
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(said.back(), 100);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  for (std::size_t i = 1; i < shown.size(); ++i) {
    EXPECT_GE(shown[i], said[i - 1]) << i;
    EXPECT_LE(shown[i], said[i]) << i;
  }
  EXPECT_TRUE(headingPainted) << "only the status labels were painted";
  EXPECT_FALSE(w.ProgressShown());
}

// After a fullflash is opened from the menu, each button runs its command to the end: the
// dialogs answered by the script, the model dialog the real one, the labels the real ones.
void ButtonsRunTheirCommandsToTheEndOnAnOpenedFullflash(WindowUnderTest& w) {
  TempDir dir;
  const FullflashBuilder ff("C75");
  const auto flash = dir / "фулл флеш.bin";
  ff.Write(flash);
  const auto pictures = dir / "Картинки";
  const auto blocks = dir / "Блоки";
  fs::create_directories(pictures);
  fs::create_directories(blocks);

  w.script().AnswerOpen(flash);
  w.Click("mnuFileOpen");
  EXPECT_EQ(w.Text("Mobile"), "C75");
  EXPECT_EQ(w.Status2Whole(), PathText(flash));
  w.script().AnswerSave(pictures / "xxx.gpf");
  w.Click("SaveGPFs");
  // Status2 names the fullflash again once the command has ended.
  EXPECT_EQ(w.Status2Whole(), PathText(flash));
  w.script().AnswerSave(blocks / "xxx.bin");
  w.Click("PITextact");

  // The hidden dialog of the opened fullflash is shown with C75 selected; OK keeps it.
  w.script().AnswerFolder(pictures);
  w.script().AnswerSave(blocks / "xxx.bin");
  const ModelDialogVisit visit = ClickThroughModelDialog(w, "Make");
  EXPECT_TRUE(visit.shown);
  EXPECT_EQ(visit.checked, FindModelRow("C75"));
  // The picture folder is asked for where the pictures were extracted, not where PIT and PB
  // went last.
  EXPECT_EQ(w.dialogs().browserStarts, std::vector{FolderOf(pictures / "xxx.gpf")});

  EXPECT_TRUE(w.script().AllAnswered());
  EXPECT_EQ(
      w.script().Messages(),
      (std::vector<std::string>{"Типа всё гуд;)", "Видимо вы работали с чистым фулом..Всё гуд;)",
                                "Типа всё гуд;)"}));
  EXPECT_EQ(RegularFileSize(pictures / "555.gpf"), 2448u);
  EXPECT_EQ(RegularFileSize(blocks / "PB_C75.bin"), 928576u);
  EXPECT_EQ(ReadWholeFile(blocks / "00F80024.bin"), ff.PitBytes());
  EXPECT_EQ(ReadWholeFile(blocks / "00F82B6C.bin"), ff.PbBytes());
  EXPECT_EQ(w.Text("Status"), " 100% completed");
  EXPECT_EQ(w.Status2Whole(), PathText(flash));
  EXPECT_EQ(w.Text("Mobile"), "C75");
  EXPECT_FALSE(w.context().selection.loaded());

  // A second "Слепить GPFки": C75 stays checked and in force, so extraction still works.
  w.script().AnswerFolder(pictures);
  w.script().AnswerSave(blocks / "xxx.bin");
  w.script().AnswerQuestion(false);  // the outputs of the first build are there
  const ModelDialogVisit again = ClickThroughModelDialog(w, "Make");
  EXPECT_TRUE(again.shown);
  EXPECT_EQ(again.checked, FindModelRow("C75"));
  EXPECT_EQ(again.mobile, "C75");
  EXPECT_EQ(w.context().settings.mn, "C75");
  w.script().AnswerSave(pictures / "xxx.gpf");
  w.Click("SaveGPFs");
  EXPECT_TRUE(w.script().AllAnswered());
  EXPECT_EQ(w.script().Messages().back(), "Типа всё гуд;)");
}

// "Записать картинки в Fullflash...": cancelled in the folder browser nothing happens; else the
// changed picture goes into a new fullflash, and the patch beside it gives the same file.
void WritePicturesWritesTheNewFullflashAndItsPatch(WindowUnderTest& w) {
  const WriteBackFixture fixture;
  w.script().AnswerOpen(fixture.flash);
  w.Click("mnuFileOpen");
  w.script().AnswerFolder({});
  w.Click("mnuFileWritePictures");
  EXPECT_TRUE(w.script().Messages().empty());

  w.script().AnswerFolder(fixture.pictures);
  w.script().AnswerSave(fixture.output);
  w.Click("mnuFileWritePictures");
  EXPECT_TRUE(w.script().AllAnswered());
  ASSERT_EQ(w.script().Messages().size(), 1u);
  EXPECT_TRUE(w.script().Messages()[0].starts_with(
      "Типа всё гуд;)\rНовый fullflash: " + PathText(fixture.output) +
      "\rПатч: " + PathText(fixture.dir / "Прошивка_new.vkp") +
      "\rКартинок изменено на своих местах: 1\rПеренесено в свободную память: 0\r"))
      << w.script().Messages()[0];
  const auto saves = w.script().EventsOf(Kind::kSaveDialog);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].text, "Выберите имя нового fullflash:");
  EXPECT_EQ(saves[0].fileName, PathText(fixture.output));
  EXPECT_EQ(w.Status2Whole(), PathText(fixture.flash));
  fixture.ExpectWritten();
}

// Opening a file clears the status outputs before it shows what the file holds.
void OpeningResetsTheStatusOutputs(WindowUnderTest& w) {
  TempDir dir;
  const fs::path shortFile = dir / "короткий.bin";
  FullflashBuilder("C75").FileSize(0x8FC72).Write(shortFile);
  w.seam().SetStatus(" 96% completed");
  w.seam().SetMobile("X99");
  w.script().AnswerOpen(shortFile);
  w.Click("mnuFileOpen");
  // The command was refused: no earlier progress, no tag, no fullflash open.
  EXPECT_EQ(w.Text("Status"), "Не выполнено");
  EXPECT_EQ(w.Text("Mobile"), "");
  EXPECT_EQ(w.script().Messages().size(), 1u);  // that the file has no tag
}

// Each dialog starts in the folder of the last choice; before any, the platform chooses.
void EachDialogStartsInTheFolderOfTheLastChoice(WindowUnderTest& w) {
  TempDir dir;
  const fs::path flash = dir / "Прошивки" / "C75.bin";
  const fs::path picture = dir / "Картинки" / "00C.gpf";
  fs::create_directories(flash.parent_path());
  fs::create_directories(picture.parent_path());
  FullflashBuilder("C75").Write(flash);
  WriteFile(picture, PictureFile(kGpfMagic, 1, 1, 0x85, Hex("00 1C")));

  // Before any choice the platform chooses: the default name alone.
  w.script().AnswerOpen(flash);
  w.Click("mnuFileOpen");
  // After opening a fullflash the folder browser starts in its folder.
  w.script().AnswerFolder({});
  w.Click("Make");
  // A converter's dialogs: the open dialog still there, its save dialog in the picture's folder
  // with the picture's own stem.
  w.script().AnswerOpen(picture);
  w.script().AnswerSave(std::nullopt);
  w.Click("mnuConvertBMP");
  EXPECT_TRUE(w.script().AllAnswered());

  const auto opens = w.script().EventsOf(Kind::kOpenDialog);
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].fileName, "fullflash.bin");
  EXPECT_EQ(opens[1].fileName, PathText(FolderOf(flash) / "xxx"));
  EXPECT_EQ(w.dialogs().browserStarts, std::vector<fs::path>{FolderOf(flash)});
  const auto saves = w.script().EventsOf(Kind::kSaveDialog);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].fileName, PathText(FolderOf(picture) / "00C.bmp"));
}

// A fullflash dropped on the window is opened as the menu's command opens it, without the
// dialog; two files dropped at once are not, and the next dialog proposes the dropped one.
void ADroppedFullflashIsOpened(WindowUnderTest& w) {
  TempDir dir;
  const fs::path flash = dir / "Прошивки" / "брошенный C75.bin";
  fs::create_directories(flash.parent_path());
  FullflashBuilder("C75").Write(flash);
  w.Drop({flash, flash});
  EXPECT_TRUE(w.script().events().empty());
  EXPECT_EQ(w.Text("Mobile"), "");

  w.Drop({flash});
  EXPECT_TRUE(w.script().EventsOf(Kind::kOpenDialog).empty());
  EXPECT_EQ(w.context().settings.ffName, flash);
  EXPECT_EQ(w.context().settings.mn, "C75");
  EXPECT_EQ(w.Text("Mobile"), "C75");
  EXPECT_EQ(w.Status2Whole(), PathText(flash));
  w.script().AnswerOpen(std::nullopt);
  w.Click("mnuFileOpen");
  const auto opens = w.script().EventsOf(Kind::kOpenDialog);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].fileName, PathText(flash));
}

// A 2x1 picture of type 0x88: the marker, then blue.
Bytes TwoPixelPicture() {
  Bytes file = PictureFile(kGpfMagic, 2, 1, kType16Bit, Hex("FE 00 E0 1F 00"));
  file.resize(48, 0);
  return file;
}

// A picture exported as PNG from the converter menu and imported back as GPF2 of a chosen type;
// exported again over the PNG the user edited, "Отмена" in the warning keeps the edit.
void ExportAsPngAndImportBackFromTheConverterMenu(WindowUnderTest& w) {
  TempDir dir;
  const auto gpf = dir / "Картинка.gpf";
  WriteFile(gpf, TwoPixelPicture());
  const auto png = dir / "Картинка.png";
  const auto back = dir / "Обратно.gpf2";
  w.script().AnswerOpen(gpf);
  w.script().AnswerSave(png);
  w.Click("mnuConvertPNG");
  EXPECT_TRUE(fs::is_regular_file(png));

  w.script().AnswerOpen(png);
  w.script().AnswerSave(back);
  w.script().AnswerOption(1);  // "16 бит, сжатая"
  w.Click("mnuConvertImage");
  EXPECT_TRUE(w.script().AllAnswered());
  const auto option = w.script().EventsOf(Kind::kOption);
  ASSERT_EQ(option.size(), 1u);
  EXPECT_EQ(option[0].text, "Тип картинки:");
  EXPECT_EQ(option[0].filter,
            "8 бит, сжатая|16 бит, сжатая|32 бита, сжатая|1 бит, чёрно-белая, без сжатия|"
            "8 бит, без сжатия|16 бит, без сжатия|32 бита, без сжатия|"
            "16 бит ARGB 4444, без сжатия|16 бит ARGB 4444, сжатая|");
  const auto picture = DecodeRawPicture(ReadWholeFile(back));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->header.gpfType, kGpf2Magic);
  EXPECT_EQ(picture->pixels, (std::vector<RawPixel>{0xE000, 0x001F}));

  const Bytes edited = {'e', 'd', 'i', 't', 'e', 'd'};
  WriteFile(png, edited);
  w.script().AnswerOpen(gpf);
  w.script().AnswerSave(png);
  w.script().AnswerQuestion(false);
  w.Click("mnuConvertPNG");
  EXPECT_TRUE(w.script().AllAnswered());
  EXPECT_EQ(w.script().Messages().back(),
            "Файл " + PathText(png) + " уже существует и будет перезаписан");
  EXPECT_EQ(ReadWholeFile(png), edited);
}

// "SPC3патч в GPFки" from the converter menu: with the model of the opened fullflash in force
// the pictures are named by their entries' places in its table, with no fullflash by the
// patch's markers.
void Spc3PatchNamesPicturesByTheModelInForce(WindowUnderTest& w, bool model) {
  const NumberedPatchFixture fixture;
  if (model) {
    w.script().AnswerOpen(fixture.flash);
    w.Click("mnuFileOpen");
  }
  w.script().AnswerOpen(fixture.patch);
  w.script().AnswerSave(fixture.saveAnswer);
  w.Click("mnuConvertSPC3patch");
  EXPECT_TRUE(w.script().AllAnswered());
  EXPECT_EQ(w.script().Messages(), fixture.Messages(model));
  fixture.ExpectFiles(model);
}

// What one run keeps, the next reads back: the recent fullflashes in the File menu (the open
// dialog proposes the last), the dialogs' folders, the browser's zoom and place.
TEST(MainWindow, SettingsAreReadBackAfterARestart) {
  TempDir dir;
  const auto flash = dir / "Прошивки" / "C75.bin";
  fs::create_directories(flash.parent_path());
  FullflashBuilder("C75").Write(flash);
  const auto pictures = dir / "Картинки";
  fs::create_directories(pictures);
  const auto kept = NewKeptSettingsPlace(dir.path());
  const WindowPlace place{40, 50, 700, 520};
  {
    const auto w = OpenTestWindow(kept->Open());
    EXPECT_FALSE(w->RecentEnabled());
    w->script().AnswerOpen(flash);
    w->Click("mnuFileOpen");
    w->script().AnswerSave(pictures / "xxx.gpf");
    w->Click("SaveGPFs");
    w->Click("mnuFilePictures");
    ASSERT_NE(w->Browser(), nullptr);
    w->Browser()->ChooseZoom(3);
    w->Browser()->MoveTo(place);
    w->Close();
  }
  const auto w = OpenTestWindow(kept->Open());
  // Nothing is opened at start; the list offers the fullflash.
  EXPECT_TRUE(w->context().settings.ffName.empty());
  ASSERT_TRUE(w->RecentEnabled());
  EXPECT_EQ(w->RecentCaptions(), std::vector<std::string>{front::RecentCaption(0, flash)});
  w->ChooseRecent(0);
  EXPECT_EQ(w->context().settings.ffName, flash);
  EXPECT_EQ(w->Text("Mobile"), "C75");
  // The dialogs start where they were left.
  w->script().AnswerOpen(std::nullopt);
  w->Click("mnuFileOpen");
  w->script().AnswerSave(std::nullopt);
  w->Click("SaveGPFs");
  const auto opens = w->script().EventsOf(Kind::kOpenDialog);
  const auto saves = w->script().EventsOf(Kind::kSaveDialog);
  ASSERT_EQ(opens.size(), 1u);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(opens[0].fileName, PathText(flash));
  EXPECT_EQ(saves[0].fileName, PathText(FolderOf(pictures / "xxx.gpf") / "xxx.gpf"));
  w->Click("mnuFilePictures");
  BrowserUnderTest* browser = w->Browser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->Zoom(), 4);
  EXPECT_EQ(browser->ZoomChoice(), 3);
  EXPECT_EQ(browser->Place(), place);
  // A window of its own, kept in front of the main window.
  EXPECT_TRUE(browser->OwnedByTheMainWindow());
}

// After each command the status lines and the title say what is true: this command's progress,
// "Отменено" or "Не выполнено", never an earlier command's; Status2 the open fullflash's path and
// Mobile its model, also after a file that is not opened.
void StatusLinesAndTitleSayWhatIsTrueAfterEachCommand(WindowUnderTest& w) {
  TempDir dir;
  const auto flash = dir / "Прошивка C75.bin";
  FullflashBuilder("C75").Write(flash);
  const auto shortFile = dir / "короткий.bin";
  FullflashBuilder("C75").FileSize(0x8FC72).Write(shortFile);
  const auto unknown = dir / "без метки.bin";
  FullflashBuilder("S65").Tag("ABCD").Write(unknown);
  const auto pictures = dir / "Картинки";
  fs::create_directories(pictures);

  struct Step {
    const char* what;
    std::function<void()> run;
    const char* status;
    fs::path open;  // the fullflash Status2 and the title name
    const char* mobile;
    const char* message;  // the end of the step's last message ("" for none)
  };
  const std::string kept = "Открытым остаётся fullflash " + PathText(flash) + ".";
  auto& script = w.script();
  const Step steps[] = {
      {"opened", [&] { script.AnswerOpen(flash), w.Click("mnuFileOpen"); }, "", flash, "C75", ""},
      {"extracted", [&] { script.AnswerSave(pictures / "xxx.gpf"), w.Click("SaveGPFs"); },
       " 100% completed", flash, "C75", "Типа всё гуд;)"},
      {"a dialog cancelled", [&] { script.AnswerOpen(std::nullopt), w.Click("mnuConvertGPF2"); },
       "Отменено", flash, "C75", ""},
      {"the overwrite warning answered Отмена",
       [&] {
         script.AnswerSave(pictures / "xxx.gpf");
         script.AnswerQuestion(false);
         w.Click("SaveGPFs");
       },
       "Отменено", flash, "C75", ""},
      {"a file too short", [&] { script.AnswerOpen(shortFile), w.Click("mnuFileOpen"); },
       "Не выполнено", flash, "C75", kept.c_str()},
      {"an unknown tag, the offer answered Отмена",
       [&] {
         script.AnswerOpen(unknown);
         script.AnswerQuestion(false);
         w.Click("mnuFileOpen");
       },
       "Отменено", flash, "C75", ""},
      {"an unknown tag, the offer taken",
       [&] {
         script.AnswerOpen(unknown);
         script.AnswerQuestion(true);
         const ModelDialogVisit visit = ClickThroughModelDialog(w, "mnuFileOpen");
         EXPECT_TRUE(visit.shown);
         // The model whose table the file holds is checked.
         EXPECT_EQ(visit.checked, FindModelRow("S65"));
       },
       "", unknown, "S65", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::size_t before = script.Messages().size();
    step.run();
    EXPECT_TRUE(script.AllAnswered());
    EXPECT_EQ(w.Text("Status"), step.status);
    EXPECT_EQ(w.Status2Whole(), PathText(step.open));
    EXPECT_EQ(w.Text("Mobile"), step.mobile);
    EXPECT_EQ(w.Title(), PathText(step.open.filename()) + " - " + front::MainForm().caption);
    const auto messages = script.Messages();
    const std::string last = messages.size() > before ? messages.back() : "";
    EXPECT_TRUE(last.ends_with(step.message)) << last;
  }
}

// "Выход" and the close box both end the program, also with the model dialog loaded but hidden.
void ExitAndTheCloseBoxEndTheProgram(WindowUnderTest& w, bool byMenu) {
  AppContext& ctx = w.context();
  ctx.selection.Select(*FindModelRow("C75"), ctx.settings, ctx.seam);
  ASSERT_TRUE(w.ModelDialogExists());
  EXPECT_FALSE(w.ModelDialogShown());
  EXPECT_TRUE(w.EndProgram(byMenu)) << "the event loop did not end";
  EXPECT_TRUE(w.Closed());
  EXPECT_FALSE(w.ModelDialogExists());
  EXPECT_FALSE(ctx.selection.loaded());
  EXPECT_EQ(ctx.settings.mn, "C75");
  EXPECT_TRUE(w.script().Messages().empty());
}

// From the keyboard alone: the focus starts on the checked model (E71 in a fresh selection),
// Tab goes to OK and back (the options are one stop), the two buttons nobody sees take none; an
// arrow picks the next model and Enter is OK.
void ModelDialogKeys(WindowUnderTest& w, const char* checked, std::vector<std::string> order,
                     const char* afterDown) {
  AppContext& ctx = w.context();
  if (*checked) {
    ctx.selection.Load(ctx.settings, ctx.seam);
    ctx.selection.Select(*FindModelRow(checked), ctx.settings, ctx.seam);
  }
  std::vector<std::string> seen;
  const bool shown = w.WhileModelDialogShown(
      [&] { w.seam().ShowModelDialog(ctx); },
      [&](ModelDialogUnderTest& dialog) {
        EXPECT_FALSE(dialog.HiddenButtonsTakeFocus());
        const std::string start = dialog.Focused();
        do {
          seen.push_back(dialog.Focused());
          dialog.PressKey(ModelDialogUnderTest::Key::kTab);
        } while (dialog.Focused() != start && seen.size() < 20);
        dialog.PressKey(ModelDialogUnderTest::Key::kDown);
        EXPECT_EQ(ctx.settings.mn, afterDown);
        dialog.PressKey(ModelDialogUnderTest::Key::kReturn);
      });
  EXPECT_TRUE(shown);
  EXPECT_EQ(seen, order);
  EXPECT_FALSE(w.ModelDialogExists());
  EXPECT_EQ(ctx.settings.mn, afterDown);
}

// A model beyond the seven in force (its own tag, or a family's layout under an unknown one):
// the dialog shows it checked as Option8 below the seven and is one option's row taller; picking
// another model and then Option8 brings it back.
void AModelBeyondTheSevenIsOneMoreOptionBelowThem(WindowUnderTest& w, const char* tag) {
  AppContext& ctx = w.context();
  TempDir dir;
  const auto path = dir / "фулл флеш.bin";
  FullflashBuilder("C65").Tag(tag).Write(path);
  w.script().AnswerOpen(path);
  w.Click("mnuFileOpen");
  // Under an unknown tag the family's message comes first.
  EXPECT_EQ(w.script().Messages().size(), std::string_view(tag) == "C65" ? 0u : 1u);

  ASSERT_TRUE(w.ModelDialogExists());
  EXPECT_FALSE(w.ModelDialogShown());
  EXPECT_EQ(w.ModelDialogClientHeight(), w.Pixels({0, 0, 1170, 1650 + 240}).height);
  EXPECT_EQ(w.ModelDialogChecked(), kModelCount);
  EXPECT_EQ(w.ModelDialogControl("Option8"), w.Pixels({480, 1680, 735, 195}));
  EXPECT_EQ(w.ModelDialogControl("Ok"), w.Pixels({0, 0, 375, 1815}));

  const bool shown = w.WhileModelDialogShown(
      [&] { w.seam().ShowModelDialog(ctx); },
      [&](ModelDialogUnderTest& dialog) {
        EXPECT_EQ(dialog.Caption(kModelCount), tag);
        EXPECT_EQ(dialog.Checked(), kModelCount);
        dialog.Pick(*FindModelRow("C75"));
        EXPECT_EQ(ctx.settings.mn, "C75");
        EXPECT_EQ(dialog.Checked(), FindModelRow("C75"));
        dialog.Pick(kModelCount);
        EXPECT_EQ(ctx.settings.mn, tag);
        EXPECT_EQ(w.Text("Mobile"), tag);
        dialog.CloseBox();
      });
  EXPECT_TRUE(shown);
  EXPECT_EQ(ctx.settings.mn, tag);
  EXPECT_TRUE(ctx.settings.layout.fromFullflash);
  // The next use keeps the model in force, and its option with it.
  ctx.selection.Load(ctx.settings, ctx.seam);
  EXPECT_EQ(w.ModelDialogChecked(), kModelCount);
  ctx.selection.Unload();
}

// A model whose picture table is measured in its fullflash, opened in the window: recognised,
// its pictures extracted, PIT and PB saved, built back byte for byte through the model dialog
// (which shows it as one more option below the seven), browsed.
void AMeasuredModelRunsEveryCommand(WindowUnderTest& w, const std::string& model) {
  TempDir dir;
  const FullflashBuilder ff(model);
  const auto flash = dir / "фулл флеш.bin";
  ff.Write(flash);
  const auto pictures = dir / "Картинки";
  const auto blocks = dir / "Блоки";
  const auto built = dir / "Собранные";
  for (const auto& folder : {pictures, blocks, built}) fs::create_directories(folder);
  const std::string pit = "0" + HexText(ff.startPIT(), 7) + ".bin";
  const std::string pb = "0" + HexText(ff.startPB(), 7) + ".bin";

  w.script().AnswerOpen(flash);
  w.Click("mnuFileOpen");
  EXPECT_EQ(w.Text("Mobile"), model);
  EXPECT_EQ(w.context().settings.mn, model);
  EXPECT_TRUE(w.context().settings.layout.fromFullflash);
  EXPECT_EQ(w.Status2Whole(), PathText(flash));

  w.script().AnswerSave(pictures / "xxx.gpf");
  w.Click("SaveGPFs");
  EXPECT_EQ(w.Text("Status"), " 100% completed");
  EXPECT_EQ(w.Status2Whole(), PathText(flash));
  EXPECT_EQ(std::distance(fs::directory_iterator(pictures), fs::directory_iterator()),
            ff.picnum() + 1);
  EXPECT_EQ(ReadWholeFile(pictures / ff.PictureFileName(12)), ff.PictureFile(12));

  w.script().AnswerSave(blocks / "xxx.bin");
  w.Click("PITextact");
  EXPECT_EQ(ReadWholeFile(blocks / ("PIT_" + model + ".bin")), ff.PitBytes());
  EXPECT_GE(RegularFileSize(blocks / ("PB_" + model + ".bin")), ff.PbBytes().size());

  w.script().AnswerFolder(pictures);
  w.script().AnswerSave(built / "xxx.bin");
  const ModelDialogVisit visit = ClickThroughModelDialog(w, "Make");
  EXPECT_TRUE(visit.shown);
  EXPECT_EQ(visit.checked, kModelCount);
  EXPECT_EQ(visit.checkedCaption, model);
  EXPECT_EQ(ReadWholeFile(built / pit), ff.PitBytes());
  EXPECT_EQ(ReadWholeFile(built / pb), ff.PbBytes());
  EXPECT_TRUE(w.script().AllAnswered());
  const std::vector<std::string> messages = w.script().Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0], "Типа всё гуд;)");
  EXPECT_EQ(messages[2], "Типа всё гуд;)");
  EXPECT_EQ(w.context().settings.mn, model);

  w.Click("mnuFilePictures");
  BrowserUnderTest* browser = w.Browser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->Items().size(), static_cast<std::size_t>(ff.picnum()) + 1);
  EXPECT_EQ(browser->StatusWhole(),
            "Картинок: " + std::to_string(ff.picnum() + 1) + " — " + PathText(flash));
  browser->Click(12);
  EXPECT_TRUE(browser->Status().starts_with("Картинка 12 (" + ff.PictureFileName(12).substr(0, 3) +
                                            "): "))
      << browser->Status();
}

// "Записать картинки в Fullflash..." for a model measured in its fullflash: the changed picture
// lands where the measured table points, and the patch beside the new fullflash gives it.
void AMeasuredModelWritesPicturesBack(WindowUnderTest& w, const std::string& model) {
  const WriteBackFixture fixture(model);
  w.script().AnswerOpen(fixture.flash);
  w.Click("mnuFileOpen");
  EXPECT_EQ(w.Text("Mobile"), model);
  w.script().AnswerFolder(fixture.pictures);
  w.script().AnswerSave(fixture.output);
  w.Click("mnuFileWritePictures");
  EXPECT_TRUE(w.script().AllAnswered());
  ASSERT_EQ(w.script().Messages().size(), 1u);
  EXPECT_TRUE(w.script().Messages()[0].starts_with(
      "Типа всё гуд;)\rНовый fullflash: " + PathText(fixture.output) +
      "\rПатч: " + PathText(fixture.dir / "Прошивка_new.vkp") +
      "\rКартинок изменено на своих местах: 1\r"))
      << w.script().Messages()[0];
  fixture.ExpectWritten();
}

// Models measured in their fullflash, one of each startPIT family's size.
const char* const kMeasuredModels[] = {"C65", "SK65", "C81"};

std::vector<WindowScenario> MainWindowScenarios() {
  std::vector<WindowScenario> scenarios = {
      {"MenuBarShowsTheMenuTable", &MenuBarShowsTheMenuTable},
      {"ShortcutsRunTheirMenuItems", &ShortcutsRunTheirMenuItems},
      {"AccessKeysPressTheirButtons", &AccessKeysPressTheirButtons},
      {"TabGoesRoundTheFocusOrder", &TabGoesRoundTheFocusOrder},
      {"StartsWithTheFormsTitleAndNothingInForce", &StartsWithTheFormsTitleAndNothingInForce},
      {"AboutShowsTheCreditsUnderItsOwnTitle", &AboutShowsTheCreditsUnderItsOwnTitle},
      {"ClickOnStatus2ShowsItsWholeText", &ClickOnStatus2ShowsItsWholeText},
      {"Status2ElidesALongPathInItsMiddle", &Status2ElidesALongPathInItsMiddle},
      {"StatusOutputsAreOnTheScreenBeforeTheCallerGoesOn",
       &StatusOutputsAreOnTheScreenBeforeTheCallerGoesOn},
      {"ALongCommandKeepsPaintingAndShowsItsProgressBar",
       &ALongCommandKeepsPaintingAndShowsItsProgressBar},
      {"ABarWithoutAPercentageMovesWhileTheWorkReadsItsFiles",
       &ABarWithoutAPercentageMovesWhileTheWorkReadsItsFiles},
      {"ButtonsRunTheirCommandsToTheEndOnAnOpenedFullflash",
       &ButtonsRunTheirCommandsToTheEndOnAnOpenedFullflash},
      {"WritePicturesWritesTheNewFullflashAndItsPatch",
       &WritePicturesWritesTheNewFullflashAndItsPatch},
      {"OpeningResetsTheStatusOutputs", &OpeningResetsTheStatusOutputs},
      {"EachDialogStartsInTheFolderOfTheLastChoice", &EachDialogStartsInTheFolderOfTheLastChoice},
      {"ADroppedFullflashIsOpened", &ADroppedFullflashIsOpened},
      {"ExportAsPngAndImportBackFromTheConverterMenu",
       &ExportAsPngAndImportBackFromTheConverterMenu},
      {"Spc3PatchNamesPicturesByMarkersWithoutAModel",
       [](WindowUnderTest& w) { Spc3PatchNamesPicturesByTheModelInForce(w, false); }},
      {"Spc3PatchNamesPicturesByTheModelOfTheOpenedFullflash",
       [](WindowUnderTest& w) { Spc3PatchNamesPicturesByTheModelInForce(w, true); }},
      {"ModelDialogKeysInAFreshSelection",
       [](WindowUnderTest& w) { ModelDialogKeys(w, "", {"Option4", "Ok"}, "EL71"); }},
      {"ModelDialogKeysWithC75Checked",
       [](WindowUnderTest& w) { ModelDialogKeys(w, "C75", {"Option1", "Ok"}, "CX70"); }},
      {"AMeasuredModelIsOneMoreOptionOfTheModelDialog",
       [](WindowUnderTest& w) { AModelBeyondTheSevenIsOneMoreOptionBelowThem(w, "C65"); }},
      {"AFamilysLayoutUnderAnUnknownTagIsOneMoreOptionOfTheModelDialog",
       [](WindowUnderTest& w) { AModelBeyondTheSevenIsOneMoreOptionBelowThem(w, "C66"); }},
      {"StatusLinesAndTitleSayWhatIsTrueAfterEachCommand",
       &StatusLinesAndTitleSayWhatIsTrueAfterEachCommand},
      {"ExitEndsTheProgram", [](WindowUnderTest& w) { ExitAndTheCloseBoxEndTheProgram(w, true); }},
      {"TheCloseBoxEndsTheProgram",
       [](WindowUnderTest& w) { ExitAndTheCloseBoxEndTheProgram(w, false); }},
  };
  for (const char* model : kMeasuredModels) {
    const std::string name(model);
    scenarios.push_back({"MeasuredModel" + name + "RunsEveryCommand",
                         [name](WindowUnderTest& w) { AMeasuredModelRunsEveryCommand(w, name); }});
    scenarios.push_back({"MeasuredModel" + name + "WritesPicturesBack",
                         [name](WindowUnderTest& w) { AMeasuredModelWritesPicturesBack(w, name); }});
  }
  return scenarios;
}

class Scenario : public ::testing::TestWithParam<WindowScenario> {};

TEST_P(Scenario, Runs) {
  const auto w = OpenTestWindow();
  GetParam().run(*w);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, Scenario, ::testing::ValuesIn(MainWindowScenarios()),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------------------------
// The picture browser, on the main window with the drawn C75 fullflash opened through its menu
// and the browser shown through its own.

struct BrowserScene {
  WindowUnderTest& w;
  BrowserUnderTest& b;
  TempDir& dir;
  FullflashBuilder& ff;
  fs::path Png(std::string_view name) const { return WriteWhitePng(dir / name); }
};

using Mod = BrowserUnderTest::Modifier;

void TheGridShowsEveryPictureOfTheOpenedFullflash(BrowserScene& s) {
  EXPECT_TRUE(s.b.Shown());
  EXPECT_EQ(s.b.Title(), "Картинки");
  EXPECT_EQ(s.b.Title(), front::BrowserForm().caption);
  EXPECT_EQ(s.b.Items().size(), 1366u);
  EXPECT_EQ(s.b.StatusWhole(), "Картинок: 1366 — " + PathText(s.dir / "фулл.bin"));
  for (const char* name : {"BrowseFolder", "Export", "Replace", "Revert", "ExportAll", "ReplaceAll",
                           "Zoom", "GoTo", "GoToButton", "PictureGrid"}) {
    EXPECT_TRUE(s.b.Caption(name)) << name;
  }
  EXPECT_EQ(s.b.Caption("Export"), "&Экспорт PNG...");
  // Shown again: the same fullflash is not read again.
  const std::size_t reads = s.w.script().Texts(Kind::kStatus).size();
  s.w.Click("mnuFilePictures");
  EXPECT_EQ(s.w.script().Texts(Kind::kStatus).size(), reads);
  EXPECT_EQ(s.w.Browser(), &s.b);
}

// A fullflash with an added table: its pictures after the firmware's own, the status line
// saying how many, a selected one named as the added table's.
void TheAddedTablesPicturesFollowTheFirmwaresOwn(BrowserScene& s) {
  FullflashBuilder added("CX75");
  added.AddedTable(100);
  added.Write(s.dir / "добавленные.bin");
  s.w.script().AnswerOpen(s.dir / "добавленные.bin");
  s.w.Click("mnuFileOpen");
  ASSERT_EQ(s.b.Items().size(), 1367u + 100u);
  EXPECT_EQ(s.b.StatusWhole(), "Картинок: 1467, из них в добавленной таблице: 100 — " +
                                   PathText(s.dir / "добавленные.bin"));
  EXPECT_EQ(s.b.browser()[1367].number, 1367u);
  EXPECT_EQ(s.b.browser()[1466].number, 1466u);
  EXPECT_TRUE(s.b.browser()[1466].added);
  s.b.PressKey(BrowserUnderTest::Key::kEnd);
  EXPECT_TRUE(s.b.Status().starts_with("Картинка 1466 (5BA): ")) << s.b.Status();
  EXPECT_TRUE(s.b.Status().ends_with(", из добавленной таблицы")) << s.b.Status();
  EXPECT_TRUE(s.w.script().Messages().empty());
}

// The zoom list, Ctrl with the wheel and the minus key step the zoom, and the list follows.
void ZoomChangesTheItemSizes(BrowserScene& s) {
  EXPECT_EQ(s.b.Items()[0].image.width, 40);
  s.b.ChooseZoom(2);
  EXPECT_EQ(s.b.Items()[0].image.width, 120);
  s.b.CtrlWheelUp();
  EXPECT_EQ(s.b.Items()[0].image.width, 160);
  EXPECT_EQ(s.b.ZoomChoice(), 3);
  s.b.PressKey(BrowserUnderTest::Key::kMinus);
  s.b.PressKey(BrowserUnderTest::Key::kMinus);
  EXPECT_EQ(s.b.Items()[0].image.width, 80);
  EXPECT_EQ(s.b.ZoomChoice(), 1);
}

void TheStatusLineShowsTheSelectionsFields(BrowserScene& s) {
  s.b.Click(0);
  PictureBrowser expected;
  expected.OpenFullflash(s.dir / "фулл.bin", s.w.context().settings.layout);
  EXPECT_EQ(s.b.Status(), SelectionText(expected, {0}));
  EXPECT_TRUE(s.b.Status().starts_with("Картинка 0 (000): 40×40, тип 85 ")) << s.b.Status();
  s.b.Click(3, Mod::kShift);
  EXPECT_EQ(s.b.Status(), "Выбрано картинок: 4");
  // Go to by number and by stem.
  s.b.TypeGoTo("#27");
  s.b.Press("GoToButton");
  EXPECT_EQ(s.b.selection().Selected(), std::vector<std::size_t>{kUnknownPicture});
  EXPECT_EQ(s.b.Status(), SelectionText(expected, {kUnknownPicture}) + " — найдена по номеру #27");
  EXPECT_TRUE(s.b.Status().ends_with("— не раскодирована — найдена по номеру #27"));
  s.b.TypeGoTo("6a");
  s.b.Press("GoToButton");
  EXPECT_EQ(s.b.selection().current(), 106u);
  s.b.TypeGoTo("9999");
  s.b.Press("GoToButton");
  EXPECT_EQ(s.b.Status(), "Нет картинки 9999");
}

// Tab goes along the rows as they stand, the grid last; Enter in "go to" goes there and on to
// the grid; the page keys and Home and End move in the grid; the labels' access keys reach their
// fields.
void TheKeyboardReachesEveryControlAndMovesInTheGrid(BrowserScene& s) {
  EXPECT_EQ(s.b.TabOrderFrom("BrowseFolder", 9),
            (std::vector<std::string>{"Zoom", "GoTo", "GoToButton", "Export", "Replace", "Revert",
                                      "ExportAll", "ReplaceAll", "PictureGrid"}));
  s.b.TypeGoTo("064");
  s.b.EnterInGoTo();
  EXPECT_EQ(s.b.selection().current(), 100u);
  EXPECT_TRUE(s.b.Status().ends_with(" — найдена по имени 064"));
  EXPECT_EQ(s.b.Focused(), "PictureGrid");
  s.b.PressKey(BrowserUnderTest::Key::kEnd);
  EXPECT_EQ(s.b.selection().current(), 1365u);
  s.b.PressKey(BrowserUnderTest::Key::kPageUp);
  EXPECT_LT(*s.b.selection().current(), 1365u);
  EXPECT_GT(s.b.ScrollTop(), 0);
  s.b.PressKey(BrowserUnderTest::Key::kHome);
  EXPECT_EQ(s.b.selection().current(), 0u);
  EXPECT_EQ(s.b.ScrollTop(), 0);
  s.b.PressKey(BrowserUnderTest::Key::kPageDown);
  EXPECT_GT(*s.b.selection().current(), 0u);
  // Alt with a label's access key reaches the field the label names.
  for (const front::Control& label : front::BrowserForm().controls) {
    if (label.buddy.empty()) continue;
    SCOPED_TRACE(label.name);
    EXPECT_FALSE(label.accessKey.empty());
    s.b.PressAccessKey(label.accessKey);
    EXPECT_EQ(s.b.Focused(), label.buddy);
  }
}

// Replace-all goes on past a file it cannot import and ends with one summary: on the status
// line, and in a message box that names the file.
void ReplaceAllGoesOnPastABadFileAndEndsWithItsSummary(BrowserScene& s) {
  const auto pngs = s.dir / "PNG";
  const auto pictures = s.dir / "Картинки";
  fs::create_directories(pngs);
  fs::create_directories(pictures);
  WriteFile(pngs / "000.png", Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
  WriteWhitePng(pngs / "00C.png");
  s.w.script().AnswerFolder(pngs);
  s.w.script().AnswerFolder(pictures);  // the picture folder the fullflash goes into first
  s.b.Press("ReplaceAll");
  EXPECT_TRUE(s.w.script().AllAnswered());
  const std::string summary = "заменено 1, оставлено без изменений 1364, ошибок 1";
  EXPECT_EQ(s.b.Status(), summary);
  const auto messages = s.w.script().Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(summary + ": Не удалось прочитать изображение 000.png", 0), 0u)
      << messages[0];
  EXPECT_FALSE(s.b.browser()[0].replaced);
  EXPECT_TRUE(s.b.browser()[12].replaced);
}

void ExportAndReplaceEndToEnd(BrowserScene& s) {
  s.b.Click(0);
  s.b.Click(12, Mod::kControl);
  const auto out = s.dir / "PNG";
  fs::create_directories(out);
  s.w.script().AnswerFolder(out);
  s.b.Press("Export");
  EXPECT_TRUE(fs::exists(out / "000.png"));
  EXPECT_TRUE(fs::exists(out / "00C.png"));
  EXPECT_EQ(s.b.StatusWhole(), "Сохранено PNG: 2 в " + PathText(out));

  // Replace: the picture folder is asked for once and the fullflash extracted into it.
  const auto pictures = s.dir / "Картинки";
  fs::create_directories(pictures);
  s.w.script().AnswerOpen(s.Png("белая.png"));
  s.w.script().AnswerFolder(pictures);
  s.b.Press("Replace");
  EXPECT_TRUE(s.w.script().AllAnswered());
  EXPECT_EQ(s.b.Status(), "Заменено картинок: 2");
  EXPECT_TRUE(s.b.browser()[0].replaced);
  EXPECT_EQ(s.b.Items()[0].image.width, 3);
  EXPECT_EQ(ReadWholeFile(pictures / "000.gpf"), s.b.browser().FileBytes(0));
  EXPECT_EQ(ReadWholeFile(pictures / "001.gpf"), s.ff.PictureFile(1));

  s.b.Click(0);
  s.b.Press("Revert");
  EXPECT_FALSE(s.b.browser()[0].replaced);
  EXPECT_EQ(ReadWholeFile(pictures / "000.gpf"), s.ff.PictureFile(0));
  EXPECT_EQ(s.b.Items()[0].image.width, 40);
  EXPECT_TRUE(s.w.script().Messages().empty());
}

// A file dragged in and dropped on a picture outside the selection replaces that picture alone;
// dropped on the selection, every selected one.
void ADroppedFileReplacesThePictureItFallsOn(BrowserScene& s) {
  const auto pictures = s.dir / "Картинки";
  fs::create_directories(pictures);
  const auto png = s.Png("белая.png");
  s.b.Click(0);
  s.b.Click(1, Mod::kShift);
  s.w.script().AnswerFolder(pictures);
  s.b.DropOn(5, png);
  EXPECT_EQ(s.b.Status(), "Заменено картинок: 1");
  EXPECT_TRUE(s.b.browser()[5].replaced);
  EXPECT_FALSE(s.b.browser()[0].replaced);
  s.b.DropOn(1, png);
  EXPECT_EQ(s.b.Status(), "Заменено картинок: 2");
  EXPECT_TRUE(s.b.browser()[0].replaced);
  EXPECT_TRUE(s.w.script().AllAnswered());
}

// A folder chosen in the browser stays on view until the main window opens another fullflash,
// by its menu or dropped on it.
void AFolderChosenInTheBrowserStaysUntilTheMainWindowOpensAnother(BrowserScene& s) {
  const auto folder = s.dir / "папка";
  fs::create_directories(folder);
  s.ff.WritePictureFiles(folder, 9);
  s.w.script().AnswerFolder(folder);
  s.b.Press("BrowseFolder");
  EXPECT_EQ(s.b.Items().size(), 10u);
  s.w.script().AnswerOpen(std::nullopt);  // a command that changes nothing
  s.w.Click("mnuFileOpen");
  EXPECT_EQ(s.b.Items().size(), 10u);
  FullflashBuilder e71("E71");
  e71.Write(s.dir / "e71.bin");
  s.w.script().AnswerOpen(s.dir / "e71.bin");
  s.w.Click("mnuFileOpen");
  EXPECT_EQ(s.b.Items().size(), 1701u);
  s.w.Drop({s.dir / "фулл.bin"});
  EXPECT_EQ(s.b.Items().size(), 1366u);
}

struct BrowserScenario {
  const char* name;
  void (*run)(BrowserScene& scene);
  friend void PrintTo(const BrowserScenario& scenario, std::ostream* out) {
    *out << scenario.name;
  }
};

const BrowserScenario kBrowserScenarios[] = {
    {"TheGridShowsEveryPictureOfTheOpenedFullflash", &TheGridShowsEveryPictureOfTheOpenedFullflash},
    {"TheAddedTablesPicturesFollowTheFirmwaresOwn", &TheAddedTablesPicturesFollowTheFirmwaresOwn},
    {"ZoomChangesTheItemSizes", &ZoomChangesTheItemSizes},
    {"TheStatusLineShowsTheSelectionsFields", &TheStatusLineShowsTheSelectionsFields},
    {"TheKeyboardReachesEveryControlAndMovesInTheGrid",
     &TheKeyboardReachesEveryControlAndMovesInTheGrid},
    {"ReplaceAllGoesOnPastABadFileAndEndsWithItsSummary",
     &ReplaceAllGoesOnPastABadFileAndEndsWithItsSummary},
    {"ExportAndReplaceEndToEnd", &ExportAndReplaceEndToEnd},
    {"ADroppedFileReplacesThePictureItFallsOn", &ADroppedFileReplacesThePictureItFallsOn},
    {"AFolderChosenInTheBrowserStaysUntilTheMainWindowOpensAnother",
     &AFolderChosenInTheBrowserStaysUntilTheMainWindowOpensAnother},
};

class BrowserScenarioTest : public ::testing::TestWithParam<BrowserScenario> {};

TEST_P(BrowserScenarioTest, Runs) {
  TempDir dir;
  FullflashBuilder ff = WriteDrawnFullflash(dir / "фулл.bin");
  const auto w = OpenTestWindow();
  w->script().AnswerOpen(dir / "фулл.bin");
  w->Click("mnuFileOpen");
  w->Click("mnuFilePictures");
  BrowserUnderTest* browser = w->Browser();
  ASSERT_NE(browser, nullptr);
  BrowserScene scene{*w, *browser, dir, ff};
  GetParam().run(scene);
}

INSTANTIATE_TEST_SUITE_P(PictureBrowser, BrowserScenarioTest,
                         ::testing::ValuesIn(kBrowserScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrel::testing

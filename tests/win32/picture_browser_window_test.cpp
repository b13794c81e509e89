#include "win32/picture_browser_window.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "convert/image_codec.h"
#include "core/file_io.h"
#include "drawn_pictures.h"
#include "front/picture_browser.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "temp_dir.h"
#include "win32/layout.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"
#include "win32_test_support.h"

namespace kestrel::testing {
namespace {

// The main window with the drawn C75 fullflash opened through its menu, and the browser shown
// through its own.
class BrowserWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrawPictures(ff);
    ff.Write(dir / "фулл.bin");
    w.script.AnswerOpen(dir / "фулл.bin");
    w.Click("mnuFileOpen");
    w.Click("mnuFilePictures");
    browser = w.window.pictureBrowser();
    ASSERT_NE(browser, nullptr);
  }

  std::string Status() const { return win32::WindowText(browser->Find("BrowserStatus")); }
  const std::vector<GridItem>& Items() const { return browser->layout().items(); }

  // A click on picture i, which stands in the first rows (the grid is not scrolled).
  void Click(std::size_t i, WPARAM keys = 0) {
    const GridRect& cell = Items()[i].cell;
    SendMessageW(browser->grid(), WM_LBUTTONDOWN, MK_LBUTTON | keys,
                 MAKELPARAM(cell.x + cell.width / 2, cell.y + cell.height / 2));
    SendMessageW(browser->grid(), WM_LBUTTONUP, keys, 0);
  }

  // A button or control of the browser as its parent hears of it.
  void Notify(std::string_view name, WORD code) {
    const HWND control = browser->Find(name);
    SendMessageW(browser->hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
  }
  void Press(std::string_view name) { Notify(name, BN_CLICKED); }

  std::filesystem::path Png(std::string_view name) { return WriteWhitePng(dir / name); }

  TempDir dir;
  FullflashBuilder ff{"C75"};
  TestWindow w;
  win32::PictureBrowserWindow* browser = nullptr;
};

TEST_F(BrowserWindowTest, TheGridShowsEveryPictureOfTheOpenedFullflash) {
  EXPECT_TRUE(IsWindowVisible(browser->hwnd()));
  EXPECT_EQ(win32::WindowText(browser->hwnd()), "Картинки");
  EXPECT_EQ(Items().size(), 1366u);
  EXPECT_EQ(Status(), "Картинок: 1366 — " + PathText(dir / "фулл.bin"));
  for (const char* name : {"BrowseFolder", "Export", "Replace", "Revert", "ExportAll", "ReplaceAll",
                           "Zoom", "GoTo", "GoToButton", "PictureGrid"}) {
    EXPECT_NE(browser->Find(name), nullptr) << name;
  }
  EXPECT_EQ(win32::WindowText(browser->Find("Export")), "&Экспорт PNG...");
}

// A fullflash with an added table: its pictures after the firmware's own, the status line
// saying how many.
TEST_F(BrowserWindowTest, TheAddedTablesPicturesFollowTheFirmwaresOwn) {
  FullflashBuilder added("CX75");
  added.AddedTable(100);
  added.Write(dir / "добавленные.bin");
  w.script.AnswerOpen(dir / "добавленные.bin");
  w.Click("mnuFileOpen");
  ASSERT_EQ(Items().size(), 1367u + 100u);
  EXPECT_EQ(Status(), "Картинок: 1467, из них в добавленной таблице: 100 — " +
                          PathText(dir / "добавленные.bin"));
  EXPECT_EQ(browser->browser()[1367].number, 1367u);
  EXPECT_TRUE(browser->browser()[1466].added);
  EXPECT_TRUE(w.script.Messages().empty());
}

TEST_F(BrowserWindowTest, ZoomChangesTheItemSizes) {
  EXPECT_EQ(Items()[0].image.width, 40);
  const HWND zoom = browser->Find("Zoom");
  SendMessageW(zoom, CB_SETCURSEL, 2, 0);
  Notify("Zoom", CBN_SELCHANGE);
  EXPECT_EQ(Items()[0].image.width, 120);
  // Ctrl+wheel and the minus key step it, and the control follows.
  SendMessageW(browser->grid(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
  EXPECT_EQ(Items()[0].image.width, 160);
  EXPECT_EQ(SendMessageW(zoom, CB_GETCURSEL, 0, 0), 3);
  SendMessageW(browser->grid(), WM_KEYDOWN, VK_SUBTRACT, 0);
  SendMessageW(browser->grid(), WM_KEYDOWN, VK_SUBTRACT, 0);
  EXPECT_EQ(Items()[0].image.width, 80);
  EXPECT_EQ(SendMessageW(zoom, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(BrowserWindowTest, TheStatusLineShowsTheSelectionsFields) {
  Click(0);
  PictureBrowser expected;
  expected.OpenFullflash(dir / "фулл.bin", w.window.context().settings.layout);
  EXPECT_EQ(Status(), SelectionText(expected, {0}));
  Click(3, MK_SHIFT);
  EXPECT_EQ(Status(), "Выбрано картинок: 4");
  SetWindowTextW(browser->Find("GoTo"), L"#27");
  Press("GoToButton");
  EXPECT_EQ(browser->selection().Selected(), std::vector<std::size_t>{kUnknownPicture});
  EXPECT_EQ(Status(), SelectionText(expected, {kUnknownPicture}) + " — найдена по номеру #27");
  SetWindowTextW(browser->Find("GoTo"), L"9999");
  Press("GoToButton");
  EXPECT_EQ(Status(), "Нет картинки 9999");
}

// Tab goes along the rows as they stand, the grid last; Enter in "go to" goes there; the page
// keys and Home and End move in the grid.
TEST_F(BrowserWindowTest, TheKeyboardReachesEveryControlAndMovesInTheGrid) {
  const auto key = [&](HWND to, WPARAM code) {
    MSG msg{to, WM_KEYDOWN, code, 0, 0, {}};
    if (!IsDialogMessageW(browser->hwnd(), &msg)) SendMessageW(to, WM_KEYDOWN, code, 0);
  };
  SetFocus(browser->Find("BrowseFolder"));
  for (const char* name : {"Zoom", "GoTo", "GoToButton", "Export", "Replace", "Revert", "ExportAll",
                           "ReplaceAll", "PictureGrid"}) {
    key(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), browser->Find(name)) << name;
  }
  SetFocus(browser->Find("GoTo"));
  SetWindowTextW(browser->Find("GoTo"), L"064");
  key(GetFocus(), VK_RETURN);
  EXPECT_EQ(browser->selection().current(), 100u);
  EXPECT_TRUE(Status().ends_with(" — найдена по имени 064"));
  EXPECT_EQ(GetFocus(), browser->grid());
  key(browser->grid(), VK_END);
  EXPECT_EQ(browser->selection().current(), 1365u);
  key(browser->grid(), VK_PRIOR);
  EXPECT_LT(*browser->selection().current(), 1365u);
  key(browser->grid(), VK_HOME);
  EXPECT_EQ(browser->selection().current(), 0u);
  key(browser->grid(), VK_NEXT);
  EXPECT_GT(*browser->selection().current(), 0u);
}

// Replace-all goes on past a file it cannot import and ends with one summary: on the status
// line, and in a message box that names the file.
TEST_F(BrowserWindowTest, ReplaceAllGoesOnPastABadFileAndEndsWithItsSummary) {
  const auto pngs = dir / "PNG";
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pngs);
  std::filesystem::create_directories(pictures);
  WriteFile(pngs / "000.png", Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
  WriteWhitePng(pngs / "00C.png");
  w.script.AnswerFolder(pngs);
  w.script.AnswerFolder(pictures);  // the picture folder the fullflash goes into first
  Press("ReplaceAll");
  EXPECT_TRUE(w.script.AllAnswered());
  const std::string summary = "заменено 1, оставлено без изменений 1364, ошибок 1";
  EXPECT_EQ(Status(), summary);
  const auto messages = w.script.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(summary + ": Не удалось прочитать изображение 000.png", 0), 0u)
      << messages[0];
  EXPECT_FALSE(browser->browser()[0].replaced);
  EXPECT_TRUE(browser->browser()[12].replaced);
}

TEST_F(BrowserWindowTest, ExportAndReplaceEndToEnd) {
  Click(0);
  Click(12, MK_CONTROL);
  const auto out = dir / "PNG";
  std::filesystem::create_directories(out);
  w.script.AnswerFolder(out);
  Press("Export");
  EXPECT_TRUE(std::filesystem::exists(out / "000.png"));
  EXPECT_TRUE(std::filesystem::exists(out / "00C.png"));
  EXPECT_EQ(Status(), "Сохранено PNG: 2 в " + PathText(out));

  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pictures);
  w.script.AnswerOpen(Png("белая.png"));
  w.script.AnswerFolder(pictures);
  Press("Replace");
  EXPECT_TRUE(w.script.AllAnswered());
  EXPECT_EQ(Status(), "Заменено картинок: 2");
  EXPECT_TRUE(browser->browser()[0].replaced);
  EXPECT_EQ(Items()[0].image.width, 3);
  EXPECT_EQ(ReadWholeFile(pictures / "000.gpf"), browser->browser().FileBytes(0));
  EXPECT_EQ(ReadWholeFile(pictures / "001.gpf"), ff.PictureFile(1));

  Click(0);
  Press("Revert");
  EXPECT_FALSE(browser->browser()[0].replaced);
  EXPECT_EQ(ReadWholeFile(pictures / "000.gpf"), ff.PictureFile(0));
  EXPECT_EQ(Items()[0].image.width, 40);
  EXPECT_TRUE(w.script.Messages().empty());
}

// A move to a monitor of another DPI lays the browser out again in the font of that DPI.
TEST_F(BrowserWindowTest, ANewDpiLaysTheGridOutInItsFont) {
  const int label = Items()[0].label.height;
  RECT frame{};
  GetWindowRect(browser->hwnd(), &frame);
  const UINT dpi = win32::DpiOf(browser->hwnd()) * 2;
  SendMessageW(browser->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&frame));
  EXPECT_GT(Items()[0].label.height, label * 3 / 2);
  EXPECT_EQ(Items().size(), 1366u);
}

// A file dropped on a picture outside the selection replaces that picture alone; dropped on
// the selection, every selected one.
TEST_F(BrowserWindowTest, ADroppedFileReplacesThePictureItFallsOn) {
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pictures);
  const std::wstring png = Png("белая.png").wstring();
  const auto drop = [&](std::size_t i) {
    // What the shell hands over: DROPFILES, then the names, each ended by a zero, and a zero.
    const std::size_t bytes = sizeof(DROPFILES) + (png.size() + 2) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    files->pt = {Items()[i].cell.x + 2, Items()[i].cell.y + 2};
    files->fWide = TRUE;
    std::copy(png.begin(), png.end(),
              reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(files) + sizeof(DROPFILES)));
    GlobalUnlock(memory);
    SendMessageW(browser->grid(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  };
  Click(0);
  Click(1, MK_SHIFT);
  w.script.AnswerFolder(pictures);
  drop(5);
  EXPECT_EQ(Status(), "Заменено картинок: 1");
  EXPECT_TRUE(browser->browser()[5].replaced);
  EXPECT_FALSE(browser->browser()[0].replaced);
  drop(1);
  EXPECT_EQ(Status(), "Заменено картинок: 2");
  EXPECT_TRUE(browser->browser()[0].replaced);
  EXPECT_TRUE(w.script.AllAnswered());
}

}  // namespace
}  // namespace kestrel::testing

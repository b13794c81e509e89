#include <windows.h>
// Windows' own headers after windows.h.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/codecs.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "front/forms.h"
#include "front/kept_settings.h"
#include "fullflash_builder.h"
#include "numbered_patch_fixture.h"
#include "temp_dir.h"
#include "win32/form_controls.h"
#include "win32/layout.h"
#include "win32/model_dialog.h"
#include "win32/picture_browser_window.h"
#include "win32/registry_store.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"
#include "win32_test_support.h"
#include "write_back_fixture.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

struct ControlRow {
  const char* name;
  const char* className;
  const char* caption;
  RECT twips;  // left, top, width, height
};

const ControlRow kControls[] = {
    {"Label1", "Static", "Работа с Fullflash:", {0, 120, 1455, 255}},
    {"Label2", "Static", "Работа с файлами:", {1680, 120, 1455, 255}},
    {"Line1", "KestrelLine", "", {1560, 0, 15, 2880}},
    {"SaveGPFs", "Button", "Сохранить &GPFки", {120, 480, 1215, 495}},
    {"PITextact", "Button", "Сохранить  &PIT и PB", {120, 1080, 1215, 495}},
    {"Make", "Button", "&Слепить GPFки", {1920, 480, 1335, 495}},
    {"Status", "Static", "", {0, 3000, 1215, 255}},
    {"Mobile", "Static", "", {3000, 3000, 405, 255}},
    {"Status2", "Static", "", {0, 3360, 3495, 255}},
};

// Pixels of a twips rectangle at the window's layout.
RECT Expected(const win32::Metrics& metrics, const RECT& twips) {
  return metrics.Rect({twips.left, twips.top, twips.right, twips.bottom});
}

class WindowDpi : public ::testing::TestWithParam<UINT> {};
INSTANTIATE_TEST_SUITE_P(Dpi, WindowDpi, ::testing::Values(0u, 144u), [](const auto& info) {
  return info.param ? std::to_string(info.param) + "dpi" : "monitor";
});

TEST_P(WindowDpi, ControlsStandAtTheirPlacesWithTheirCaptions) {
  TestWindow w(false, GetParam());
  const win32::Metrics& metrics = w.window.metrics();
  if (GetParam()) {
    EXPECT_EQ(metrics.dpi, GetParam());
  }
  RECT client{};
  GetClientRect(w.window.hwnd(), &client);
  // As wide as the form, or as its title needs.
  EXPECT_EQ(client.right, std::max(metrics.Px(3465),
                                   win32::TitleClientWidth(front::MainForm(), metrics.dpi, false)));
  // The form's client area and a row for the progress bar under the status lines.
  EXPECT_EQ(client.bottom, metrics.Px(3570 + 345));
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    const HWND control = w.Find(row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ClassOf(control), row.className);
    EXPECT_EQ(win32::WindowText(control), row.caption);
    EXPECT_EQ(Box(RectInParent(control)), Box(Expected(metrics, row.twips)));
  }
}

// Every caption, and the longest texts of the status labels, drawn whole in its control's font
// within the part of the control inside the client area; the layout grows with the DPI.
TEST_P(WindowDpi, EveryTextIsShownWhole) {
  TestWindow w(false, GetParam());
  const win32::Metrics& metrics = w.window.metrics();
  const std::vector<std::pair<const char*, std::vector<std::string>>> texts = {
      {"Label1", {"Работа с Fullflash:"}},
      {"Label2", {"Работа с файлами:"}},
      {"SaveGPFs", {"Сохранить GPFки"}},
      {"PITextact", {"Сохранить  PIT и PB"}},
      {"Make", {"Слепить GPFки"}},
      {"Status", {" 100% completed"}},
      {"Mobile", {"C75", "CX70", "CX75", "E71", "EL71", "S65", "S75"}},
      {"Status2",
       {"Picture:  1754  File: 6DA.gpf", "Picture:  1700  File: 6A4.gpf2  Adress: 1FA3957"}},
  };
  RECT client{};
  GetClientRect(w.window.hwnd(), &client);
  for (const auto& [name, samples] : texts) {
    const HWND control = w.Find(name);
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_EQ(font, w.window.font()) << name;
    RECT room = RectInParent(control);
    IntersectRect(&room, &room, &client);
    const win32::TextMeasure measure(font, metrics.dpi);
    const auto kind =
        ClassOf(control) == "Button" ? front::ControlKind::kButton : front::ControlKind::kLabel;
    for (const std::string& text : samples) {
      EXPECT_TRUE(measure.Fits(kind, win32::Widen(text),
                               SIZE{room.right - room.left, room.bottom - room.top}))
          << name << ": " << text;
    }
  }
  // The font follows the DPI; so does the whole layout.
  LOGFONTW font{};
  GetObjectW(w.window.font(), sizeof(font), &font);
  LOGFONTW system{};
  GetObjectW(win32::CreateMessageFont(metrics.dpi), sizeof(system), &system);
  EXPECT_EQ(font.lfHeight, system.lfHeight);
  EXPECT_GE(metrics.scale, 1.0);
  EXPECT_GE(client.right, win32::TitleClientWidth(front::MainForm(), metrics.dpi, false));
  // The menu bar stays one line.
  RECT first{}, last{};
  const HMENU bar = GetMenu(w.window.hwnd());
  GetMenuItemRect(w.window.hwnd(), bar, 0, &first);
  GetMenuItemRect(w.window.hwnd(), bar, GetMenuItemCount(bar) - 1, &last);
  EXPECT_EQ(first.top, last.top);
}

TEST(MainWindow, At144DpiTheLayoutIsHalfAgainAsLarge) {
  TestWindow normal(false, 96);
  TestWindow large(false, 144);
  RECT small{}, big{};
  GetClientRect(normal.window.hwnd(), &small);
  GetClientRect(large.window.hwnd(), &big);
  // The scale measured with each DPI's font is about the same, so the layout is 1.5 times as
  // large, within the steps of the scale rule.
  EXPECT_NEAR(static_cast<double>(big.right) / small.right, 1.5, 0.1);
  EXPECT_NEAR(static_cast<double>(big.bottom) / small.bottom, 1.5, 0.1);
}

struct MenuRow {
  const char* menu;     // "" for an item of the menu bar itself
  const char* caption;  // "&" before its access key, a shortcut after a tab
  const char* name;     // the item's name for a command item
};

const MenuRow kMenu[] = {
    {"", "&Файл", ""},
    {"&Файл", "&Открыть Fullflash\tCtrl+O", "mnuFileOpen"},
    {"&Файл", "Пос&ледние файлы", ""},
    {"&Файл", "&Просмотр картинок...", "mnuFilePictures"},
    {"&Файл", "&Записать картинки в Fullflash...", "mnuFileWritePictures"},
    {"&Файл", "&Выход", "mnuFileExit"},
    {"", "&Конвертер", ""},
    {"&Конвертер", "&SPC3патч в GPFки", "mnuConvertSPC3patch"},
    {"&Конвертер", "&GPF<->GPF2", "mnuConvertGPF2"},
    {"&Конвертер", "GPF-->&BMP", "mnuConvertBMP"},
    {"&Конвертер", "GPF-->P&NG", "mnuConvertPNG"},
    {"&Конвертер", "&PNG/BMP-->GPF", "mnuConvertImage"},
    {"", "&О проге..", "mnuAbout"},
};

std::string MenuText(HMENU menu, UINT position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return win32::Narrow(text);
}

TEST(MainWindow, MenuBarHoldsItsItemsInOrderWithAccessKeysAndCtrlOShown) {
  TestWindow w;
  const HMENU bar = GetMenu(w.window.hwnd());
  std::vector<std::tuple<std::string, std::string, int>> actual;
  for (int i = 0; i < GetMenuItemCount(bar); ++i) {
    const std::string caption = MenuText(bar, i);
    const HMENU sub = GetSubMenu(bar, i);
    actual.emplace_back("", caption, sub ? 0 : static_cast<int>(GetMenuItemID(bar, i)));
    for (int j = 0; sub && j < GetMenuItemCount(sub); ++j) {
      // A submenu ("Последние файлы") sends no id of its own.
      const int id = GetSubMenu(sub, j) ? 0 : static_cast<int>(GetMenuItemID(sub, j));
      actual.emplace_back(caption, MenuText(sub, j), id);
    }
  }
  ASSERT_EQ(actual.size(), std::size(kMenu));
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(kMenu[i].caption);
    EXPECT_EQ(std::get<0>(actual[i]), kMenu[i].menu);
    EXPECT_EQ(std::get<1>(actual[i]), kMenu[i].caption);
    EXPECT_EQ(std::get<2>(actual[i]), w.window.MenuId(kMenu[i].name));
  }
}

TEST(MainWindow, CaptionBorderIconAndStartState) {
  TestWindow w;
  const HWND window = w.window.hwnd();
  EXPECT_EQ(win32::WindowText(window), "Kestrel 2.4 alpha");
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);

  // Centred on the work area of its monitor.
  RECT frame{};
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  EXPECT_NEAR((frame.left + frame.right) / 2, (monitor.rcWork.left + monitor.rcWork.right) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (monitor.rcWork.top + monitor.rcWork.bottom) / 2, 1);

  // Nothing happens at start: empty status labels, no model, no selection, no dialog.
  for (const char* name : {"Status", "Status2", "Mobile"}) EXPECT_EQ(w.Text(name), "") << name;
  EXPECT_FALSE(w.window.context().selection.loaded());
  EXPECT_EQ(w.window.modelDialog().hwnd(), nullptr);
  EXPECT_EQ(w.window.context().settings.mn, "");
  EXPECT_TRUE(w.script.events().empty());
}

TEST(MainWindow, MakeHasTheFocusAndTabGoesOnToSaveGPFsAndPITextact) {
  TestWindow w;
  EXPECT_EQ(GetFocus(), w.Find("Make"));
  const char* order[] = {"SaveGPFs", "PITextact", "Make"};
  for (const char* name : order) {
    const HWND focus = GetFocus();
    MSG tab{focus, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    IsDialogMessageW(w.window.hwnd(), &tab);
    EXPECT_EQ(GetFocus(), w.Find(name)) << name;
  }
}

// Alt with a button's access key, as the message loop hands it to the window's dialog manager,
// does what a click on the button does.
TEST(MainWindow, AccessKeysPressTheirButtons) {
  const struct {
    wchar_t letter;
    const char* button;
  } cases[] = {{L'g', "SaveGPFs"}, {L'P', "PITextact"}};
  const auto events = [](const TestWindow& w) {
    std::vector<std::pair<Kind, std::string>> seen;
    for (const auto& event : w.script.events()) seen.emplace_back(event.kind, event.text);
    return seen;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    TestWindow clicked;
    clicked.script.AnswerSave(std::nullopt);
    clicked.Click(c.button);
    ASSERT_FALSE(clicked.script.events().empty());

    TestWindow w;
    w.script.AnswerSave(std::nullopt);
    MSG key{GetFocus(), WM_SYSCHAR, c.letter, 1 << 29, 0, {}};  // bit 29: Alt is down
    EXPECT_TRUE(IsDialogMessageW(w.window.hwnd(), &key));
    Pump();
    EXPECT_EQ(events(w), events(clicked));
  }
}

TEST(MainWindow, AboutShowsTheCreditsUnderItsOwnTitle) {
  TestWindow w;
  w.Click("mnuAbout");
  const auto messages = w.script.EventsOf(Kind::kMessage);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "about Kestrel 2.4 alpha");
  const std::string& text = messages[0].text;
  const auto gap = text.find("\r\r");
  ASSERT_NE(gap, std::string::npos);
  EXPECT_GT(gap, 0u);
  EXPECT_LT(gap + 2, text.size());
  EXPECT_EQ(text.find('\r', gap + 2), std::string::npos) << "two credit lines";
}

// A click of the mouse on Status2 shows its whole text, also one the label shortens.
TEST(MainWindow, ClickOnStatus2ShowsItsWholeText) {
  TestWindow w;
  const HWND status2 = w.Find("Status2");
  auto click = [&] {
    SendMessageW(status2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(status2, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    Pump();
  };
  click();
  const std::string path =
      "Z:\\a\\very\\long\\path\\Картинки\\with many folders\\fullflash of my phone.bin";
  w.window.seam().SetStatus2(path);
  click();

  const auto messages = w.script.EventsOf(Kind::kMessage);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "");
  EXPECT_EQ(messages[0].title, "Kestrel");
  EXPECT_EQ(messages[1].text, path);
  EXPECT_EQ(messages[1].title, "Kestrel");
}

// A path too long for Status2 is shown elided in its middle with its file name whole; the
// tooltip then shows the whole path, and a click on the label too.
TEST(MainWindow, Status2ElidesALongPathInItsMiddle) {
  TestWindow w;
  const HWND status2 = w.Find("Status2");
  const HWND tooltip = w.window.status2Tooltip();
  ASSERT_NE(tooltip, nullptr);
  auto tip = [&] {
    wchar_t text[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = w.window.hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(status2);
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    return win32::Narrow(text);
  };

  const std::string shortPath = "C:\\Прошивки\\C75.bin";
  w.window.seam().SetStatus2(shortPath);
  EXPECT_EQ(w.Text("Status2"), shortPath);

  const std::string longPath =
      "C:\\Users\\Пользователь\\Documents\\Телефоны Siemens\\Прошивки и картинки\\"
      "fullflash C75.bin";
  w.window.seam().SetStatus2(longPath);
  const std::string shown = w.Text("Status2");
  EXPECT_NE(shown, longPath);
  EXPECT_NE(shown.find("…"), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with("\\fullflash C75.bin")) << shown;
  EXPECT_TRUE(shown.starts_with("C:")) << shown;
  const win32::TextMeasure measure(w.window.font(), w.window.metrics().dpi);
  RECT client{};
  GetClientRect(w.window.hwnd(), &client);
  EXPECT_LE(measure.Extent(win32::Widen(shown)).cx, client.right - RectInParent(status2).left);
  EXPECT_EQ(tip(), longPath);
  EXPECT_EQ(w.window.status2Text(), longPath);

  SendMessageW(status2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageW(status2, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  Pump();
  EXPECT_EQ(w.script.Messages(), std::vector<std::string>{longPath});
}

// Ctrl+O chooses "Открыть Fullflash"; the caption of the item stays as it is.
TEST(MainWindow, CtrlOOpensAFullflash) {
  TestWindow w;
  w.script.AnswerOpen(std::nullopt);
  MSG key{w.Find("Make"), WM_KEYDOWN, 'O', 0, 0, {}};
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_CONTROL] = 0x80;
  SetKeyboardState(state);
  EXPECT_TRUE(TranslateAcceleratorW(w.window.hwnd(), w.window.accelerators(), &key));
  state[VK_CONTROL] = 0;
  SetKeyboardState(state);
  ASSERT_EQ(w.script.events().size(), 1u);
  EXPECT_EQ(w.script.events()[0].kind, Kind::kOpenDialog);
  EXPECT_EQ(w.script.events()[0].text, "Выбирете файл fullflash:");
}

// A fullflash dropped on the window is opened as the menu's command opens it; two files dropped
// at once are not.
TEST(MainWindow, ADroppedFullflashIsOpened) {
  TempDir dir;
  const auto flash = dir / "Прошивка C75.bin";
  FullflashBuilder("C75").Write(flash);
  auto drop = [](HWND window, const std::vector<std::filesystem::path>& files) {
    std::wstring names;
    for (const auto& file : files) names += file.wstring() + L'\0';
    names += L'\0';
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* data = static_cast<DROPFILES*>(GlobalLock(memory));
    data->pFiles = sizeof(DROPFILES);
    data->fWide = TRUE;
    std::copy(names.begin(), names.end(),
              reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(data) + sizeof(DROPFILES)));
    GlobalUnlock(memory);
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  };
  TestWindow w;
  EXPECT_TRUE(GetWindowLongPtrW(w.window.hwnd(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  drop(w.window.hwnd(), {flash, flash});
  EXPECT_EQ(w.Text("Mobile"), "");
  drop(w.window.hwnd(), {flash});
  EXPECT_EQ(w.Text("Mobile"), "C75");
  EXPECT_EQ(w.window.status2Text(), PathText(flash));
  EXPECT_EQ(w.window.context().settings.ffName, flash);
  EXPECT_TRUE(w.script.EventsOf(Kind::kOpenDialog).empty());
}

TEST(MainWindow, StatusOutputsAreOnTheScreenBeforeTheCallerGoesOn) {
  TestWindow w;
  using Setter = void (UserSeam::*)(std::string_view);
  const std::pair<const char*, Setter> outputs[] = {
      {"Status", &UserSeam::SetStatus},
      {"Status2", &UserSeam::SetStatus2},
      {"Mobile", &UserSeam::SetMobile},
  };
  for (const auto& [name, set] : outputs) {
    SCOPED_TRACE(name);
    const HWND label = w.Find(name);
    // No message is taken in between: each text is painted as it is set, so nothing of the
    // label is left to paint.
    for (const char* text : {" 1% completed", "Картинка"}) {
      (w.window.seam().*set)(text);
      EXPECT_EQ(win32::WindowText(label), text);
      EXPECT_FALSE(GetUpdateRect(label, nullptr, FALSE));
    }
  }
}

// Runs a function each time a label's text is set, after the label has taken it.
class TextWatch {
 public:
  TextWatch(HWND label, std::function<void()> seen) : label_(label), seen_(std::move(seen)) {
    active = this;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~TextWatch() {
    SetWindowLongPtrW(label_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    active = nullptr;
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(active->previous_, window, message, wParam, lParam);
    if (message == WM_SETTEXT) active->seen_();
    return result;
  }
  static inline TextWatch* active = nullptr;
  HWND label_;
  WNDPROC previous_;
  std::function<void()> seen_;
};

// While a command runs the window keeps painting (paint messages only), and a long one shows
// the bar under the status lines following its percentages.
TEST(MainWindow, ALongCommandKeepsPaintingAndShowsItsProgressBar) {
  TempDir dir;
  FullflashBuilder("C75").Write(dir / "фулл.bin");
  std::filesystem::create_directories(dir / "Картинки");
  TestWindow w;
  w.script.AnswerOpen(dir / "фулл.bin");
  w.Click("mnuFileOpen");
  const HWND bar = w.Find("Progress");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(ClassOf(bar), "msctls_progress32");
  EXPECT_FALSE(IsWindowVisible(bar));
  RECT client{};
  GetClientRect(w.window.hwnd(), &client);
  EXPECT_GE(RectInParent(bar).top, RectInParent(w.Find("Status2")).bottom);
  EXPECT_LE(RectInParent(bar).bottom, client.bottom);

  // Every command counts as long here, so that the bar shows at once.
  w.window.progress().SetBarAfter(std::chrono::milliseconds(0));
  const HWND heading = w.Find("Label1");
  std::vector<int> said;   // each percentage the status showed
  std::vector<int> shown;  // the bar's position as it was set (it follows just after)
  bool headingPainted = false;
  const HWND status = w.Find("Status");
  TextWatch watch(status, [&] {
    const std::string text = win32::WindowText(status);
    if (!text.ends_with("% completed")) return;
    EXPECT_TRUE(IsWindowVisible(bar));
    said.push_back(std::stoi(text));
    shown.push_back(static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)));
    if (shown.size() == 1) {
      // Something covered the heading a moment ago; the window paints it during the command.
      InvalidateRect(heading, nullptr, TRUE);
      Sleep(60);
    } else if (shown.size() == 2) {
      headingPainted = !GetUpdateRect(heading, nullptr, FALSE);
    }
  });
  w.script.AnswerSave(dir / "Картинки" / "xxx.gpf");
  w.Click("SaveGPFs");
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(said.back(), 100);
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], said[i - 1]) << i;
  EXPECT_TRUE(headingPainted) << "only the status labels were painted";
  EXPECT_FALSE(IsWindowVisible(bar));
}

// What one run keeps, the next reads back from the registry: the recent fullflashes in the File
// menu (the open dialog proposes the last), the dialogs' folders, the browser's zoom and place.
TEST(MainWindow, SettingsAreReadBackFromTheRegistryAfterARestart) {
  const std::wstring key = L"Software\\Kestrel\\Test " + std::to_wstring(GetCurrentProcessId());
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  TempDir dir;
  const auto flash = dir / "Прошивки" / "C75.bin";
  std::filesystem::create_directories(flash.parent_path());
  FullflashBuilder("C75").Write(flash);
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pictures);
  const auto recentState = [](const TestWindow& w) {
    const HMENU file = GetSubMenu(GetMenu(w.window.hwnd()), 0);
    return GetMenuState(file, 1, MF_BYPOSITION);
  };
  {
    TestWindow w(false, 0, std::make_unique<win32::RegistryStore>(key));
    EXPECT_TRUE(recentState(w) & MF_GRAYED);
    EXPECT_EQ(MenuText(GetSubMenu(GetMenu(w.window.hwnd()), 0), 1), "Пос&ледние файлы");
    w.script.AnswerOpen(flash);
    w.Click("mnuFileOpen");
    w.script.AnswerSave(pictures / "xxx.gpf");
    w.Click("SaveGPFs");
    w.Click("mnuFilePictures");
    win32::PictureBrowserWindow* browser = w.window.pictureBrowser();
    ASSERT_NE(browser, nullptr);
    browser->SetZoom(4);
    SetWindowPos(browser->hwnd(), nullptr, 40, 50, 700, 520, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(w.window.hwnd(), WM_CLOSE, 0, 0);
  }
  TestWindow w(false, 0, std::make_unique<win32::RegistryStore>(key));
  // Nothing is opened at start; the list offers the fullflash.
  EXPECT_TRUE(w.window.context().settings.ffName.empty());
  EXPECT_FALSE(recentState(w) & MF_GRAYED);
  ASSERT_EQ(GetMenuItemCount(w.window.recentMenu()), 1);
  EXPECT_EQ(MenuText(w.window.recentMenu(), 0), front::RecentCaption(0, flash));
  SendMessageW(w.window.hwnd(), WM_COMMAND, MAKEWPARAM(win32::MainWindow::kFirstRecentId, 0), 0);
  EXPECT_EQ(w.window.context().settings.ffName, flash);
  EXPECT_EQ(w.Text("Mobile"), "C75");
  // The dialogs start where they were left.
  w.script.AnswerOpen(std::nullopt);
  w.Click("mnuFileOpen");
  w.script.AnswerSave(std::nullopt);
  w.Click("SaveGPFs");
  const auto opens = w.script.EventsOf(Kind::kOpenDialog);
  const auto saves = w.script.EventsOf(Kind::kSaveDialog);
  ASSERT_EQ(opens.size(), 1u);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(opens[0].fileName, PathText(flash));
  EXPECT_EQ(saves[0].fileName, PathText(FolderOf(pictures / "xxx.gpf") / "xxx.gpf"));
  w.Click("mnuFilePictures");
  win32::PictureBrowserWindow* browser = w.window.pictureBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->zoom(), 4);
  RECT frame{};
  GetWindowRect(browser->hwnd(), &frame);
  EXPECT_EQ(Box(frame), Box(RECT{40, 50, 740, 570}));
  // Owned by the main window, it stays in front of it.
  EXPECT_EQ(GetWindow(browser->hwnd(), GW_OWNER), w.window.hwnd());
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

TEST(MainWindow, EachButtonAndMenuItemRunsItsCommand) {
  struct Case {
    const char* control;
    std::vector<std::pair<Kind, std::string>> start;  // the command's first events
  };
  const Case cases[] = {
      {"mnuFileOpen", {{Kind::kOpenDialog, "Выбирете файл fullflash:"}}},
      {"mnuFileWritePictures", {{Kind::kMessage, "Выберите файл fullflash!"}}},
      {"SaveGPFs", {{Kind::kMessage, "Выберите файл fullflash!"}}},
      {"PITextact", {{Kind::kMessage, "Выберите файл fullflash!"}}},
      {"Make", {{Kind::kFolder, "Выбирете папку слдержащую GPFки"}}},
      {"mnuConvertSPC3patch", {{Kind::kOpenDialog, "Выбирете патч для конвертирования:"}}},
      {"mnuConvertGPF2", {{Kind::kOpenDialog, "Выбирете файл GPF для конвертирования:"}}},
      {"mnuConvertBMP",
       {{Kind::kMessage,
         "Умеет конвертировать только 8bit, 16bit GPFки\r24bit - косяк с полупрозрачностью"},
        {Kind::kOpenDialog, "Выбирете файл GPF для конвертирования:"}}},
      {"mnuConvertPNG", {{Kind::kOpenDialog, "Выберите файл GPF для конвертирования:"}}},
      {"mnuConvertImage", {{Kind::kOpenDialog, "Выберите картинку PNG или BMP:"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    TestWindow w;
    // Every dialog is cancelled.
    for (const auto& [kind, text] : c.start) {
      if (kind == Kind::kOpenDialog) w.script.AnswerOpen(std::nullopt);
      if (kind == Kind::kFolder) w.script.AnswerFolder({});
    }
    w.Click(c.control);
    std::vector<std::pair<Kind, std::string>> seen;
    for (const auto& event : w.script.events()) seen.emplace_back(event.kind, event.text);
    EXPECT_EQ(seen, c.start);
    EXPECT_TRUE(w.script.AllAnswered());
  }
}

// After a fullflash is opened from the menu, each button runs its command to the end: the
// dialogs answered by the script, the model dialog the real one, the labels the real ones.
TEST(MainWindow, ButtonsRunTheirCommandsToTheEndOnAnOpenedFullflash) {
  TempDir dir;
  const FullflashBuilder ff("C75");
  const auto flash = dir / "фулл флеш.bin";
  ff.Write(flash);
  const auto pictures = dir / "Картинки";
  const auto blocks = dir / "Блоки";
  std::filesystem::create_directories(pictures);
  std::filesystem::create_directories(blocks);
  TestWindow w;

  w.script.AnswerOpen(flash);
  w.Click("mnuFileOpen");
  EXPECT_EQ(w.Text("Mobile"), "C75");
  EXPECT_EQ(w.window.status2Text(), PathText(flash));
  w.script.AnswerSave(pictures / "xxx.gpf");
  w.Click("SaveGPFs");
  // Status2 names the fullflash again once the command has ended.
  EXPECT_EQ(w.window.status2Text(), PathText(flash));
  w.script.AnswerSave(blocks / "xxx.bin");
  w.Click("PITextact");

  // The hidden dialog of the opened fullflash is shown with C75 selected; Ok keeps it.
  w.script.AnswerFolder(pictures);
  w.script.AnswerSave(blocks / "xxx.bin");
  bool shown = false;
  {
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND dialog) {
      shown = true;
      EXPECT_EQ(win32::WindowText(dialog), "Модель:");
      const HWND option1 = w.window.modelDialog().Find("Option1");
      EXPECT_EQ(SendMessageW(option1, BM_GETCHECK, 0, 0), BST_CHECKED);
      PressButton(w.window.modelDialog().Find("Ok"));
    });
    w.Click("Make");
  }
  EXPECT_TRUE(shown);

  EXPECT_TRUE(w.script.AllAnswered());
  EXPECT_EQ(
      w.script.Messages(),
      (std::vector<std::string>{"Типа всё гуд;)", "Видимо вы работали с чистым фулом..Всё гуд;)",
                                "Типа всё гуд;)"}));
  // The picture folder is asked for where the pictures were extracted, not where PIT and PB
  // went last.
  EXPECT_EQ(w.dialogs().browserStarts, std::vector{FolderOf(pictures / "xxx.gpf")});
  EXPECT_EQ(RegularFileSize(pictures / "555.gpf"), 2448u);
  EXPECT_EQ(RegularFileSize(blocks / "PB_C75.bin"), 928576u);
  EXPECT_EQ(ReadWholeFile(blocks / "00F80024.bin"), ff.PitBytes());
  EXPECT_EQ(ReadWholeFile(blocks / "00F82B6C.bin"), ff.PbBytes());
  EXPECT_EQ(w.Text("Status"), " 100% completed");
  EXPECT_EQ(w.window.status2Text(), PathText(flash));
  EXPECT_EQ(w.Text("Mobile"), "C75");
  EXPECT_FALSE(w.window.context().selection.loaded());

  // A second "Слепить GPFки": C75 stays checked and in force, so extraction still works.
  w.script.AnswerFolder(pictures);
  w.script.AnswerSave(blocks / "xxx.bin");
  w.script.AnswerQuestion(false);  // the outputs of the first build are there
  shown = false;
  {
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND) {
      shown = true;
      const HWND option1 = w.window.modelDialog().Find("Option1");
      EXPECT_EQ(SendMessageW(option1, BM_GETCHECK, 0, 0), BST_CHECKED);
      EXPECT_EQ(w.Text("Mobile"), "C75");
      PressButton(w.window.modelDialog().Find("Ok"));
    });
    w.Click("Make");
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(w.window.context().settings.mn, "C75");
  w.script.AnswerSave(pictures / "xxx.gpf");
  w.Click("SaveGPFs");
  EXPECT_TRUE(w.script.AllAnswered());
  EXPECT_EQ(w.script.Messages().back(), "Типа всё гуд;)");
}

// "Записать картинки в Fullflash..." from the File menu of the real window: the changed picture
// goes into the new fullflash, and the patch beside it gives the same file.
TEST(MainWindow, WritePicturesMenuItemWritesTheNewFullflashAndItsPatch) {
  const WriteBackFixture fixture;
  TestWindow w;
  w.script.AnswerOpen(fixture.flash);
  w.Click("mnuFileOpen");
  w.script.AnswerFolder(fixture.pictures);
  w.script.AnswerSave(fixture.output);
  w.Click("mnuFileWritePictures");
  EXPECT_TRUE(w.script.AllAnswered());
  ASSERT_EQ(w.script.Messages().size(), 1u);
  EXPECT_TRUE(w.script.Messages()[0].starts_with(
      "Типа всё гуд;)\rНовый fullflash: " + PathText(fixture.output) +
      "\rПатч: " + PathText(fixture.dir / "Прошивка_new.vkp") +
      "\rКартинок изменено на своих местах: 1\rПеренесено в свободную память: 0\r"))
      << w.script.Messages()[0];
  const auto saves = w.script.EventsOf(Kind::kSaveDialog);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].fileName, PathText(fixture.output));
  fixture.ExpectWritten();
}

// "SPC3патч в GPFки" from the Convert menu: with the model of the opened fullflash in force the
// pictures are named by their entries' places in its table, with no fullflash by the markers.
TEST(MainWindow, Spc3PatchNamesPicturesByTheModelInForce) {
  for (const bool model : {false, true}) {
    SCOPED_TRACE(model ? "C75 fullflash opened" : "no model");
    const NumberedPatchFixture fixture;
    TestWindow w;
    if (model) {
      w.script.AnswerOpen(fixture.flash);
      w.Click("mnuFileOpen");
    }
    w.script.AnswerOpen(fixture.patch);
    w.script.AnswerSave(fixture.saveAnswer);
    w.Click("mnuConvertSPC3patch");
    EXPECT_TRUE(w.script.AllAnswered());
    EXPECT_EQ(w.script.Messages(), fixture.Messages(model));
    fixture.ExpectFiles(model);
  }
}

// After each command the status lines and the title say what is true: this command's progress,
// "Отменено" or "Не выполнено", never an earlier command's; Status2 the open fullflash's path and
// Mobile its model, also after a file that is not opened.
TEST(MainWindow, StatusLinesAndTitleSayWhatIsTrueAfterEachCommand) {
  TempDir dir;
  const auto flash = dir / "Прошивка C75.bin";
  FullflashBuilder("C75").Write(flash);
  const auto shortFile = dir / "короткий.bin";
  FullflashBuilder("C75").FileSize(0x8FC72).Write(shortFile);
  const auto unknown = dir / "без метки.bin";
  FullflashBuilder("S65").Tag("ABCD").Write(unknown);
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pictures);
  TestWindow w;

  struct Step {
    const char* what;
    std::function<void()> run;
    const char* status;
    std::filesystem::path open;  // the fullflash Status2 and the title name
    const char* mobile;
    const char* message;  // the end of the step's last message ("" for none)
  };
  const std::string kept = "Открытым остаётся fullflash " + PathText(flash) + ".";
  const Step steps[] = {
      {"opened", [&] { w.script.AnswerOpen(flash), w.Click("mnuFileOpen"); }, "", flash, "C75", ""},
      {"extracted", [&] { w.script.AnswerSave(pictures / "xxx.gpf"), w.Click("SaveGPFs"); },
       " 100% completed", flash, "C75", "Типа всё гуд;)"},
      {"a dialog cancelled", [&] { w.script.AnswerOpen(std::nullopt), w.Click("mnuConvertGPF2"); },
       "Отменено", flash, "C75", ""},
      {"the overwrite warning answered Отмена",
       [&] {
         w.script.AnswerSave(pictures / "xxx.gpf");
         w.script.AnswerQuestion(false);
         w.Click("SaveGPFs");
       },
       "Отменено", flash, "C75", ""},
      {"a file too short", [&] { w.script.AnswerOpen(shortFile), w.Click("mnuFileOpen"); },
       "Не выполнено", flash, "C75", kept.c_str()},
      {"an unknown tag, the offer answered Отмена",
       [&] {
         w.script.AnswerOpen(unknown);
         w.script.AnswerQuestion(false);
         w.Click("mnuFileOpen");
       },
       "Отменено", flash, "C75", ""},
      {"an unknown tag, the offer taken",
       [&] {
         w.script.AnswerOpen(unknown);
         w.script.AnswerQuestion(true);
         bool shown = false;
         {
           ModalScript modal(w.window.hwnd());
           modal.Then([&](HWND) {
             shown = true;
             // The model whose table the file holds is checked.
             const HWND option6 = w.window.modelDialog().Find("Option6");
             EXPECT_EQ(SendMessageW(option6, BM_GETCHECK, 0, 0), BST_CHECKED);
             PressButton(w.window.modelDialog().Find("Ok"));
           });
           w.Click("mnuFileOpen");
         }
         EXPECT_TRUE(shown);
       },
       "", unknown, "S65", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::size_t before = w.script.Messages().size();
    step.run();
    EXPECT_TRUE(w.script.AllAnswered());
    EXPECT_EQ(w.Text("Status"), step.status);
    EXPECT_EQ(w.window.status2Text(), PathText(step.open));
    EXPECT_EQ(w.Text("Mobile"), step.mobile);
    EXPECT_EQ(win32::WindowText(w.window.hwnd()),
              PathText(step.open.filename()) + " - Kestrel 2.4 alpha");
    const auto messages = w.script.Messages();
    const std::string last = messages.size() > before ? messages.back() : "";
    EXPECT_TRUE(last.ends_with(step.message)) << last;
  }
}

// Exit and the close box both end the program, also with the model dialog loaded but hidden.
TEST(MainWindow, ExitAndTheCloseBoxEndTheProgramAndTheHiddenModelDialog) {
  for (const bool byMenu : {true, false}) {
    SCOPED_TRACE(byMenu ? "Выход" : "close box");
    TestWindow w;
    AppContext& ctx = w.window.context();
    ctx.selection.Select(*FindModelRow("C75"), ctx.settings, ctx.seam);
    ASSERT_NE(w.window.modelDialog().hwnd(), nullptr);
    const HWND dialog = w.window.modelDialog().hwnd();
    EXPECT_FALSE(IsWindowVisible(dialog));
    const HWND window = w.window.hwnd();

    if (byMenu) {
      w.Click("mnuFileExit");
    } else {
      SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    // The message loop ends: WM_QUIT comes.
    MSG msg{};
    bool quit = false;
    const DWORD until = GetTickCount() + 5000;
    while (!quit && GetTickCount() < until) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          quit = true;
          break;
        }
        DispatchMessageW(&msg);
      }
      if (!quit) Sleep(5);
    }
    EXPECT_TRUE(quit) << "the message loop did not end";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(w.window.modelDialog().hwnd(), nullptr);
    EXPECT_FALSE(ctx.selection.loaded());
    EXPECT_EQ(ctx.settings.mn, "C75");
    EXPECT_TRUE(w.script.Messages().empty());
  }
}

}  // namespace
}  // namespace kestrel::testing

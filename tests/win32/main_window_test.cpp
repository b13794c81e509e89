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

// The title, the start state and the rest of what every window shows are scenarios of every
// window; the border, the icon, the place on the screen and taking dropped files are Win32's.
TEST(MainWindow, BorderIconAndPlace) {
  TestWindow w;
  const HWND window = w.window.hwnd();
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);
  EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_EQ(ClassOf(w.Find("Progress")), "msctls_progress32");

  // Centred on the work area of its monitor.
  RECT frame{};
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  EXPECT_NEAR((frame.left + frame.right) / 2, (monitor.rcWork.left + monitor.rcWork.right) / 2, 1);
  EXPECT_NEAR((frame.top + frame.bottom) / 2, (monitor.rcWork.top + monitor.rcWork.bottom) / 2, 1);
}

}  // namespace
}  // namespace kestrel::testing

#include "win32/picture_browser_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "fullflash_builder.h"
#include "temp_dir.h"
#include "win32/layout.h"
#include "win32_test_support.h"

namespace kestrel::testing {
namespace {

// The browser's scenarios are those of every window; what is Win32's alone stays here.

// A move to a monitor of another DPI lays the browser out again in the font of that DPI.
TEST(BrowserWindowTest, ANewDpiLaysTheGridOutInItsFont) {
  TempDir dir;
  FullflashBuilder("C75").Write(dir / "фулл.bin");
  TestWindow w;
  w.script.AnswerOpen(dir / "фулл.bin");
  w.Click("mnuFileOpen");
  w.Click("mnuFilePictures");
  win32::PictureBrowserWindow* browser = w.window.pictureBrowser();
  ASSERT_NE(browser, nullptr);
  const auto& items = browser->layout().items();
  const int label = items[0].label.height;
  RECT frame{};
  GetWindowRect(browser->hwnd(), &frame);
  const UINT dpi = win32::DpiOf(browser->hwnd()) * 2;
  SendMessageW(browser->hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&frame));
  EXPECT_GT(browser->layout().items()[0].label.height, label * 3 / 2);
  EXPECT_EQ(browser->layout().items().size(), 1366u);
}

}  // namespace
}  // namespace kestrel::testing

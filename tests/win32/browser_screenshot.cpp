// Shows the picture browser for its screenshot: the drawn C75 fullflash opened in the main
// window, the browser at 2x with a picture selected. Prints "x y width height" of the browser
// window, then takes messages until it is ended (at most a minute). "marks": every picture
// exported as PNG, two PNGs swapped for others' and the folder replaced back, so those two are
// marked as changed.
#include <objbase.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "drawn_pictures.h"
#include "fullflash_builder.h"
#include "temp_dir.h"
#include "win32/picture_browser_window.h"
#include "win32_test_support.h"

int main(int argc, char** argv) {
  // "zoom4": at zoom 4 on a picture wider than the grid, scrolled across.
  const bool zoom4 = argc > 1 && std::string_view(argv[1]) == "zoom4";
  const bool marks = argc > 1 && std::string_view(argv[1]) == "marks";
  using namespace kestrel;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  testing::TempDir dir;
  testing::WriteDrawnFullflash(dir / "fullflash.bin");

  testing::TestWindow w;
  w.script.AnswerOpen(dir / "fullflash.bin");
  w.Click("mnuFileOpen");
  w.Click("mnuFilePictures");
  win32::PictureBrowserWindow* browser = w.window.pictureBrowser();
  SetWindowPos(browser->hwnd(), HWND_TOP, 40, 40, 900, 660, SWP_SHOWWINDOW);
  if (marks) {
    const auto png = dir / "png";
    std::filesystem::create_directories(png);
    w.script.AnswerFolder(png);
    SendMessageW(browser->Find("ExportAll"), BM_CLICK, 0, 0);
    for (const char* swap : {"003.png", "006.png"}) {
      std::filesystem::remove(png / swap);
      std::filesystem::copy_file(png / "001.png", png / swap);
    }
    // The replaced pictures go to a folder of their own, asked for after the PNGs'.
    w.script.AnswerFolder(png);
    std::filesystem::create_directories(dir / "gpf");
    w.script.AnswerFolder(dir / "gpf");
    SendMessageW(browser->Find("ReplaceAll"), BM_CLICK, 0, 0);
  }
  browser->SetZoom(zoom4 ? 4 : 2);
  browser->GoTo(4);
  if (zoom4) {
    for (std::size_t i = 0; i < browser->layout().items().size(); ++i) {
      if (browser->layout().items()[i].cell.width <= browser->GridWidth()) continue;
      browser->GoTo(i);
      browser->ScrollHorizontally(browser->layout().items()[i].cell.width / 4);
      break;
    }
  }
  SetForegroundWindow(browser->hwnd());
  SetFocus(browser->grid());
  UpdateWindow(browser->hwnd());
  RECT frame{};
  GetWindowRect(browser->hwnd(), &frame);
  std::printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
              frame.bottom - frame.top);
  std::fflush(stdout);
  SetTimer(nullptr, 0, 60000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

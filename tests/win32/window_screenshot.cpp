// Shows the window for a screenshot, in the state a user sees while a command runs:
//   window_screenshot window [DPI]   the main window with a C75 fullflash being extracted
//   window_screenshot model [DPI]    the model dialog over it, E71 selected and focused
//   window_screenshot long [DPI]     the main window during a long command, with its bar
//   window_screenshot measured [DPI] the model dialog after a C65 fullflash of the fixture
//                                    builder was opened: the measured model as an eighth option
// The status labels are set through the window's own seam; nothing is read or written. Prints
// "x y width height" of the window to photograph, then takes messages until it is ended (at
// most a minute).
#include <objbase.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app_context.h"
#include "flash/flash_commands.h"
#include "fullflash_builder.h"
#include "temp_dir.h"
#include "win32/main_window.h"
#include "win32/model_dialog.h"
#include "win32/window_util.h"

int main(int argc, char** argv) {
  const bool measured = argc > 1 && std::strcmp(argv[1], "measured") == 0;
  const bool model = measured || (argc > 1 && std::strcmp(argv[1], "model") == 0);
  const bool longCommand = argc > 1 && std::strcmp(argv[1], "long") == 0;
  const UINT dpi = argc > 2 ? static_cast<UINT>(std::atoi(argv[2])) : 0;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  kestrel::win32::MainWindow::Options options;
  options.dpi = dpi;
  kestrel::win32::MainWindow window(std::move(options));
  ShowWindow(window.hwnd(), SW_SHOW);
  SetForegroundWindow(window.hwnd());
  kestrel::UserSeam& seam = window.seam();
  if (longCommand) {
    // A command that has run past the time the bar waits for.
    window.progress().SetBarAfter(std::chrono::milliseconds(0));
    window.progress().Begin();
  }
  seam.SetMobile("C75");
  seam.SetStatus(" 49% completed");
  seam.SetStatus2("Picture:  682  File: 2AA.gpf");

  HWND shown = window.hwnd();
  kestrel::testing::TempDir dir;
  if (model) {
    kestrel::AppContext& ctx = window.context();
    if (measured) {
      const auto fullflash = dir / "C65.bin";
      kestrel::testing::FullflashBuilder("C65").Write(fullflash);
      kestrel::OpenFullflashFile(ctx, fullflash);
    }
    ctx.selection.Load(ctx.settings, ctx.seam);
    shown = window.modelDialog().hwnd();
    kestrel::win32::CenterWindow(shown, window.hwnd());
    ShowWindow(shown, SW_SHOW);
    SetForegroundWindow(shown);
    // The focus as the dialog gives it when it opens: on the checked model, shown as by keys.
    const char* checked = measured ? "Option8" : "Option4";
    SendMessageW(shown, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(window.modelDialog().Find(checked)),
                 TRUE);
    SendMessageW(shown, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL),
                 0);
  }
  UpdateWindow(shown);
  RECT frame{};
  GetWindowRect(shown, &frame);
  std::printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
              frame.bottom - frame.top);
  std::fflush(stdout);

  SetTimer(window.hwnd(), 1, 60000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
  return window.RunMessageLoop();
}

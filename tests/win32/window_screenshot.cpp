// Shows the window for a screenshot, in the state a user sees while a command runs:
//   window_screenshot window [DPI]   the main window with a C75 fullflash being extracted
//   window_screenshot model [DPI]    the model dialog over it, E71 selected and focused
//   window_screenshot long [DPI]     the main window during a long command, with its bar
//   window_screenshot measured [DPI] the model dialog after a C65 fullflash of the fixture
//                                    builder was opened: the measured model as an eighth option
//   window_screenshot busy [DPI]     the main window during work that reads its files and
//                                    gives no percentage: its bar moves
//   window_screenshot refused [DPI]  the main window after a C75 fullflash was opened and then
//                                    a file too short for one: the title names the one still
//                                    open (the open dialog answered, no message box shown)
// The status labels are set through the window's own seam; nothing is read or written. Prints
// "x y width height" of the window to photograph, then takes messages until it is ended (at
// most a minute).
#include <objbase.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/app_context.h"
#include "core/file_io.h"
#include "flash/flash_commands.h"
#include "fullflash_builder.h"
#include "temp_dir.h"
#include "win32/main_window.h"
#include "win32/model_dialog.h"
#include "win32/window_util.h"

namespace {

// The open dialog answered from a list, every message left out: a state that commands reach,
// shown without their dialogs.
class QuietDialogs : public kestrel::win32::UserDialogs {
 public:
  std::deque<std::filesystem::path> opens;
  std::optional<std::filesystem::path> OSdialog(kestrel::DialogType, std::string_view,
                                                std::string_view, std::string_view) override {
    if (opens.empty()) return std::nullopt;
    std::filesystem::path next = opens.front();
    opens.pop_front();
    return next;
  }
  std::filesystem::path fBrowseForFolder(std::string_view, const std::filesystem::path&) override {
    return {};
  }
  void ShowMessage(std::string_view, std::string_view) override {}
  bool AskOkCancel(std::string_view, std::string_view) override { return false; }
  std::optional<std::size_t> ChooseOption(std::string_view, const std::vector<std::string_view>&,
                                          std::size_t) override {
    return std::nullopt;
  }
};

std::filesystem::path busyReads;

}  // namespace

int main(int argc, char** argv) {
  const bool busy = argc > 1 && std::strcmp(argv[1], "busy") == 0;
  const bool refused = argc > 1 && std::strcmp(argv[1], "refused") == 0;
  const bool measured = argc > 1 && std::strcmp(argv[1], "measured") == 0;
  const bool model = measured || (argc > 1 && std::strcmp(argv[1], "model") == 0);
  const bool longCommand = argc > 1 && std::strcmp(argv[1], "long") == 0;
  const UINT dpi = argc > 2 ? static_cast<UINT>(std::atoi(argv[2])) : 0;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  kestrel::win32::MainWindow::Options options;
  options.dpi = dpi;
  kestrel::testing::TempDir files;
  if (refused) {
    auto dialogs = std::make_unique<QuietDialogs>();
    const auto fullflash = files / "C75 full.bin";
    kestrel::testing::FullflashBuilder("C75").Write(fullflash);
    const auto shortFile = files / "short.bin";
    kestrel::testing::FullflashBuilder("C75").FileSize(0x8FC72).Write(shortFile);
    dialogs->opens = {fullflash, shortFile};
    options.dialogs = std::move(dialogs);
  }
  kestrel::win32::MainWindow window(std::move(options));
  ShowWindow(window.hwnd(), SW_SHOW);
  SetForegroundWindow(window.hwnd());
  kestrel::UserSeam& seam = window.seam();
  if (refused || busy) {
    if (refused) {
      const WPARAM open = static_cast<WPARAM>(window.MenuId("mnuFileOpen"));
      PostMessageW(window.hwnd(), WM_COMMAND, open, 0);
      PostMessageW(window.hwnd(), WM_COMMAND, open, 0);
    } else {
      // Past the time the bar waits for; the work's reads, every 50 ms, move it.
      busyReads = files / "C75 full.bin";
      kestrel::testing::FullflashBuilder("C75").FileSize(0x90000).Write(busyReads);
      window.progress().SetBarAfter(std::chrono::milliseconds(0));
      window.progress().Begin();
      SetTimer(window.hwnd(), 2, 50,
               [](HWND, UINT, UINT_PTR, DWORD) { kestrel::ReadWholeFile(busyReads); });
    }
    UpdateWindow(window.hwnd());
    RECT frame{};
    GetWindowRect(window.hwnd(), &frame);
    std::printf("%ld %ld %ld %ld\n", frame.left, frame.top, frame.right - frame.left,
                frame.bottom - frame.top);
    std::fflush(stdout);
    SetTimer(window.hwnd(), 1, 60000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); });
    return window.RunMessageLoop();
  }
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

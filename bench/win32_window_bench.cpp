// kestrel-win32-bench: how long each command of the Win32 window takes on a 32 MiB fullflash of
// each model, clicked in the real window (labels painted, the model dialog real and closed by
// a timer), the file dialogs answered from a queue. Under wine it tells whether any command
// comes near the 5 seconds after which Windows marks a window that takes no messages as not
// responding.
//   kestrel-win32-bench [RUNS]
#include <objbase.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/model_profile.h"
#include "fullflash_builder.h"
#include "plain_io.h"
#include "temp_dir.h"
#include "win32/main_window.h"
#include "win32/model_dialog.h"
#include "win32/user_dialogs.h"

namespace kestrel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The window's dialogs answered from a queue; every question answered OK.
class QueuedDialogs : public win32::UserDialogs {
 public:
  void Answer(fs::path path) { paths_.push_back(std::move(path)); }
  std::vector<std::string>& messages() { return messages_; }

  std::optional<fs::path> OSdialog(DialogType, std::string_view, std::string_view,
                                   std::string_view) override {
    return Next();
  }
  fs::path fBrowseForFolder(std::string_view, const fs::path&) override {
    return Next().value_or(fs::path());
  }
  void ShowMessage(std::string_view text, std::string_view) override {
    messages_.emplace_back(text);
  }
  bool AskOkCancel(std::string_view text, std::string_view) override {
    messages_.emplace_back(text);
    return true;
  }
  std::optional<std::size_t> ChooseOption(std::string_view, const std::vector<std::string_view>&,
                                          std::size_t initial) override {
    return initial;
  }

 private:
  std::optional<fs::path> Next() {
    if (paths_.empty()) return std::nullopt;
    fs::path path = std::move(paths_.front());
    paths_.pop_front();
    return path;
  }
  std::deque<fs::path> paths_;
  std::vector<std::string> messages_;
};

win32::MainWindow* benchWindow = nullptr;

// Closes the model dialog once it is shown modal (from inside its message loop).
void CALLBACK CloseModelDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (!benchWindow) return;
  const HWND dialog = benchWindow->modelDialog().hwnd();
  if (dialog && IsWindowVisible(dialog)) SendMessageW(dialog, WM_CLOSE, 0, 0);
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

double TimeClick(win32::MainWindow& window, std::string_view control) {
  Pump();
  const auto start = Clock::now();
  if (const HWND button = window.Find(control)) {
    SendMessageW(button, BM_CLICK, 0, 0);
  } else {
    SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(window.MenuId(control), 0), 0);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int Main(int runs) {
  testing::TempDir dir;
  auto owner = std::make_unique<QueuedDialogs>();
  QueuedDialogs& dialogs = *owner;
  win32::MainWindow::Options options;
  options.dialogs = std::move(owner);
  win32::MainWindow window(std::move(options));
  benchWindow = &window;
  ShowWindow(window.hwnd(), SW_SHOW);
  UpdateWindow(window.hwnd());
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, &CloseModelDialog);

  std::printf("%-6s %12s %12s %12s %12s  (median of %d, ms)\n", "model", "open", "extract",
              "save PIT/PB", "build", runs);
  double longest = 0;
  for (const ModelProfile& model : ModelTable()) {
    const fs::path flash = dir / (std::string(model.name) + ".bin");
    testing::FullflashBuilder(model.name).Write(flash);
    std::vector<double> open, extract, save, build;
    for (int run = 0; run < runs; ++run) {
      const fs::path pictures = dir / "Картинки";
      const fs::path blocks = dir / "Блоки";
      FreshFolder(pictures);
      FreshFolder(blocks);
      dialogs.Answer(flash);
      open.push_back(TimeClick(window, "mnuFileOpen"));
      dialogs.Answer(pictures / "xxx.gpf");
      extract.push_back(TimeClick(window, "SaveGPFs"));
      dialogs.Answer(blocks / "xxx.bin");
      save.push_back(TimeClick(window, "PITextact"));
      dialogs.Answer(pictures);
      dialogs.Answer(blocks / "xxx.bin");
      build.push_back(TimeClick(window, "Make"));
    }
    const double row[] = {Median(open), Median(extract), Median(save), Median(build)};
    std::printf("%-6.*s %12.1f %12.1f %12.1f %12.1f\n", static_cast<int>(model.name.size()),
                model.name.data(), row[0], row[1], row[2], row[3]);
    std::fflush(stdout);
    for (const double ms : row) longest = ms > longest ? ms : longest;
  }
  std::printf("longest command: %.1f ms\n", longest);
  KillTimer(nullptr, timer);
  benchWindow = nullptr;
  return 0;
}

}  // namespace kestrel::bench

int main(int argc, char** argv) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  return kestrel::bench::Main(runs > 0 ? runs : 3);
}

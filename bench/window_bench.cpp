// The window's extraction against the same command through kestrel-cli's seam, both in this
// process: what the window adds is the painting of its status labels.

#include "window_bench.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_seam.h"
#include "core/app_context.h"
#include "flash/flash_commands.h"
#include "plain_io.h"
#include "qt/main_window.h"
#include "qt/user_dialogs.h"

namespace kestrel::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The window's run counts as good only when its last message equals this text byte for byte.
constexpr std::string_view kDone = "Типа всё гуд;)";

// The window's dialogs answered from a queue; messages kept for the check after a run.
class QueuedDialogs : public qt::UserDialogs {
 public:
  // Answers leave in the order they came in, whichever file or folder dialog asks, so queue each
  // one before starting the command that will ask for it.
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
  // Agreeing at once keeps a run from waiting for a user. The question is kept too, so it would be
  // the last message if nothing followed it.
  bool AskOkCancel(std::string_view text, std::string_view) override {
    messages_.emplace_back(text);
    return true;
  }
  std::optional<std::size_t> ChooseOption(std::string_view, const std::vector<std::string_view>&,
                                          std::size_t) override {
    return std::nullopt;
  }

 private:
  // Each answer serves one dialog; with the queue empty the caller gets nullopt instead of
  // blocking.
  std::optional<fs::path> Next() {
    if (paths_.empty()) return std::nullopt;
    fs::path path = std::move(paths_.front());
    paths_.pop_front();
    return path;
  }
  std::deque<fs::path> paths_;
  std::vector<std::string> messages_;
};

// Lets the window server catch up, so no earlier drawing falls into a timed run.
void Settle() {
  // The loop lasts the full 100 ms even when no events are waiting; the 10 only caps a single
  // processEvents call, in milliseconds.
  const auto until = Clock::now() + std::chrono::milliseconds(100);
  while (Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

std::optional<WindowResult> MeasureWindow(int argc, char** argv, const fs::path& fullflash,
                                          const fs::path& work, int runs, bool flush) {
  qt::PreparePlatform();  // as the program's own main() does
  QApplication app(argc, argv);
  auto dialogsOwner = std::make_unique<QueuedDialogs>();
  // Moving the unique_ptr leaves the object where it is, so this reference still reaches the
  // dialogs once the window has taken them over.
  QueuedDialogs& dialogs = *dialogsOwner;
  qt::MainWindow window(std::move(dialogsOwner));
  window.show();
  Settle();

  dialogs.Answer(fullflash);
  // An outcome other than kDone is tolerated as long as the settings have a model name; only both
  // signs together end the benchmark.
  if (OpenFullflash(window.context()) != Outcome::kDone && window.context().settings.mn.empty()) {
    std::fprintf(stderr, "kestrel-bench: the window could not open %s\n",
                 fullflash.string().c_str());
    return std::nullopt;
  }
  // The lookup goes by Qt object name, so renaming the button there still compiles but ends the
  // benchmark here.
  auto* button = window.findChild<QPushButton*>("SaveGPFs");
  if (!button) {
    std::fprintf(stderr, "kestrel-bench: the window has no SaveGPFs button\n");
    return std::nullopt;
  }

  const fs::path windowOut = work / "окно";
  const fs::path cliOut = work / "командная строка";
  // The CLI's text is thrown away so that terminal speed stays out of its times; if this open
  // fails, the seam gets stdout and stderr instead.
  std::FILE* devNull = std::fopen("/dev/null", "w");
  // Both lambdas share this flag and can only clear it, so one bad run discards the whole result.
  bool ok = true;

  auto runWindow = [&] {
    FreshFolder(windowOut);
    // Without this, the success message of an earlier run could pass for this one's.
    dialogs.messages().clear();
    dialogs.Answer(windowOut / "xxx.gpf2");
    Settle();
    if (flush) FlushFileSystem();
    const auto start = Clock::now();
    button->click();  // the command runs inside the click, as it does for the user
    const auto stop = Clock::now();
    ok = ok && !dialogs.messages().empty() && dialogs.messages().back() == kDone;
    return std::chrono::duration<double, std::milli>(stop - start).count();
  };
  auto runCli = [&] {
    FreshFolder(cliOut);
    // Each run gets its own seam and context, and opens the fullflash before the clock starts: the
    // window opened its copy once, outside its timing too.
    cli::CliSeam seam({devNull ? devNull : stdout, devNull ? devNull : stderr, false, false},
                      false);
    AppContext ctx(seam);
    seam.AnswerOpen(fullflash);
    OpenFullflash(ctx);
    seam.AnswerSaveInFolder(cliOut);
    if (flush) FlushFileSystem();
    const auto start = Clock::now();
    const Outcome outcome = ExtractPictures(ctx);
    const auto stop = Clock::now();
    ok = ok && outcome == Outcome::kDone;
    return std::chrono::duration<double, std::milli>(stop - start).count();
  };

  // One unrecorded run of each side takes the first-time costs; a failure here still clears ok.
  runWindow();
  runCli();
  std::vector<double> windowTimes;
  std::vector<double> cliTimes;
  for (int sample = 0; sample < runs; ++sample) {
    // The order flips with each sample, so neither side always follows the other: three runs go
    // window, CLI, then CLI, window, then window, CLI.
    if (sample % 2 == 0) {
      windowTimes.push_back(runWindow());
      cliTimes.push_back(runCli());
    } else {
      cliTimes.push_back(runCli());
      windowTimes.push_back(runWindow());
    }
  }
  if (devNull) std::fclose(devNull);
  if (!ok) {
    std::fprintf(stderr, "kestrel-bench: a window or CLI extraction did not end as expected\n");
    return std::nullopt;
  }
  return WindowResult{Median(windowTimes), Median(cliTimes),
                      QApplication::platformName().toStdString()};
}

}  // namespace kestrel::bench

/*
 * Drives CommandProgress through scripted stretches of work and checks which paint and bar calls
 * reach its window, and in what order. Calls plays a list of Steps against a clock it sets by
 * hand, so no test waits for real time, and Recorded writes down what the progress asks of the
 * view. The reading of a percentage out of a status text is checked on its own.
 */
#include "front/command_progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/work_beat.h"
#include "temp_dir.h"

namespace kestrel::front {
namespace {

using std::chrono::milliseconds;

TEST(ProgressPercentTest, ReadsTheCommandsAndTheBrowsersCounts) {
  // Two forms give a percentage: a number directly before the percent sign, and a count out of a
  // total, so 5 of 10 is 50. A total of 0 gives none rather than a division by zero, and a picture
  // number without a total gives none either.
  const struct {
    const char* status;
    std::optional<int> percent;
  } cases[] = {
      {" 42% completed", 42},
      {" 100% completed", 100},
      {"Чтение картинок: 5 из 10", 50},
      {"Сохранение PNG: 1701 из 1701", 100},
      {"Picture:  7  File: 007.gpf", std::nullopt},
      {"% completed", std::nullopt},
      {"Замена картинок: 3 из 0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgressPercent(c.status), c.percent) << c.status;
}

// The window's side, recorded; the clock is the test's.
struct Recorded : CommandProgress::View {
  void PaintPending() override { calls.push_back("paint"); }
  void ShowBar(std::optional<int> percent) override {
    calls.push_back(percent ? "bar " + std::to_string(*percent) : "bar busy");
  }
  void HideBar() override { calls.push_back("hide"); }
  void StepBusyBar() override { calls.push_back("step"); }
  std::vector<std::string> calls;
};

struct Step {
  int at;              // milliseconds since the work began
  const char* status;  // a status text, "" for another output, nullptr for a dialog closed
  bool read = false;   // instead: the work reads a file (and sets no status)
};

// The file is written before Begin, so only the scripted steps happen while the work runs.
std::vector<std::string> Calls(const std::vector<Step>& steps) {
  const testing::TempDir dir;
  const auto file = dir / "fullflash.bin";
  const std::uint8_t bytes[16] = {};
  WriteNewFile(file, bytes, sizeof bytes);
  Recorded view;
  CommandProgress::Clock::time_point now{};
  // The clock captures now by reference: moving now before a step is all it takes to let time
  // pass. Begin sees time zero, so each step's at counts from there.
  CommandProgress progress(view, [&now] { return now; });
  progress.Begin();
  for (const Step& step : steps) {
    now = CommandProgress::Clock::time_point{} + milliseconds(step.at);
    // Tested first, because a reading step also has a null status and would otherwise count as a
    // closed dialog.
    if (step.read) {
      ReadWholeFile(file);
    } else if (!step.status) {
      progress.DialogClosed();
    } else if (*step.status) {
      progress.Status(step.status);
    } else {
      progress.Shown();
    }
  }
  progress.End();
  return view.calls;
}

TEST(CommandProgressTest, PaintsWhileWorkRunsAndShowsTheBarPastASecond) {
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> calls;
  } cases[] = {
      {"short work: painted now and then, no bar",
       {{10, " 10% completed"},
        {40, ""},
        {60, " 50% completed"},
        {90, ""},
        {130, " 100% completed"}},
       {"paint", "paint"}},
      {"long work: the bar at its percentage, following it, gone at the end",
       {{500, " 40% completed"},
        {1100, " 60% completed"},
        {1120, " 60% completed"},
        {1300, " 80% completed"}},
       {"paint", "bar 60", "paint", "bar 80", "paint", "hide"}},
      {"no percentage yet: the bar moves without one, a step at each painting",
       {{1000, ""}, {1030, ""}, {1060, ""}, {1200, "Сохранение PNG: 3 из 4"}},
       {"bar busy", "step", "paint", "step", "paint", "bar 75", "paint", "hide"}},
      {"work that sets no status but reads its files: painted, the bar past a second, moving",
       {{20, nullptr, true}, {70, nullptr, true}, {1000, nullptr, true}, {1060, nullptr, true}},
       {"paint", "bar busy", "step", "paint", "step", "paint", "hide"}},
      {"a dialog's time does not count, what it covered is painted at once",
       {{600, nullptr}, {1500, " 10% completed"}, {1700, nullptr}, {2800, ""}},
       {"paint", "paint", "paint", "bar 10", "paint", "hide"}},
  };
  // In the dialog case the wait for the bar starts again at each closing: 1500 is 900 ms after the
  // one at 600, so no bar, while 2800 is 1100 ms after the one at 1700. The bar then shows 10, the
  // percentage of the last status, though that step brought none. A hide is expected only where a
  // bar was shown.
  for (const auto& c : cases) EXPECT_EQ(Calls(c.steps), c.calls) << c.name;
}

TEST(CommandProgressTest, OutsideWorkNothingHappens) {
  Recorded view;
  CommandProgress progress(view);
  progress.Status(" 50% completed");
  progress.DialogClosed();
  progress.Shown();
  // Once the work has ended, its reads no longer tick the progress.
  progress.Begin();
  progress.End();
  view.calls.clear();
  // A beat sent by hand takes the place of the file reads that Calls makes.
  WorkBeat();
  EXPECT_TRUE(view.calls.empty());
  EXPECT_FALSE(progress.running());
}

}  // namespace
}  // namespace kestrel::front

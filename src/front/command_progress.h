#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "core/work_beat.h"

namespace kestrel::front {

// How far a status text says the work has come, in percent: " 42% completed", or "... 5 из 10"
// as the picture browser counts; nullopt for any other text.
std::optional<int> ProgressPercent(std::string_view status);

// What a window shows while a command or a browser action runs. Input waits until the work
// has ended, but the windows keep painting: what a closed dialog covered is painted at once,
// and whatever else needs it every kPaintEvery. Work that runs past kBarAfter (not counting the
// time a dialog of it stood open) shows a progress bar under the status lines, which follows
// the status texts and goes when the work ends. The work's file reads and writes count as it
// going on (WorkBeat), so a command that sets no status for a while is painted and shows the
// bar all the same; a bar without a percentage moves a step at each painting.
class CommandProgress {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kBarAfter = std::chrono::seconds(1);
  static constexpr Clock::duration kPaintEvery = std::chrono::milliseconds(50);

  // The window's side.
  class View {
   public:
    virtual ~View() = default;
    // Paints what waits to be painted, taking no other message or event.
    virtual void PaintPending() = 0;
    // Shows the bar at a percentage, or moving without one (nullopt).
    virtual void ShowBar(std::optional<int> percent) = 0;
    virtual void HideBar() = 0;
    // Moves the bar shown without a percentage on by one step (painted with the rest).
    virtual void StepBusyBar() = 0;
  };

  explicit CommandProgress(View& view, std::function<Clock::time_point()> now = &Clock::now)
      : view_(view), now_(std::move(now)) {}

  // How long work runs before the bar shows (kBarAfter unless set).
  void SetBarAfter(Clock::duration after) { barAfter_ = after; }

  // Begin also makes the calling thread's work beat tick this progress, until End.
  void Begin();
  void End();
  // Begin, the work, End: End also when the work throws.
  void Run(const std::function<void()>& work);
  bool running() const { return running_; }
  bool barShown() const { return barShown_; }

  // A status text was set (and is on the screen): the bar follows a percentage in it.
  void Status(std::string_view text);
  // Anything else was shown.
  void Shown() { Tick(false); }
  // A dialog of the work has closed.
  void DialogClosed();

 private:
  void Tick(bool paintNow);

  View& view_;
  std::function<Clock::time_point()> now_;
  Clock::duration barAfter_ = kBarAfter;
  bool running_ = false;
  bool barShown_ = false;
  std::optional<int> percent_;
  Clock::time_point since_{};
  Clock::time_point painted_{};
  std::optional<ScopedWorkBeat> beat_;
};

}  // namespace kestrel::front

/*
 * Reads percentages from status texts and decides when running work shows its bar and lets the
 * window paint. Begin starts the clocks and the work beat; beats, status texts and closed dialogs
 * all lead to Tick, where the bar first appears and painting is held to an interval. Between End
 * and the next Begin these calls do nothing.
 */
#include "front/command_progress.h"

#include <charconv>

namespace kestrel::front {

namespace {

constexpr std::string_view kCompleted = "% completed";
constexpr std::string_view kOf = " из ";

// The decimal number that ends `text` (blanks after it aside), or nullopt.
std::optional<long long> NumberAtEnd(std::string_view text) {
  while (text.ends_with(' ')) text.remove_suffix(1);
  std::size_t start = text.size();
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || start == text.size()) {
    return std::nullopt;
  }
  return value;
}

// The whole text has to be the number; anything after the digits gives nullopt.
std::optional<long long> NumberAtStart(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Clamped(long long percent) {
  return percent < 0 ? 0 : percent > 100 ? 100 : static_cast<int>(percent);
}

}  // namespace

std::optional<int> ProgressPercent(std::string_view status) {
  if (status.ends_with(kCompleted)) {
    const auto percent = NumberAtEnd(status.substr(0, status.size() - kCompleted.size()));
    if (percent) return Clamped(*percent);
    return std::nullopt;
  }
  // The last separator counts, so an earlier one in the text does no harm.
  const std::size_t of = status.rfind(kOf);
  if (of == std::string_view::npos) return std::nullopt;
  const auto done = NumberAtEnd(status.substr(0, of));
  const auto total = NumberAtStart(status.substr(of + kOf.size()));
  if (!done || !total || *total <= 0) return std::nullopt;
  // "5 из 10" gives 500 / 10 = 50. A total of zero or less was turned away above, before the
  // division.
  return Clamped(*done * 100 / *total);
}

void CommandProgress::Begin() {
  running_ = true;
  barShown_ = false;
  percent_.reset();
  since_ = painted_ = now_();
  // Started last, so that the first tick already finds the new times.
  beat_.emplace([this] { Tick(false); });
}

void CommandProgress::Run(const std::function<void()>& work) {
  Begin();
  try {
    work();
  } catch (...) {
    End();
    throw;
  }
  End();
}

void CommandProgress::End() {
  // The beat stops first, so no tick comes while the state is being cleared.
  beat_.reset();
  if (barShown_) view_.HideBar();
  running_ = false;
  barShown_ = false;
  percent_.reset();
}

void CommandProgress::Status(std::string_view text) {
  if (!running_) return;
  const std::optional<int> percent = ProgressPercent(text);
  const bool changed = percent && percent != percent_;
  // A text without a percentage keeps the last known one, so the bar does not fall back to its
  // busy form.
  if (percent) percent_ = percent;
  if (barShown_ && changed) view_.ShowBar(percent_);
  Tick(false);
}

void CommandProgress::DialogClosed() {
  if (!running_) return;
  // The time the dialog stood open is the user's, not the work's.
  if (!barShown_) since_ = now_();
  Tick(true);
}

void CommandProgress::Tick(bool paintNow) {
  if (!running_) return;
  const Clock::time_point now = now_();
  if (!barShown_ && now - since_ >= barAfter_) {
    barShown_ = true;
    view_.ShowBar(percent_);
  }
  // The interval limits painting however often ticks come; a closed dialog passes paintNow and
  // skips the wait.
  if (paintNow || now - painted_ >= kPaintEvery) {
    painted_ = now;
    if (barShown_ && !percent_) view_.StepBusyBar();
    view_.PaintPending();
  }
}

}  // namespace kestrel::front

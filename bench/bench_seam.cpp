/*
 * Answers file and folder dialogs from one first-in, first-out queue of paths, so a run must queue
 * them in the order its command asks.
 */
#include "bench_seam.h"

#include "core/model_profile.h"
#include "front/model_dialog_lifecycle.h"

namespace kestrel::bench {

// The flag stays set until Reset, so a later answered dialog cannot hide one that found the queue
// empty.
std::optional<std::filesystem::path> BenchSeam::Next() {
  if (paths_.empty()) {
    unanswered_ = true;
    return std::nullopt;
  }
  std::filesystem::path path = std::move(paths_.front());
  paths_.pop_front();
  return path;
}

std::optional<std::filesystem::path> BenchSeam::OSdialog(DialogType, std::string_view,
                                                         std::string_view, std::string_view) {
  return Next();
}

std::filesystem::path BenchSeam::fBrowseForFolder(std::string_view) {
  // An empty path stands for a cancel here.
  return Next().value_or(std::filesystem::path());
}

void BenchSeam::ShowMessage(std::string_view text, std::string_view) {
  messages_.emplace_back(text);
}

bool BenchSeam::WarnOverwrite(std::string_view text) {
  messages_.emplace_back(text);
  return true;
}

void BenchSeam::SetStatus(std::string_view text) {
  status_.assign(text);
  ++statusUpdates_;
}

void BenchSeam::SetStatus2(std::string_view text) {
  status2_.assign(text);
  ++statusUpdates_;
}

void BenchSeam::SetMobile(std::string_view text) { mobile_.assign(text); }

void BenchSeam::ShowModelDialog(AppContext& ctx) {
  std::vector<std::size_t> picks;
  // A name missing from the model table leaves picks empty without setting unanswered_.
  if (const auto row = FindModelRow(model_)) picks.push_back(*row);
  front::AnswerModelDialog(ctx, picks);
}

// RunCommandChecked calls this after the answers are queued, so clearing paths_ here would leave
// the command's dialogs unanswered.
void BenchSeam::Reset() {
  messages_.clear();
  statusUpdates_ = 0;
  unanswered_ = false;
}

}  // namespace kestrel::bench

#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/user_seam.h"

namespace kestrel::bench {

// A user seam for timing runs: dialogs are answered from a queue, the status outputs keep only
// their last text (as a label would) and count how often they were set, messages are kept so a
// run can be checked after the clock has stopped. A dialog that finds no answer is cancelled.
class BenchSeam : public UserSeam {
 public:
  void AnswerPath(std::filesystem::path path) { paths_.push_back(std::move(path)); }
  void AnswerModel(std::string name) { model_ = std::move(name); }

  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                std::string_view filter,
                                                std::string_view fileName) override;
  std::filesystem::path fBrowseForFolder(std::string_view prompt) override;
  using UserSeam::ShowMessage;
  void ShowMessage(std::string_view text, std::string_view title) override;
  // Kept as a message; a timing run always goes on.
  bool WarnOverwrite(std::string_view text) override;
  void SetStatus(std::string_view text) override;
  void SetStatus2(std::string_view text) override;
  void SetMobile(std::string_view text) override;
  void ShowModelDialog(AppContext& ctx) override;

  // Forgets the messages and the counts of the last run; the answers are kept.
  void Reset();

  const std::vector<std::string>& messages() const { return messages_; }
  std::size_t statusUpdates() const { return statusUpdates_; }
  bool unanswered() const { return unanswered_; }

 private:
  std::optional<std::filesystem::path> Next();

  std::deque<std::filesystem::path> paths_;
  std::string model_;
  std::vector<std::string> messages_;
  std::string status_;
  std::string status2_;
  std::string mobile_;
  std::size_t statusUpdates_ = 0;
  bool unanswered_ = false;
};

}  // namespace kestrel::bench

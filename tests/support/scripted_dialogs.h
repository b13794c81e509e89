#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "front/user_dialogs.h"
#include "scripted_seam.h"

namespace kestrel::testing {

// A window's dialogs and messages answered and recorded by a ScriptedSeam, while the labels and
// the model dialog stay real; the same double for every toolkit's window.
class ScriptedDialogs : public front::UserDialogs {
 public:
  explicit ScriptedDialogs(ScriptedSeam& script) : script_(script) {}
  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                std::string_view filter,
                                                std::string_view fileName) override {
    return script_.OSdialog(type, title, filter, fileName);
  }
  std::filesystem::path fBrowseForFolder(std::string_view prompt,
                                         const std::filesystem::path& start) override {
    browserStarts.push_back(start);
    return script_.fBrowseForFolder(prompt);
  }
  void ShowMessage(std::string_view text, std::string_view title) override {
    script_.ShowMessage(text, title);
  }
  bool AskOkCancel(std::string_view text, std::string_view) override {
    return script_.WarnOverwrite(text);
  }
  std::optional<std::size_t> ChooseOption(std::string_view title,
                                          const std::vector<std::string_view>& options,
                                          std::size_t initial) override {
    return script_.ChooseOption(title, options, initial);
  }

  // The folder each folder browser started at, in order.
  std::vector<std::filesystem::path> browserStarts;

 private:
  ScriptedSeam& script_;
};

}  // namespace kestrel::testing

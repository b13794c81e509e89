#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/user_seam.h"

namespace kestrel::testing {

// A user seam for tests: dialogs are answered from a queue, every call is recorded in order.
// A dialog that the script did not expect (queue empty, or of another kind) fails the test and
// is answered as cancelled.
class ScriptedSeam : public UserSeam {
 public:
  enum class Kind {
    kOpenDialog,
    kSaveDialog,
    kFolder,
    kModelDialog,
    kOption,
    kMessage,
    kQuestion,  // the overwrite warning with OK and "Отмена"
    kStatus,
    kStatus2,
    kMobile
  };

  struct Event {
    Kind kind;
    std::string text;         // message text, status text, dialog title, folder prompt
    std::string title;        // message title
    std::string filter;       // file dialogs
    std::string fileName;     // file dialogs: the default name passed in
    std::size_t initial = 0;  // option dialog: the option checked when it opens
  };

  // Answers for the next dialogs, in order. nullopt / empty path = the user cancels.
  void AnswerOpen(std::optional<std::filesystem::path> answer);
  void AnswerSave(std::optional<std::filesystem::path> answer);
  void AnswerFolder(std::filesystem::path answer);
  // The model dialog: these model names are picked in turn, then the dialog is closed.
  void AnswerModelDialog(std::vector<std::string> picks);

  // The option dialog: the option of this index is chosen; nullopt cancels.
  void AnswerOption(std::optional<std::size_t> index);
  // The overwrite warning with OK and "Отмена": true chooses OK. A warning whose answer is not
  // next in the queue is answered OK, the box's default button.
  void AnswerQuestion(bool ok);

  // True when every queued answer has been used.
  bool AllAnswered() const { return answers_.empty(); }

  const std::vector<Event>& events() const { return events_; }
  std::vector<Event> EventsOf(Kind kind) const;
  // Texts of the message boxes, in order, the overwrite warnings with "Отмена" included.
  std::vector<std::string> Messages() const;
  std::vector<std::string> Texts(Kind kind) const;
  std::string LastText(Kind kind) const;  // "" when there is none

  // Called for every event as it is recorded (e.g. to look at the settings at that moment).
  std::function<void(const Event&)> onEvent;

  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                std::string_view filter,
                                                std::string_view fileName) override;
  std::filesystem::path fBrowseForFolder(std::string_view prompt) override;
  using UserSeam::ShowMessage;
  void ShowMessage(std::string_view text, std::string_view title) override;
  bool WarnOverwrite(std::string_view text) override;
  bool AskOkCancel(std::string_view text) override { return WarnOverwrite(text); }
  void SetStatus(std::string_view text) override;
  void SetStatus2(std::string_view text) override;
  void SetMobile(std::string_view text) override;
  void ShowModelDialog(AppContext& ctx) override;
  std::optional<std::size_t> ChooseOption(std::string_view title,
                                          const std::vector<std::string_view>& options,
                                          std::size_t initial) override;

 private:
  struct Answer {
    Kind kind;
    std::optional<std::filesystem::path> path;
    std::vector<std::string> picks;
    std::optional<std::size_t> option;
    bool ok = true;
  };
  std::optional<Answer> Take(Kind kind, const std::string& what);
  void Record(Event event);

  std::deque<Answer> answers_;
  std::vector<Event> events_;
};

// Expected message texts: each "{folder}" becomes the folder that a save dialog answered with
// `chosen` gives a command (its text up to the last separator).
std::vector<std::string> WithFolder(std::vector<std::string> texts,
                                    const std::filesystem::path& chosen);

}  // namespace kestrel::testing

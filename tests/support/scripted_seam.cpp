/*
 * Plays the user for code that talks to a UserSeam. A test queues answers and then runs a command;
 * the calls it makes are recorded as events, and a dialog then takes its answer from the front of
 * one queue shared by all dialog kinds, so answers must be queued in the order the dialogs appear.
 * The recorded events stay available afterwards, to be filtered by kind or read as texts.
 */
#include "scripted_seam.h"

#include <gtest/gtest.h>

#include "core/file_io.h"
#include "core/model_profile.h"
#include "front/model_dialog_lifecycle.h"

namespace kestrel::testing {

namespace {

const char* KindName(ScriptedSeam::Kind kind) {
  switch (kind) {
    case ScriptedSeam::Kind::kOpenDialog:
      return "open dialog";
    case ScriptedSeam::Kind::kSaveDialog:
      return "save dialog";
    case ScriptedSeam::Kind::kFolder:
      return "folder browser";
    case ScriptedSeam::Kind::kModelDialog:
      return "model dialog";
    case ScriptedSeam::Kind::kOption:
      return "option dialog";
    case ScriptedSeam::Kind::kQuestion:
      return "overwrite question";
    // Messages and status texts take no answer, so they need no name of their own here.
    default:
      return "output";
  }
}

}  // namespace

void ScriptedSeam::AnswerOpen(std::optional<std::filesystem::path> answer) {
  answers_.push_back({Kind::kOpenDialog, std::move(answer), {}, std::nullopt, true});
}
void ScriptedSeam::AnswerSave(std::optional<std::filesystem::path> answer) {
  answers_.push_back({Kind::kSaveDialog, std::move(answer), {}, std::nullopt, true});
}
void ScriptedSeam::AnswerFolder(std::filesystem::path answer) {
  answers_.push_back({Kind::kFolder, std::move(answer), {}, std::nullopt, true});
}
void ScriptedSeam::AnswerModelDialog(std::vector<std::string> picks) {
  answers_.push_back({Kind::kModelDialog, std::nullopt, std::move(picks), std::nullopt, true});
}

void ScriptedSeam::AnswerOption(std::optional<std::size_t> index) {
  answers_.push_back({Kind::kOption, std::nullopt, {}, index, true});
}

void ScriptedSeam::AnswerQuestion(bool ok) {
  answers_.push_back({Kind::kQuestion, std::nullopt, {}, std::nullopt, ok});
}

// Hands out the front answer if it is of the asked kind. A mismatched answer stays queued, so
// AllAnswered() remains false and a later dialog of its kind can still use it.
std::optional<ScriptedSeam::Answer> ScriptedSeam::Take(Kind kind, const std::string& what) {
  if (answers_.empty() || answers_.front().kind != kind) {
    ADD_FAILURE() << "unexpected " << KindName(kind) << ": " << what;
    return std::nullopt;
  }
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void ScriptedSeam::Record(Event event) {
  events_.push_back(std::move(event));
  // The event is stored before the callback runs, so the callback finds it in events(). Its
  // reference points into the vector and may dangle once another event is recorded.
  if (onEvent) onEvent(events_.back());
}

std::optional<std::filesystem::path> ScriptedSeam::OSdialog(DialogType type, std::string_view title,
                                                            std::string_view filter,
                                                            std::string_view fileName) {
  const Kind kind = type == DialogType::kSave ? Kind::kSaveDialog : Kind::kOpenDialog;
  // Recorded before the answer is taken: an unexpected dialog still shows up in the events, and an
  // onEvent callback can queue the answer at this moment.
  Record({kind, std::string(title), "", std::string(filter), std::string(fileName)});
  auto answer = Take(kind, std::string(title));
  // A missing answer, a nullopt and an empty path all come out as the same cancelled result.
  if (!answer || !answer->path || answer->path->empty()) return std::nullopt;
  return answer->path;
}

std::filesystem::path ScriptedSeam::fBrowseForFolder(std::string_view prompt) {
  Record({Kind::kFolder, std::string(prompt), "", "", ""});
  auto answer = Take(Kind::kFolder, std::string(prompt));
  if (!answer || !answer->path) return {};
  return *answer->path;
}

void ScriptedSeam::ShowMessage(std::string_view text, std::string_view title) {
  Record({Kind::kMessage, std::string(text), std::string(title), "", ""});
}
bool ScriptedSeam::WarnOverwrite(std::string_view text) {
  Record({Kind::kQuestion, std::string(text), std::string(kAppTitle), "", ""});
  // Unscripted, the user takes the box's default button, OK.
  if (answers_.empty() || answers_.front().kind != Kind::kQuestion) return true;
  // The front was checked just above, so this Take cannot fail the test.
  const auto answer = Take(Kind::kQuestion, std::string(text));
  return answer && answer->ok;
}

void ScriptedSeam::SetStatus(std::string_view text) {
  Record({Kind::kStatus, std::string(text), "", "", ""});
}
void ScriptedSeam::SetStatus2(std::string_view text) {
  Record({Kind::kStatus2, std::string(text), "", "", ""});
}
void ScriptedSeam::SetMobile(std::string_view text) {
  Record({Kind::kMobile, std::string(text), "", "", ""});
}

// Turns the scripted names into model rows before handing them over. An unknown name fails the
// test but is skipped, so the remaining picks still go through; with no scripted answer the list
// is empty and AnswerModelDialog is still called.
void ScriptedSeam::ShowModelDialog(AppContext& ctx) {
  Record({Kind::kModelDialog, "", "", "", ""});
  auto answer = Take(Kind::kModelDialog, "model dialog");
  std::vector<std::size_t> picks;
  if (answer) {
    for (const std::string& name : answer->picks) {
      const auto row = FindModelRow(name);
      if (!row) {
        ADD_FAILURE() << "no model " << name;
        continue;
      }
      picks.push_back(*row);
    }
  }
  front::AnswerModelDialog(ctx, picks);
}

std::optional<std::size_t> ScriptedSeam::ChooseOption(std::string_view title,
                                                      const std::vector<std::string_view>& options,
                                                      std::size_t initial) {
  std::string texts;
  // Each text is followed by a bar, the last one too: options "A" and "B" are kept as "A|B|" in
  // the event's filter field.
  for (std::string_view option : options) texts += std::string(option) + "|";
  Record({Kind::kOption, std::string(title), "", texts, "", initial});
  auto answer = Take(Kind::kOption, std::string(title));
  if (!answer) return std::nullopt;
  return answer->option;
}

std::vector<ScriptedSeam::Event> ScriptedSeam::EventsOf(Kind kind) const {
  std::vector<Event> found;
  for (const Event& event : events_) {
    if (event.kind == kind) found.push_back(event);
  }
  return found;
}

std::vector<std::string> ScriptedSeam::Texts(Kind kind) const {
  std::vector<std::string> texts;
  for (const Event& event : events_) {
    if (event.kind == kind) texts.push_back(event.text);
  }
  return texts;
}

std::vector<std::string> ScriptedSeam::Messages() const {
  std::vector<std::string> texts;
  for (const Event& event : events_) {
    if (event.kind == Kind::kMessage || event.kind == Kind::kQuestion) texts.push_back(event.text);
  }
  return texts;
}

std::string ScriptedSeam::LastText(Kind kind) const {
  const auto texts = Texts(kind);
  return texts.empty() ? std::string() : texts.back();
}

std::vector<std::string> WithFolder(std::vector<std::string> texts,
                                    const std::filesystem::path& chosen) {
  constexpr std::string_view kPlaceholder = "{folder}";
  for (std::string& text : texts) {
    // A text without the placeholder passes through unchanged; the list is the function's own
    // copy, so the caller's is not touched.
    if (const auto at = text.find(kPlaceholder); at != std::string::npos) {
      text.replace(at, kPlaceholder.size(), PathText(FolderOf(chosen)));
    }
  }
  return texts;
}

}  // namespace kestrel::testing

/*
 * Answers a command's dialogs from values stored beforehand and prints its messages and progress.
 * The Answer methods fill slots that must be set before the command runs, and the dialog overrides
 * empty them through Take. A file, folder or option dialog that finds no answer says so on `err`
 * and returns as cancelled. Messages and progress share the state of an open terminal line, which
 * is ended before other text is written over it.
 */
#include "cli/cli_seam.h"

#include <utility>

#include "cli/console.h"
#include "core/file_io.h"
#include "front/dialog_text.h"
#include "front/model_dialog_lifecycle.h"

namespace kestrel::cli {

namespace {

// Takes a one-shot answer.
template <typename T>
std::optional<T> Take(std::optional<T>& slot) {
  // Moving out of an optional leaves it engaged, so the slot is emptied explicitly. Otherwise a
  // second dialog would get a moved-from answer.
  return std::exchange(slot, std::nullopt);
}

// Characters of a UTF-8 text (continuation bytes are not counted).
std::size_t Utf8Width(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++width;
  }
  return width;
}

void Write(std::FILE* stream, std::string_view text) { WriteText(stream, text); }

}  // namespace

CliSeam::CliSeam(Streams streams, bool progress) : streams_(streams), progress_(progress) {}

void CliSeam::AnswerOpen(std::filesystem::path file) { open_ = std::move(file); }
void CliSeam::AnswerSaveInFolder(std::filesystem::path folder, bool make) {
  saveFolder_ = std::move(folder);
  makeSaveFolder_ = make;
}
void CliSeam::AnswerSaveAs(std::filesystem::path file) { saveFile_ = std::move(file); }
void CliSeam::AnswerFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
void CliSeam::AnswerModelDialog(std::size_t row) { model_ = row; }

void CliSeam::Unanswered(std::string_view what, std::string_view title) {
  // The report goes to the stream that holds the progress line, so that line is ended first.
  EndProgressLine();
  Write(streams_.err, "kestrel-cli: ");
  Write(streams_.err, what);
  Write(streams_.err, " «");
  Write(streams_.err, title);
  Write(streams_.err, "» отменён: аргументы на него не отвечают\n");
  std::fflush(streams_.err);
}

std::optional<std::filesystem::path> CliSeam::OSdialog(DialogType type, std::string_view title,
                                                       std::string_view,
                                                       std::string_view fileName) {
  std::optional<std::filesystem::path> answer;
  if (type == DialogType::kOpen) {
    answer = Take(open_);
  } else if (auto file = Take(saveFile_)) {
    answer = std::move(file);
  } else if (auto folder = Take(saveFolder_)) {
    // A folder that cannot be made is left to the command, whose first write names it.
    std::error_code error;
    if (makeSaveFolder_) std::filesystem::create_directories(*folder, error);
    // With the folder "out" and the default name "xxx.gpf" the answer is out/xxx.gpf.
    answer = *folder / PathFromText(fileName);
  }
  if (!answer)
    Unanswered(type == DialogType::kOpen ? "диалог открытия" : "диалог сохранения", title);
  return answer;
}

std::filesystem::path CliSeam::fBrowseForFolder(std::string_view prompt) {
  auto folder = Take(folder_);
  if (!folder) {
    Unanswered("выбор папки", prompt);
    return {};
  }
  return *folder;
}

void CliSeam::ShowModelDialog(AppContext& ctx) {
  // Picks the answered row, if any, then closes; the dialog has no cancel.
  std::vector<std::size_t> picks;
  if (auto row = Take(model_)) picks.push_back(*row);
  front::AnswerModelDialog(ctx, picks);
}

void CliSeam::AnswerOption(std::size_t index) { option_ = index; }

std::optional<std::size_t> CliSeam::ChooseOption(std::string_view title,
                                                 const std::vector<std::string_view>&,
                                                 std::size_t) {
  if (auto index = Take(option_)) return index;
  Unanswered("выбор варианта", title);
  return std::nullopt;
}

void CliSeam::ShowMessage(std::string_view text, std::string_view) {
  PrintLine(front::MessageText(text));
}

bool CliSeam::WarnOverwrite(std::string_view text) {
  ShowMessage(text);
  return !refuseOverwrites_;
}

bool CliSeam::AskOkCancel(std::string_view text) {
  ShowMessage(text);
  // Only looks at the model answer without taking it, because ShowModelDialog still has to consume
  // it.
  return model_.has_value();
}

void CliSeam::PrintLine(std::string_view text) {
  // On a shared terminal the progress line is ended first, so the text starts a line of its own.
  if (streams_.outIsTerminal) EndProgressLine();
  Write(streams_.out, text);
  Write(streams_.out, "\n");
  std::fflush(streams_.out);
}

void CliSeam::SetStatus(std::string_view text) {
  if (!progress_) return;
  if (streams_.errIsTerminal) {
    Write(streams_.err, "\r");
    Write(streams_.err, text);
    const std::size_t width = Utf8Width(text);
    // A carriage return moves back but erases nothing, so a shorter text is padded over the old
    // one: 9 characters after 12 get 3 blanks.
    if (width < progressWidth_) Write(streams_.err, std::string(progressWidth_ - width, ' '));
    // The width without the padding is enough, since the columns beyond it are already blank.
    progressWidth_ = width;
    progressLineOpen_ = true;
  } else {
    // A log gets each text once: a percentage repeats while many small pictures go by.
    if (text == lastProgress_) return;
    lastProgress_.assign(text);
    Write(streams_.err, text);
    Write(streams_.err, "\n");
  }
  std::fflush(streams_.err);
}

// Status2 texts are dropped and leave the progress line as it is.
void CliSeam::SetStatus2(std::string_view) {}

void CliSeam::SetMobile(std::string_view text) { mobile_ = std::string(text); }

void CliSeam::EndProgressLine() {
  // Makes repeated calls harmless, so Finish can follow a message that already ended the line.
  if (!progressLineOpen_) return;
  Write(streams_.err, "\n");
  std::fflush(streams_.err);
  progressLineOpen_ = false;
  // The next status starts on an empty line and needs no padding.
  progressWidth_ = 0;
}

void CliSeam::Finish() { EndProgressLine(); }

}  // namespace kestrel::cli

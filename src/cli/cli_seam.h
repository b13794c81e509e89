#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/user_seam.h"

namespace kestrel::cli {

// The user seam of kestrel-cli. Dialogs are answered from the command line: each answer is
// given once, for the first dialog of its kind; any other dialog is answered as cancelled, so
// a command never waits for input. Messages go to `out`, one line each; with progress on, the
// Status texts go to `err`, each overwriting the last when `err` is a terminal, else each text
// once on a line of its own. An overwrite warning is printed and answered OK, or refused
// after RefuseOverwrites().
class CliSeam : public UserSeam {
 public:
  struct Streams {
    std::FILE* out;
    std::FILE* err;
    bool outIsTerminal;
    bool errIsTerminal;
  };
  CliSeam(Streams streams, bool progress);

  void AnswerOpen(std::filesystem::path file);
  // The save dialog gets this folder joined with the dialog's own default name, so the command
  // keeps the folder. With `make`, a missing folder is made when the dialog is answered, that is
  // once the command has checked its inputs.
  void AnswerSaveInFolder(std::filesystem::path folder, bool make = false);
  // The save dialog gets this file.
  void AnswerSaveAs(std::filesystem::path file);
  void AnswerFolder(std::filesystem::path folder);
  // The model dialog picks this row of the model table, then closes.
  void AnswerModelDialog(std::size_t row);

  // The option dialog chooses the option of this index.
  void AnswerOption(std::size_t index);
  // Every overwrite warning ends its command with nothing written (--no-overwrite).
  void RefuseOverwrites() { refuseOverwrites_ = true; }

  // The last text set on Mobile; nullopt while it has not been set.
  const std::optional<std::string>& mobile() const { return mobile_; }

  // One line of the program's own output on `out` (info's key: value lines).
  void PrintLine(std::string_view text);
  // Ends the progress line on a terminal; called once the command is over.
  void Finish();

  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                std::string_view filter,
                                                std::string_view fileName) override;
  std::filesystem::path fBrowseForFolder(std::string_view prompt) override;
  using UserSeam::ShowMessage;
  void ShowMessage(std::string_view text, std::string_view title) override;
  bool WarnOverwrite(std::string_view text) override;
  // Printed; OK when --model answers the model dialog that follows it.
  bool AskOkCancel(std::string_view text) override;
  void SetStatus(std::string_view text) override;
  void SetStatus2(std::string_view text) override;
  void SetMobile(std::string_view text) override;
  void ShowModelDialog(AppContext& ctx) override;
  std::optional<std::size_t> ChooseOption(std::string_view title,
                                          const std::vector<std::string_view>& options,
                                          std::size_t initial) override;

 private:
  void Unanswered(std::string_view what, std::string_view title);
  void EndProgressLine();

  Streams streams_;
  bool progress_;
  std::optional<std::filesystem::path> open_;
  std::optional<std::filesystem::path> saveFolder_;
  bool makeSaveFolder_ = false;
  std::optional<std::filesystem::path> saveFile_;
  std::optional<std::filesystem::path> folder_;
  std::optional<std::size_t> model_;
  std::optional<std::size_t> option_;
  std::optional<std::string> mobile_;
  bool refuseOverwrites_ = false;
  std::string lastProgress_;       // the last Status text written to a pipe or file
  std::size_t progressWidth_ = 0;  // characters of the progress text on the terminal line
  bool progressLineOpen_ = false;
};

}  // namespace kestrel::cli

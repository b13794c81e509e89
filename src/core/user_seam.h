#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrel {

struct AppContext;

inline constexpr std::string_view kAppTitle = "Kestrel";

enum class DialogType { kOpen = 0, kSave = 1 };

// Everything a command may ask of the user. Realised by the Qt window, by kestrel-cli and by
// the scripted double of the tests. Texts are UTF-8.
class UserSeam {
 public:
  virtual ~UserSeam() = default;

  // The file dialog. `filter` is "desc|pattern|desc|pattern". Returns the confirmed full path,
  // or nullopt when the user cancelled (or confirmed an empty name). In open mode only existing
  // files are accepted once a save dialog has been shown in the run.
  virtual std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                        std::string_view filter,
                                                        std::string_view fileName) = 0;

  // The folder browser. Returns the chosen folder, or an empty path when cancelled.
  virtual std::filesystem::path fBrowseForFolder(std::string_view prompt) = 0;

  // A modal message box with one OK button; a carriage return starts a new line.
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;
  void ShowMessage(std::string_view text) { ShowMessage(text, kAppTitle); }

  // The warning that output files will be replaced, titled Kestrel, with OK and "Отмена";
  // Escape and the close box choose "Отмена". Returns false when the user chose "Отмена" or the
  // seam refuses every overwrite (kestrel-cli --no-overwrite); the command then ends with
  // nothing written. A seam without a two-button box shows the message and goes on.
  virtual bool WarnOverwrite(std::string_view text) {
    ShowMessage(text);
    return true;
  }

  // A question titled Kestrel with OK and "Отмена"; true for OK. A seam without a two-button
  // box shows the text and answers "Отмена".
  virtual bool AskOkCancel(std::string_view text) {
    ShowMessage(text);
    return false;
  }

  // The status outputs: the text is visible at once, before the caller goes on.
  virtual void SetStatus(std::string_view text) = 0;
  virtual void SetStatus2(std::string_view text) = 0;
  virtual void SetMobile(std::string_view text) = 0;

  // A small modal dialog with one option button per text, the option `initial` checked when it
  // opens. Returns the index of the option chosen, or nullopt when the user cancelled. A seam
  // without such a dialog cancels.
  virtual std::optional<std::size_t> ChooseOption(std::string_view title,
                                                  const std::vector<std::string_view>& options,
                                                  std::size_t initial) {
    (void)title;
    (void)options;
    (void)initial;
    return std::nullopt;
  }

  // Shows the picture browser beside the main window, without waiting for it to close. A seam
  // without one does nothing.
  virtual void ShowPictureBrowser(AppContext& ctx) { (void)ctx; }

  // Shows the model selection dialog modally over the main window and returns when it has been
  // closed. The dialog loads the selection if needed, applies each pick at once through
  // ctx.selection.Select and unloads the selection when it closes.
  virtual void ShowModelDialog(AppContext& ctx) = 0;
};

}  // namespace kestrel

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/user_seam.h"
#include "front/dialog_folders.h"

class QWidget;

namespace kestrel::qt {

// The modal dialogs of the user seam: file dialog, folder browser and message box. The window
// takes them through this interface, so tests answer them from a script while the labels and
// the model dialog stay real widgets.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  virtual std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                        std::string_view filter,
                                                        std::string_view fileName) = 0;
  // The folder browser, starting at `start` (empty: where the platform chooses).
  virtual std::filesystem::path fBrowseForFolder(std::string_view prompt,
                                                 const std::filesystem::path& start) = 0;
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;
  // A message box with OK and "Отмена"; true for OK.
  virtual bool AskOkCancel(std::string_view text, std::string_view title) = 0;
  virtual std::optional<std::size_t> ChooseOption(std::string_view title,
                                                  const std::vector<std::string_view>& options,
                                                  std::size_t initial) = 0;

  // Where the next dialog starts, for the whole run: the folder of the last file or folder
  // chosen (or dropped on the window).
  front::DialogFolders& folders() { return folders_; }

 private:
  front::DialogFolders folders_;
};

// The real dialogs: QFileDialog and QMessageBox, owned by the topmost modal window or, when
// none is open, by `owner`.
class QtDialogs : public UserDialogs {
 public:
  explicit QtDialogs(QWidget* owner) : owner_(owner) {}
  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                std::string_view filter,
                                                std::string_view fileName) override;
  std::filesystem::path fBrowseForFolder(std::string_view prompt,
                                         const std::filesystem::path& start) override;
  void ShowMessage(std::string_view text, std::string_view title) override;
  bool AskOkCancel(std::string_view text, std::string_view title) override;
  // A small modal dialog: one option button per text, the option `initial` checked, OK and Cancel.
  std::optional<std::size_t> ChooseOption(std::string_view title,
                                          const std::vector<std::string_view>& options,
                                          std::size_t initial) override;

 private:
  QWidget* Parent() const;
  QWidget* owner_;
};

}  // namespace kestrel::qt

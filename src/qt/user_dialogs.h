#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "front/user_dialogs.h"

class QWidget;

namespace kestrel::qt {

// The modal dialogs of the user seam, as every window takes them.
using UserDialogs = front::UserDialogs;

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

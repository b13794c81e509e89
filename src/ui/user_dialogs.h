#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/user_seam.h"

class QWidget;

namespace kestrel::ui {

// The modal dialogs of the user seam: file dialog, folder browser and message box. The window
// takes them through this interface, so tests answer them from a script while the labels and
// the model dialog stay real widgets.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;
  virtual std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                        std::string_view filter,
                                                        std::string_view fileName) = 0;
  virtual std::filesystem::path fBrowseForFolder(std::string_view prompt) = 0;
  virtual void ShowMessage(std::string_view text, std::string_view title) = 0;
};

// The real dialogs: QFileDialog and QMessageBox, owned by the topmost modal window or, when
// none is open, by `owner`.
class QtDialogs : public UserDialogs {
 public:
  explicit QtDialogs(QWidget* owner) : owner_(owner) {}
  std::optional<std::filesystem::path> OSdialog(DialogType type, std::string_view title,
                                                std::string_view filter,
                                                std::string_view fileName) override;
  std::filesystem::path fBrowseForFolder(std::string_view prompt) override;
  void ShowMessage(std::string_view text, std::string_view title) override;

 private:
  QWidget* Parent() const;
  QWidget* owner_;
};

}  // namespace kestrel::ui

#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

#include "win32/form_controls.h"
#include "win32/layout.h"

namespace kestrel {
struct AppContext;
}

namespace kestrel::win32 {

// The model selection dialog "frmSelModel": a tool window owned by the main window, with the
// button Ok along the left edge and one option per row of the model table. It is only a view;
// ModelDialogHost binds it to the selection.
class ModelDialog {
 public:
  // `picked` gets the row (0-based) of each option the user picks; `closing` is called when the
  // user closes the dialog (Ok, Escape or the close box).
  ModelDialog(HWND owner, const Metrics& metrics, HFONT font,
              std::function<void(std::size_t)> picked, std::function<void()> closing);
  ~ModelDialog();
  ModelDialog(const ModelDialog&) = delete;
  ModelDialog& operator=(const ModelDialog&) = delete;

  HWND hwnd() const { return hwnd_; }
  HWND Find(std::string_view name) const { return controls_.Find(name); }
  const FormControls& controls() const { return controls_; }

  // Checks the option of `row` without reporting it as a pick.
  void ShowSelected(std::size_t row);
  void Layout(const Metrics& metrics, HFONT font);
  // Destroys the window (ending a modal loop that shows it).
  void Destroy();

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  HWND hwnd_ = nullptr;
  FormControls controls_;
  std::function<void(std::size_t)> picked_;
  std::function<void()> closing_;
};

// Keeps the dialog the view of ctx.selection: the dialog exists exactly while the selection is
// loaded (created hidden when it loads), shows the selected row, applies each pick through
// ctx.selection.Select, and unloads the selection when it is closed in any way.
class ModelDialogHost {
 public:
  using LayoutSource = std::function<std::pair<Metrics, HFONT>()>;
  ModelDialogHost(AppContext& ctx, HWND owner, LayoutSource layout);
  ~ModelDialogHost();
  ModelDialogHost(const ModelDialogHost&) = delete;
  ModelDialogHost& operator=(const ModelDialogHost&) = delete;

  ModelDialog* dialog() const { return dialog_.get(); }

  // Loads the selection if needed, then shows the dialog modal and centred over the owner and
  // returns when it has been closed.
  void ShowModal();
  // Closes the dialog, shown or hidden, if it exists; that unloads the selection.
  void Close();
  // The main window's layout changed (DPI): the dialog follows.
  void Relayout();

 private:
  void Follow();

  AppContext& ctx_;
  HWND owner_;
  LayoutSource layout_;
  std::unique_ptr<ModelDialog> dialog_;
  // A dialog closed from inside its own window procedure is deleted on the next change.
  std::unique_ptr<ModelDialog> closed_;
};

}  // namespace kestrel::win32

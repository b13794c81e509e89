#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <string_view>

#include "front/model_dialog_lifecycle.h"
#include "win32/form_controls.h"

namespace kestrel::win32 {

// The model selection dialog "frmSelModel": a tool window owned by the main window, with the
// button Ok along the left edge and one option per row of the model table. It follows the
// selection by the common rules: made hidden when the selection loads, shown modal by
// ShowModal, destroyed when the selection unloads.
class ModelDialog : public front::ModelDialogView {
 public:
  // `layout` gives the main window's layout and font, which the dialog shares.
  using LayoutSource = std::function<std::pair<Metrics, HFONT>()>;
  ModelDialog(AppContext& ctx, HWND owner, LayoutSource layout);
  ~ModelDialog() override;

  // The window while the dialog exists, else null.
  HWND hwnd() const { return hwnd_; }
  HWND Find(std::string_view name) const { return hwnd_ ? controls_.Find(name) : nullptr; }
  // The main window's layout changed (DPI): the dialog follows.
  void Relayout();

 private:
  void Make() override;
  void Destroy() override;
  void ShowSelected(std::size_t option) override;
  void RunModal() override;

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  HWND owner_;
  LayoutSource layout_;
  HWND hwnd_ = nullptr;
  FormControls controls_;
};

}  // namespace kestrel::win32

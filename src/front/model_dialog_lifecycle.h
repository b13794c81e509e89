#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "front/forms.h"

namespace kestrel {
struct AppContext;
}

namespace kestrel::front {

// The model dialog's rules, the same for every front end. The dialog is the view of
// ctx.selection: it exists exactly while the selection is loaded (made hidden when it loads,
// with the model in force checked, or E71 applied while none ever was), shows the selected row,
// applies each pick at once, and closing it in any way (Ok, the close box, Escape, the main window
// closing) unloads the selection. Showing it loads the selection first if needed and waits until it
// is closed.

// Shows the dialog: loads the selection if needed, runs `runModal` (which returns once the
// dialog has been closed, or at once for a front end without a window) and closes the dialog
// if it is still open.
void ShowModelDialog(AppContext& ctx, const std::function<void()>& runModal);
// The user picked the option of `row` (0-based): its profile is applied at once.
void PickModel(AppContext& ctx, std::size_t row);
// Closes the dialog if it is open: the selection is unloaded.
void CloseModelDialog(AppContext& ctx);

// The dialog of a front end without a window (kestrel-cli, the test and benchmark doubles):
// shown, `picks` applied in turn, closed.
void AnswerModelDialog(AppContext& ctx, std::span<const std::size_t> picks);

// For a front end with a window: keeps its dialog the view of the selection from the moment it
// is made until it is destroyed. It takes ctx.selection.onChange for that time. The dialog's
// options are the seven rows in table order and, while a row beyond them has been selected since
// the selection loaded, one more below them for that row; the dialog is made anew (hidden) when
// that option comes or changes.
class ModelDialogView {
 public:
  explicit ModelDialogView(AppContext& ctx);
  virtual ~ModelDialogView();
  ModelDialogView(const ModelDialogView&) = delete;
  ModelDialogView& operator=(const ModelDialogView&) = delete;

  // Shows the dialog modally (see ShowModelDialog).
  void ShowModal();
  // The front end reports these from its dialog; `option` is 0-based (Option1 is 0).
  void Picked(std::size_t option);
  void Closed();

 protected:
  AppContext& context() const { return ctx_; }
  bool made() const { return made_; }
  // The form the dialog is made from.
  const Form& form() const { return form_; }

 private:
  // Made hidden, from form(), when the selection loads; destroyed when it unloads.
  virtual void Make() = 0;
  virtual void Destroy() = 0;
  // Checks the option of 0-based index `option` without reporting a pick.
  virtual void ShowSelected(std::size_t option) = 0;
  // Shows the made dialog modally over the main window; returns once it has been closed.
  virtual void RunModal() = 0;

  void Follow();

  AppContext& ctx_;
  bool made_ = false;
  Form form_;
};

}  // namespace kestrel::front

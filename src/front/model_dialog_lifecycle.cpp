/*
 * Keeps the model dialog in step with ctx.selection. The free functions act on the selection
 * alone; ModelDialogView listens through its onChange, and Follow makes, remakes, updates or
 * destroys the dialog to match. A pick goes from Picked to the selection, and what the dialog
 * shows comes back through Follow.
 */
#include "front/model_dialog_lifecycle.h"

#include <string>

#include "core/app_context.h"

namespace kestrel::front {

void ShowModelDialog(AppContext& ctx, const std::function<void()>& runModal) {
  if (!ctx.selection.loaded()) ctx.selection.Load(ctx.settings, ctx.seam);
  runModal();
  CloseModelDialog(ctx);
}

void PickModel(AppContext& ctx, std::size_t row) {
  ctx.selection.Select(row, ctx.settings, ctx.seam);
}

void CloseModelDialog(AppContext& ctx) {
  // The check makes a second close harmless, as when the user has closed the dialog and
  // ShowModelDialog then closes it again.
  if (ctx.selection.loaded()) ctx.selection.Unload();
}

void AnswerModelDialog(AppContext& ctx, std::span<const std::size_t> picks) {
  ShowModelDialog(ctx, [&] {
    for (const std::size_t row : picks) PickModel(ctx, row);
  });
}

namespace {

// The option of the extra row, below the seven.
constexpr std::size_t kExtraOption = kModelCount;

// The name of the extra option the dialog shows for the selection, empty for none.
std::string ExtraName(const ModelSelection& selection) {
  const auto extra = selection.extra();
  return extra ? std::string(selection.Profile(*extra).name) : std::string();
}

}  // namespace

ModelDialogView::ModelDialogView(AppContext& ctx) : ctx_(ctx), form_(ModelForm()) {
  ctx_.selection.onChange = [this] { Follow(); };
}

// The callback holds `this`, so it must not outlive the view.
ModelDialogView::~ModelDialogView() { ctx_.selection.onChange = nullptr; }

void ModelDialogView::Follow() {
  const ModelSelection& selection = ctx_.selection;
  if (selection.loaded()) {
    const std::string extra = ExtraName(selection);
    const Control* shown = form_.Find(OptionName(kExtraOption));
    // With an extra option its caption must match the name; without one the name must be empty.
    const bool sameForm = shown ? shown->caption == extra : extra.empty();
    if (made_ && !sameForm) {
      // The extra option comes while the dialog is hidden: opening a fullflash selects it.
      Destroy();
      made_ = false;
    }
    if (!made_) {
      form_ = extra.empty() ? ModelForm() : ModelForm(extra);
      made_ = true;
      Make();
    }
    const std::size_t row = selection.selected();
    // Rows of the table have their own option; every row beyond them shares the one extra option.
    ShowSelected(row < kModelCount ? row : kExtraOption);
  } else if (made_) {
    // Cleared first, so a Follow entered from within Destroy would not destroy the dialog twice.
    made_ = false;
    Destroy();
  }
}

void ModelDialogView::ShowModal() {
  ShowModelDialog(ctx_, [this] {
    if (made_) RunModal();
  });
}

void ModelDialogView::Picked(std::size_t option) {
  if (option < kModelCount) {
    // The extra option's index is not its row: the row to pick comes from selection.extra().
    PickModel(ctx_, option);
  } else if (const auto extra = ctx_.selection.extra(); extra && option == kExtraOption) {
    PickModel(ctx_, *extra);
  }
}

void ModelDialogView::Closed() { CloseModelDialog(ctx_); }

}  // namespace kestrel::front

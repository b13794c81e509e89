#include "front/model_dialog_lifecycle.h"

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
  if (ctx.selection.loaded()) ctx.selection.Unload();
}

void AnswerModelDialog(AppContext& ctx, std::span<const std::size_t> picks) {
  ShowModelDialog(ctx, [&] {
    for (const std::size_t row : picks) PickModel(ctx, row);
  });
}

ModelDialogView::ModelDialogView(AppContext& ctx) : ctx_(ctx) {
  ctx_.selection.onChange = [this] { Follow(); };
}

ModelDialogView::~ModelDialogView() { ctx_.selection.onChange = nullptr; }

void ModelDialogView::Follow() {
  if (ctx_.selection.loaded()) {
    if (!made_) {
      made_ = true;
      Make();
    }
    ShowSelected(ctx_.selection.selected());
  } else if (made_) {
    made_ = false;
    Destroy();
  }
}

void ModelDialogView::ShowModal() {
  ShowModelDialog(ctx_, [this] {
    if (made_) RunModal();
  });
}

void ModelDialogView::Picked(std::size_t row) { PickModel(ctx_, row); }

void ModelDialogView::Closed() { CloseModelDialog(ctx_); }

}  // namespace kestrel::front

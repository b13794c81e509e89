#include "win32/model_dialog.h"

#include "core/app_context.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

constexpr wchar_t kClass[] = L"KestrelModelDialog";
constexpr int kFirstId = 100;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

}  // namespace

ModelDialog::ModelDialog(HWND owner, const Metrics& metrics, HFONT font,
                         std::function<void(std::size_t)> picked, std::function<void()> closing)
    : picked_(std::move(picked)), closing_(std::move(closing)) {
  RegisterDialogClass(kClass, &ModelDialog::Proc);
  const std::wstring caption = Widen(ModelForm().caption);
  CreateWindowExW(kExStyle, kClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                  owner, nullptr, GetModuleHandleW(nullptr), this);
  controls_.Create(ModelForm(), hwnd_, kFirstId);
  ShowSelected(kDefaultModelRow);
  Layout(metrics, font);
  // The first control in the focus order holds the focus when the dialog opens.
  SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(controls_.FirstFocus()), TRUE);
}

ModelDialog::~ModelDialog() { Destroy(); }

void ModelDialog::Destroy() {
  if (!hwnd_) return;
  const HWND window = hwnd_;
  hwnd_ = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  // Shown, it is modal over its owner, which gets its input back; hidden, it just goes.
  if (IsWindowVisible(window)) {
    EndModal(window);
  } else {
    DestroyWindow(window);
  }
}

void ModelDialog::ShowSelected(std::size_t row) {
  for (std::size_t i = 0; i < kModelCount; ++i) {
    const std::string name = "Option" + std::to_string(i + 1);
    SendMessageW(controls_.Find(name), BM_SETCHECK, i == row ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void ModelDialog::Layout(const Metrics& metrics, HFONT font) {
  controls_.Place(metrics);
  SetChildFonts(hwnd_, font);
  const SIZE client = controls_.ClientSize(metrics);
  RECT frame{0, 0, client.cx, client.cy};
  // The frame is drawn at the window's own DPI.
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, DpiOf(hwnd_));
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK ModelDialog::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ModelDialog* self = ObjectOf<ModelDialog>(window, message, lParam);
  if (message == WM_NCCREATE && self) self->hwnd_ = window;
  if (self && self->hwnd_ == window) return self->Handle(message, wParam, lParam);
  return DefDlgProcW(window, message, wParam, lParam);
}

LRESULT ModelDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDCANCEL || id == controls_.IdOf("Ok")) {
        if (id == IDCANCEL || HIWORD(wParam) == BN_CLICKED) closing_();
        return 0;
      }
      const FormControl* control = controls_.ControlOfId(id);
      if (control && control->kind == ControlKind::kOption && HIWORD(wParam) == BN_CLICKED) {
        picked_(static_cast<std::size_t>(id - controls_.IdOf("Option1")));
      }
      return 0;
    }
    case WM_CLOSE:
      closing_();
      return 0;
    default:
      return DefDlgProcW(hwnd_, message, wParam, lParam);
  }
}

ModelDialogHost::ModelDialogHost(AppContext& ctx, HWND owner, LayoutSource layout)
    : ctx_(ctx), owner_(owner), layout_(std::move(layout)) {
  ctx_.selection.onChange = [this] { Follow(); };
}

ModelDialogHost::~ModelDialogHost() {
  ctx_.selection.onChange = nullptr;
  dialog_.reset();
  closed_.reset();
}

void ModelDialogHost::Follow() {
  if (ctx_.selection.loaded()) {
    if (!dialog_) {
      closed_.reset();
      const auto [metrics, font] = layout_();
      dialog_ = std::make_unique<ModelDialog>(
          owner_, metrics, font,
          [this](std::size_t row) { ctx_.selection.Select(row, ctx_.settings, ctx_.seam); },
          [this] { ctx_.selection.Unload(); });
    }
    dialog_->ShowSelected(ctx_.selection.selected());
  } else if (dialog_) {
    dialog_->Destroy();
    closed_ = std::move(dialog_);
  }
}

void ModelDialogHost::ShowModal() {
  if (!ctx_.selection.loaded()) ctx_.selection.Load(ctx_.settings, ctx_.seam);
  if (!dialog_) return;
  CenterWindow(dialog_->hwnd(), owner_);
  RunModal(dialog_->hwnd(), owner_);
}

void ModelDialogHost::Close() {
  if (dialog_) ctx_.selection.Unload();
}

void ModelDialogHost::Relayout() {
  if (!dialog_) return;
  const auto [metrics, font] = layout_();
  dialog_->Layout(metrics, font);
}

}  // namespace kestrel::win32

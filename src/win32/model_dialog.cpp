/*
 * Shows a form as a tool window owned by another window and passes the user's clicks to the base
 * view. Make builds the window and its controls, and until then, as after Destroy, hwnd_ is null
 * and Relayout and RunModal do nothing. Input comes back through Proc and Handle, which turn a
 * click into Picked or Closed. Scale and font come from the layout callback at each Relayout.
 */
#include "win32/model_dialog.h"

#include "core/model_profile.h"
#include "win32/layout.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

constexpr wchar_t kClass[] = L"KestrelModelDialog";
constexpr int kFirstId = 100;
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW;

}  // namespace

ModelDialog::ModelDialog(AppContext& ctx, HWND owner, LayoutSource layout)
    : front::ModelDialogView(ctx), owner_(owner), layout_(std::move(layout)) {
  RegisterDialogClass(kClass, &ModelDialog::Proc);
}

ModelDialog::~ModelDialog() { Destroy(); }

void ModelDialog::Make() {
  // The call needs this-> because the new local hides the method of the same name.
  const front::Form& form = this->form();
  const std::wstring caption = Widen(form.caption);
  // Proc stores the handle in hwnd_ during this call, so the lines below can use it. The zero size
  // lasts until Relayout.
  CreateWindowExW(kExStyle, kClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                  owner_, nullptr, GetModuleHandleW(nullptr), this);
  controls_.Create(form, hwnd_, kFirstId);
  Relayout();
  // Enter is Ok.
  const int ok = controls_.IdOf(front::kModelOkName);
  // BM_SETSTYLE replaces the button's style bits, so BS_MULTILINE is given again to keep the
  // caption wrapping.
  SendMessageW(controls_.Find(front::kModelOkName), BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_MULTILINE,
               FALSE);
  SendMessageW(hwnd_, DM_SETDEFID, ok, 0);
}

void ModelDialog::Destroy() {
  if (!hwnd_) return;
  const HWND window = hwnd_;
  // Cleared before the window goes, so that messages sent during destruction reach DefDlgProcW and
  // not Handle, and a nested Destroy returns at once.
  hwnd_ = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  // Shown, it is modal over its owner, which gets its input back; hidden, it just goes.
  if (IsWindowVisible(window)) {
    EndModal(window);
  } else {
    DestroyWindow(window);
  }
}

void ModelDialog::ShowSelected(std::size_t option) {
  // Ends at the first index whose name the form lacks; an option beyond that leaves every button
  // unchecked.
  for (std::size_t i = 0; form().Find(front::OptionName(i)); ++i) {
    SendMessageW(controls_.Find(front::OptionName(i)), BM_SETCHECK,
                 i == option ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void ModelDialog::RunModal() {
  if (!hwnd_) return;
  CenterWindow(hwnd_, owner_);
  // The checked option has the focus when the dialog opens.
  HWND focus = controls_.FirstFocus();
  for (std::size_t row = 0; row < kModelCount; ++row) {
    const HWND option = controls_.Find(front::OptionName(row));
    if (SendMessageW(option, BM_GETCHECK, 0, 0) == BST_CHECKED) focus = option;
  }
  SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
  win32::RunModal(hwnd_, owner_);
}

void ModelDialog::Relayout() {
  if (!hwnd_) return;
  // The font is borrowed: MainWindow::Layout deletes the old one before it calls Relayout, so the
  // controls must take the new one here.
  const auto [metrics, font] = layout_();
  controls_.Place(metrics);
  SetChildFonts(hwnd_, font);
  const SIZE client = controls_.ClientSize(metrics, true);
  RECT frame{0, 0, client.cx, client.cy};
  // The frame is drawn at the window's own DPI.
  AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, DpiOf(hwnd_));
  // The adjusted left and top are negative: a client 300 wide with borders of 3 gives -3 to 303,
  // so 306.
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
      // Escape reaches the dialog as IDCANCEL; Enter as its default button, Ok (IDOK where a
      // control sends it).
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        Closed();
        return 0;
      }
      const front::Control* control = controls_.ControlOfId(LOWORD(wParam));
      if (!control || HIWORD(wParam) != BN_CLICKED) return 0;
      if (control->runs.action == front::WindowAction::kCloseDialog) {
        Closed();
      } else if (control->kind == front::ControlKind::kOption) {
        // Turns the clicked control's name back into its index, the numbering ShowSelected uses.
        for (std::size_t i = 0; form().Find(front::OptionName(i)); ++i) {
          if (control->name == front::OptionName(i)) Picked(i);
        }
      }
      return 0;
    }
    case WM_CLOSE:
      Closed();
      return 0;
    default:
      // DefDlgProcW also carries out the DM_SETDEFID and WM_NEXTDLGCTL sent above.
      return DefDlgProcW(hwnd_, message, wParam, lParam);
  }
}

}  // namespace kestrel::win32

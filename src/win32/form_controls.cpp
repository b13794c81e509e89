#include "win32/form_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "front/dialog_text.h"
#include "win32/layout.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

using front::ControlKind;

constexpr int kListRows = 6;  // a drop-down list's room, its own part included

LRESULT CALLBACK LineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const int width = std::max(1, MulDiv(1, static_cast<int>(DpiOf(window)), 96));
    PatBlt(dc, 0, 0, width, client.bottom, DSTINVERT);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct WindowKind {
  const wchar_t* className;
  DWORD style;
};

WindowKind KindOf(const front::Control& control) {
  switch (control.kind) {
    case ControlKind::kLabel:
      // A label that runs something reports its clicks. An "&" in a label's text is shown as
      // it is, except in a label with an access key, which underlines its letter.
      return {L"Static", static_cast<DWORD>(SS_LEFTNOWORDWRAP |
                                            (control.buddy.empty() ? SS_NOPREFIX : 0) |
                                            (control.runs.Empty() ? 0 : SS_NOTIFY))};
    case ControlKind::kButton:
      return {L"Button", BS_PUSHBUTTON | BS_MULTILINE};
    case ControlKind::kOption:
      return {L"Button", BS_AUTORADIOBUTTON};
    case ControlKind::kVerticalLine:
      return {kLineClass, 0};
    case ControlKind::kList:
      return {L"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL};
    case ControlKind::kEdit:
      return {L"Edit", WS_BORDER | ES_AUTOHSCROLL};
    case ControlKind::kGrid:
      return {nullptr, 0};  // the window's own
    case ControlKind::kProgress:
      return {PROGRESS_CLASSW, 0};
  }
  return {L"Static", 0};
}

}  // namespace

int Metrics::Px(int twips) const {
  return static_cast<int>(std::lround(twips * Factor() / front::kTwipsPerPixel));
}

RECT Metrics::Rect(const front::TwipsRect& twips) const {
  const front::PixelRect r = front::ScaledRect(twips, Factor());
  return RECT{r.left, r.top, r.left + r.width, r.top + r.height};
}

void FormControls::Create(const front::Form& form, HWND parent, int firstId,
                          const MakeOwn& makeOwn) {
  RegisterWindowClass(kLineClass, &LineProc);
  form_ = &form;
  firstId_ = firstId;
  windows_.clear();
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const front::Control& control = form.controls[i];
    const WindowKind kind = KindOf(control);
    const int id = firstId + static_cast<int>(i);
    if (!kind.className) {
      windows_.push_back(makeOwn ? makeOwn(control, id) : nullptr);
      continue;
    }
    const bool keyed = control.kind == ControlKind::kButton ||
                       (control.kind == ControlKind::kLabel && !control.buddy.empty());
    const std::wstring caption =
        Widen(keyed ? front::WithAccessKey(control.caption, control.accessKey) : control.caption);
    // A control outside the client area is never seen: disabled, it takes no focus. A progress
    // bar stays hidden until a long command shows it.
    const DWORD unseen = control.seen ? 0 : WS_DISABLED;
    const DWORD visible = control.kind == ControlKind::kProgress ? 0 : WS_VISIBLE;
    windows_.push_back(CreateWindowExW(0, kind.className, caption.c_str(),
                                       WS_CHILD | visible | unseen | kind.style, 0, 0, 0, 0, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr));
  }
  // Tab and the arrow keys follow the order of the windows: the focus order goes first, each
  // control a tab stop, the options one group (the first of them, and the first control after
  // them, start a group).
  HWND previous = HWND_TOP;
  bool inGroup = false;
  for (const std::string& name : form.focusOrder) {
    const HWND window = Find(name);
    const front::Control* control = form.Find(name);
    if (!window || !control) continue;
    const bool option = control->kind == ControlKind::kOption;
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE) | WS_TABSTOP;
    if (option != inGroup || previous == HWND_TOP) style |= WS_GROUP;
    inGroup = option;
    SetWindowLongPtrW(window, GWL_STYLE, style);
    // A label with an access key stands just before its field: the dialog manager moves the
    // focus from the label to the next tab stop after it.
    for (const front::Control& label : form.controls) {
      const HWND labelWindow = label.buddy == name ? Find(label.name) : nullptr;
      if (!labelWindow) continue;
      SetWindowPos(labelWindow, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      previous = labelWindow;
    }
    SetWindowPos(window, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = window;
  }
}

HWND FormControls::Find(std::string_view name) const {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (form_->controls[i].name == name) return windows_[i];
  }
  return nullptr;
}

const front::Control* FormControls::ControlOfId(int id) const {
  const int index = id - firstId_;
  if (index < 0 || index >= static_cast<int>(windows_.size())) return nullptr;
  return &form_->controls[static_cast<std::size_t>(index)];
}

int FormControls::IdOf(std::string_view name) const {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (form_->controls[i].name == name) return firstId_ + static_cast<int>(i);
  }
  return 0;
}

HWND FormControls::FirstFocus() const {
  return form_->focusOrder.empty() ? nullptr : Find(form_->focusOrder.front());
}

void FormControls::Place(const Metrics& metrics) const {
  const front::PixelRect client = front::ScaledClient(*form_, metrics.Factor());
  Place(metrics, SIZE{client.width, client.height});
}

void FormControls::Place(const Metrics& metrics, SIZE client) const {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const front::Control& control = form_->controls[i];
    const front::PixelRect r =
        front::AnchoredRect(*form_, control, metrics.Factor(), client.cx, client.cy);
    // A drop-down list's window holds its list too; its own part keeps the row's height.
    const int listRows = control.kind == ControlKind::kList ? kListRows : 1;
    SetWindowPos(windows_[i], nullptr, r.left, r.top, r.width, r.height * listRows,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

SIZE FormControls::ClientSize(const Metrics& metrics, bool toolWindow) const {
  return SIZE{front::FittedClientWidth(*form_, metrics.Factor(),
                                       TitleClientWidth(*form_, metrics.dpi, toolWindow)),
              metrics.Px(form_->clientHeight)};
}

}  // namespace kestrel::win32

#include "win32/form_controls.h"

#include <algorithm>

#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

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

WindowKind KindOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
      return {L"Static", SS_LEFTNOWORDWRAP | SS_NOPREFIX};
    case ControlKind::kButton:
      return {L"Button", BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP};
    case ControlKind::kOption:
      return {L"Button", BS_AUTORADIOBUTTON | WS_TABSTOP};
    case ControlKind::kLine:
      return {kLineClass, 0};
  }
  return {L"Static", 0};
}

}  // namespace

void FormControls::Create(const Form& form, HWND parent, int firstId) {
  RegisterWindowClass(kLineClass, &LineProc);
  form_ = &form;
  firstId_ = firstId;
  windows_.clear();
  bool inGroup = false;
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const FormControl& control = form.controls[i];
    const WindowKind kind = KindOf(control.kind);
    // The options form one group: the first of them, and the first control after them, start
    // a group.
    const bool option = control.kind == ControlKind::kOption;
    const DWORD group = option != inGroup ? WS_GROUP : 0;
    inGroup = option;
    const std::wstring caption = Widen(control.caption);
    windows_.push_back(CreateWindowExW(
        0, kind.className, caption.c_str(), WS_CHILD | WS_VISIBLE | kind.style | group, 0, 0, 0, 0,
        parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(firstId + static_cast<int>(i))),
        GetModuleHandleW(nullptr), nullptr));
  }
}

HWND FormControls::Find(std::string_view name) const {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (form_->controls[i].name == name) return windows_[i];
  }
  return nullptr;
}

const FormControl* FormControls::ControlOfId(int id) const {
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
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (form_->controls[i].kind == ControlKind::kButton) return windows_[i];
  }
  return nullptr;
}

void FormControls::Place(const Metrics& metrics) const {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const Twips& t = form_->controls[i].twips;
    const RECT r = metrics.Rect(t.left, t.top, t.width, t.height);
    SetWindowPos(windows_[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

SIZE FormControls::ClientSize(const Metrics& metrics) const {
  return win32::ClientSize(*form_, metrics);
}

SIZE ClientSize(const Form& form, const Metrics& metrics) {
  return SIZE{metrics.Px(form.clientWidth), metrics.Px(form.clientHeight)};
}

bool FormFits(const Form& form, const TextMeasure& measure, const Metrics& metrics,
              const SampleTexts& samples) {
  const SIZE client = ClientSize(form, metrics);
  for (const FormControl& control : form.controls) {
    if (!control.seen || control.kind == ControlKind::kLine) continue;
    const Twips& t = control.twips;
    const RECT r = metrics.Rect(t.left, t.top, t.width, t.height);
    const SIZE room{std::min<LONG>(r.right, client.cx) - r.left,
                    std::min<LONG>(r.bottom, client.cy) - r.top};
    std::vector<std::string_view> texts =
        samples ? samples(control) : std::vector<std::string_view>{};
    if (texts.empty()) texts.push_back(control.caption);
    for (const std::string_view text : texts) {
      if (!measure.Fits(control.kind, Widen(text), room)) return false;
    }
  }
  return true;
}

}  // namespace kestrel::win32

/*
 * Holds the window helpers: class registration, the modal loop, placement, captions and fonts.
 * RunModal disables the owner and pumps messages through DialogMessage until the dialog window is
 * gone. EndModal, called from a handler inside that loop, destroys the window and so ends it. The
 * two share no variable; the window's existence is the only signal between them.
 */
#include "win32/window_util.h"

#include <algorithm>
#include <iterator>

#include "win32/win32_text.h"

namespace kestrel::win32 {

namespace {

void Register(const wchar_t* name, WNDPROC proc, HICON icon, int extra) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // Registering a name twice fails, so a class already known to this module is left with its first
  // procedure and icon.
  if (GetClassInfoExW(instance, name, &existing)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = name;
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.cbWndExtra = extra;
  RegisterClassExW(&wc);
}

}  // namespace

void RegisterWindowClass(const wchar_t* name, WNDPROC proc, HICON icon) {
  Register(name, proc, icon, 0);
}

void RegisterDialogClass(const wchar_t* name, WNDPROC proc, HICON icon) {
  // DefDlgProcW keeps its own state in these extra window bytes, so a class that uses it must
  // reserve them.
  Register(name, proc, icon, DLGWINDOWEXTRA);
}

namespace {

wchar_t Upper(wchar_t letter) {
  // CharUpperW takes a single character in place of a pointer when the high bits are zero, and
  // returns it the same way.
  return static_cast<wchar_t>(reinterpret_cast<UINT_PTR>(
      CharUpperW(reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(letter)))));
}

// The letter after the first single "&" of a control's text, or 0.
wchar_t AccessKeyOf(HWND control) {
  wchar_t text[128];
  const int length = GetWindowTextW(control, text, static_cast<int>(std::size(text)));
  // In "A && B &Copy" the doubled "&" is a literal one and is skipped as a pair, so the result is
  // "C". A final "&" has no letter after it and is never examined.
  for (int i = 0; i + 1 < length; ++i) {
    if (text[i] != L'&') continue;
    if (text[i + 1] != L'&') return text[i + 1];
    ++i;
  }
  return 0;
}

}  // namespace

bool DialogMessage(HWND dialog, MSG& msg) {
  if (msg.message == WM_SYSCHAR && (msg.hwnd == dialog || IsChild(dialog, msg.hwnd))) {
    struct Search {
      wchar_t upper;
      wchar_t found = 0;
    } search{Upper(static_cast<wchar_t>(msg.wParam))};
    // The first child whose key matches ends the search. For Alt+"s" and the caption "&Save", both
    // upper cases are "S" and the message goes on with "S".
    EnumChildWindows(
        dialog,
        [](HWND control, LPARAM param) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(param);
          const wchar_t key = AccessKeyOf(control);
          if (key && Upper(key) == s.upper) {
            s.found = key;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) msg.wParam = search.found;
  }
  return IsDialogMessageW(dialog, &msg);
}

void RunModal(HWND dialog, HWND owner) {
  if (owner) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  MSG msg;
  bool quit = false;
  while (IsWindow(dialog)) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    // True means that the message has been handled; dispatching it again would process it twice.
    if (!DialogMessage(dialog, msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // EndModal has already enabled the owner. This covers a dialog destroyed another way or a loop
  // left early.
  if (owner && !IsWindowEnabled(owner)) EnableWindow(owner, TRUE);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

void EndModal(HWND dialog) {
  // The owner is read from the window itself, and this must happen before the window is destroyed.
  const HWND owner = GetWindow(dialog, GW_OWNER);
  if (owner) {
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
  }
  DestroyWindow(dialog);
}

void CenterWindow(HWND window, HWND over) {
  RECT frame{};
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(over ? over : window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT area = monitor.rcWork;
  RECT target = area;
  if (over) GetWindowRect(over, &target);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  int left = (target.left + target.right - width) / 2;
  int top = (target.top + target.bottom - height) / 2;
  // For a work area of 0 to 1920, a width of 600 and a target from 1700 to 1900, the centre gives
  // 1500 and the limit 1320. The outer max comes last, so a window wider than the area keeps its
  // left edge visible.
  left = std::max<int>(area.left, std::min<int>(left, area.right - width));
  top = std::max<int>(area.top, std::min<int>(top, area.bottom - height));
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One more character for the terminating zero, which the resize below drops again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return Narrow(text);
}

void SetChildFonts(HWND parent, HFONT font) {
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM lParam) -> BOOL {
        // The controls use the font without owning it, so it must outlive them. The enumeration
        // also reaches children of children.
        SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(lParam), TRUE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(font));
}

}  // namespace kestrel::win32

#pragma once

#include <windows.h>

#include <string>

namespace kestrel::win32 {

// Registers a window class of this module once; later calls do nothing. The class keeps the
// dialog colour behind its windows.
void RegisterWindowClass(const wchar_t* name, WNDPROC proc, HICON icon = nullptr);
// The same for windows that behave as dialogs: their procedure leaves what it does not handle
// to DefDlgProcW, which moves the focus with Tab and the arrow keys (IsDialogMessageW asks the
// window to), keeps the focused control across activation and clicks buttons on Enter.
void RegisterDialogClass(const wchar_t* name, WNDPROC proc, HICON icon = nullptr);

// Windows of Kestrel's classes keep their C++ object in GWLP_USERDATA, passed as the creation
// parameter of CreateWindowExW. Returns it once WM_NCCREATE has stored it, else null.
template <typename T>
T* ObjectOf(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* object = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    return object;
  }
  return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// IsDialogMessageW for a message of `dialog` or its controls, with Alt and a letter
// (WM_SYSCHAR) written in the case of the access key it stands for first: the dialog manager
// compares the upper cases of the two letters, which wine finds for ASCII letters alone, so
// Alt with "п" would not reach "&Папка..." there.
bool DialogMessage(HWND dialog, MSG& msg);

// Shows `dialog` modal over `owner` (disabled meanwhile) and pumps messages until the dialog
// window is destroyed. A WM_QUIT taken meanwhile is posted again for the outer loop. The owner
// is enabled again before the dialog goes, so it gets the activation back.
void RunModal(HWND dialog, HWND owner);
// Ends RunModal for `dialog`: enables its owner and destroys it.
void EndModal(HWND dialog);

// Places `window` centred on `over`, or on the work area of its monitor when `over` is null,
// kept within that work area.
void CenterWindow(HWND window, HWND over);

// The text of a window (a control's caption) as UTF-8.
std::string WindowText(HWND window);

// Gives every child of `parent` the font.
void SetChildFonts(HWND parent, HFONT font);

}  // namespace kestrel::win32

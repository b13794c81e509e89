/*
 * Puts texts into the window's labels and runs the model dialog. The second status text is stored
 * whole, then cut to the width its label can show before SetLabel paints it. The tooltip, when
 * there is one, holds the whole text.
 */
#include "win32/win32_seam.h"

#include <commctrl.h>

#include <algorithm>

#include "front/elide.h"
#include "win32/layout.h"
#include "win32/model_dialog.h"
#include "win32/win32_text.h"

namespace kestrel::win32 {

void Win32Seam::SetLabel(HWND label, std::string_view text) {
  SetWindowTextW(label, Widen(text).c_str());
  // Sends WM_PAINT straight to the label; otherwise the painting would wait for the message loop.
  UpdateWindow(label);
}

void Win32Seam::SetStatus2(std::string_view text) {
  status2Text_ = text;
  // The room the label shows: its rectangle cut to the client area of the window.
  RECT label{}, client{};
  GetWindowRect(status2_, &label);
  MapWindowPoints(HWND_DESKTOP, GetParent(status2_), reinterpret_cast<POINT*>(&label), 2);
  GetClientRect(GetParent(status2_), &client);
  // A label from 100 to 500 in a client area 400 wide has room for 300.
  const int room = std::min(label.right, client.right) - label.left;
  const auto font = reinterpret_cast<HFONT>(SendMessageW(status2_, WM_GETFONT, 0, 0));
  std::string shown;
  {
    const TextMeasure measure(font, DpiOf(status2_));
    shown = front::ElideInTheMiddle(
        text, [&](std::string_view part) { return measure.Extent(Widen(part)).cx <= room; });
  }
  if (tooltip_) {
    std::wstring whole = Widen(text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // The tooltip control finds the tool by hwnd and uId together, so both must match its
    // registration.
    tool.hwnd = GetParent(status2_);
    tool.uId = reinterpret_cast<UINT_PTR>(status2_);
    tool.lpszText = whole.data();
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(tooltip_, TTM_ACTIVATE, shown != text, 0);
  }
  SetLabel(status2_, shown);
  OutputShown();
}

void Win32Seam::ShowModelDialog(AppContext&) {
  if (dialog_) dialog_->ShowModal();
  // Runs even when no dialog is set.
  DialogClosed();
}

}  // namespace kestrel::win32

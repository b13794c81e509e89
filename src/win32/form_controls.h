#pragma once

#include <windows.h>

#include <functional>
#include <string_view>
#include <vector>

#include "front/forms.h"
#include "front/layout.h"

namespace kestrel::win32 {

// The layout of a window: the monitor's DPI and the one scale factor at which every text fits.
// 15 twips are one pixel at 96 dpi and scale 1.
struct Metrics {
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
  double scale = 1.0;
  double Factor() const { return scale * dpi / USER_DEFAULT_SCREEN_DPI; }
  int Px(int twips) const;
  RECT Rect(const front::TwipsRect& twips) const;
};

// The child windows of one form: made in the form's order, each with the control id
// firstId + its index, in the keyboard focus order of the form, placed at its twips rectangle.
class FormControls {
 public:
  // Makes a control of a kind the window makes itself (a grid) with this control id.
  using MakeOwn = std::function<HWND(const front::Control& control, int id)>;
  void Create(const front::Form& form, HWND parent, int firstId, const MakeOwn& makeOwn = {});

  const front::Form& form() const { return *form_; }
  HWND Find(std::string_view name) const;
  // The control of a control id, or null.
  const front::Control* ControlOfId(int id) const;
  int IdOf(std::string_view name) const;
  // The control that has the focus when the form opens.
  HWND FirstFocus() const;

  void Place(const Metrics& metrics) const;
  // The same in a client area of this size, each control as its anchor follows it.
  void Place(const Metrics& metrics, SIZE client) const;
  // The client area at the layout: the form's, widened where the window's title bar needs more
  // to show the whole title.
  SIZE ClientSize(const Metrics& metrics, bool toolWindow) const;

 private:
  const front::Form* form_ = nullptr;
  int firstId_ = 0;
  std::vector<HWND> windows_;
};

// The class of a vertical line: one pixel wide, drawn by inverting the dialog colour beneath.
inline constexpr wchar_t kLineClass[] = L"KestrelLine";

}  // namespace kestrel::win32

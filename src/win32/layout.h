#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <string_view>

#include "front/forms.h"

namespace kestrel::win32 {

// The DPI of a window's monitor (the system's for no window).
UINT DpiOf(HWND window);

// The font the system uses in dialogs and message boxes (lfMessageFont of NONCLIENTMETRICSW)
// at a DPI. The caller owns it.
HFONT CreateMessageFont(UINT dpi);

// Measures texts in one font on a screen DC; the rules of what fits are the controls' own.
class TextMeasure {
 public:
  TextMeasure(HFONT font, UINT dpi);
  ~TextMeasure();
  TextMeasure(const TextMeasure&) = delete;
  TextMeasure& operator=(const TextMeasure&) = delete;

  SIZE Extent(std::wstring_view text) const;
  int LineHeight() const;
  // Whether `text` is drawn whole by a control of that kind and size in pixels.
  bool Fits(front::ControlKind kind, std::wstring_view text, SIZE room) const;

 private:
  HDC dc_;
  HGDIOBJ previous_;
  UINT dpi_;
};

// The least client width at which a window of `form` shows its whole title at a DPI: the
// common title bar rule with the system's caption font and caption buttons (the small ones of
// a tool window), less the window's frame.
int TitleClientWidth(const front::Form& form, UINT dpi, bool toolWindow);

// The one scale factor of these forms at a DPI: the smallest of the common rule at which every
// text fits `font` (made for that DPI) and the menu bar, `menuBarWidth` pixels wide at that DPI
// (none: 0), fits.
double LayoutScale(std::span<const front::Form* const> forms, UINT dpi, HFONT font,
                   int menuBarWidth);

}  // namespace kestrel::win32

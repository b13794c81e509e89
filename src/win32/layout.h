#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kestrel::win32 {

// The kinds of controls a form places; each has its own rule for a caption that fits.
enum class ControlKind { kLabel, kButton, kOption, kLine };

// Pixels per twip at a layout: 15 twips are one pixel at 96 dpi and scale 1.
struct Metrics {
  UINT dpi = USER_DEFAULT_SCREEN_DPI;
  double scale = 1.0;
  int Px(int twips) const;
  RECT Rect(int left, int top, int width, int height) const;
};

// The DPI of a window's monitor (the system's for no window).
UINT DpiOf(HWND window);

// The font the system uses in dialogs and message boxes (lfMessageFont of NONCLIENTMETRICSW)
// at a DPI. The caller owns it.
HFONT CreateMessageFont(UINT dpi);
// The font of small (tool window) captions, or of normal ones, at a DPI. The caller owns it.
HFONT CreateCaptionFont(UINT dpi, bool small);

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
  bool Fits(ControlKind kind, std::wstring_view text, SIZE room) const;

 private:
  HDC dc_;
  HGDIOBJ previous_;
  UINT dpi_;
};

// Whether a window caption fits a title bar of that outer width, beside the window's icon (for
// a normal window) and its `boxes` caption buttons.
bool TitleFits(std::wstring_view title, int windowWidth, UINT dpi, bool toolWindow, int boxes);

}  // namespace kestrel::win32

#include "win32/layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "front/layout.h"
#include "win32/win32_text.h"

namespace kestrel::win32 {

namespace {

// Pixels at 96 dpi, scaled to the DPI in use.
int DpiPx(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

// Between an option's round box and its caption.
constexpr int kOptionGap = 4;
// Room a title bar keeps besides the frame at each end, and after the window's icon.
constexpr int kTitlePadding = 4;
constexpr int kIconGap = 4;

NONCLIENTMETRICSW NonClientMetrics(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  }
  return metrics;
}

}  // namespace

UINT DpiOf(HWND window) {
  const UINT dpi = window ? GetDpiForWindow(window) : GetDpiForSystem();
  return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

HFONT CreateMessageFont(UINT dpi) {
  const NONCLIENTMETRICSW metrics = NonClientMetrics(dpi);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

TextMeasure::TextMeasure(HFONT font, UINT dpi)
    : dc_(CreateCompatibleDC(nullptr)), previous_(SelectObject(dc_, font)), dpi_(dpi) {}

TextMeasure::~TextMeasure() {
  SelectObject(dc_, previous_);
  DeleteDC(dc_);
}

SIZE TextMeasure::Extent(std::wstring_view text) const {
  SIZE size{0, LineHeight()};
  if (!text.empty()) {
    GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
  }
  return size;
}

int TextMeasure::LineHeight() const {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc_, &metrics);
  return metrics.tmHeight;
}

bool TextMeasure::Fits(front::ControlKind kind, std::wstring_view text, SIZE room) const {
  using front::ControlKind;
  switch (kind) {
    case ControlKind::kVerticalLine:
    case ControlKind::kList:
    case ControlKind::kEdit:
    case ControlKind::kGrid:
    case ControlKind::kProgress:
      return true;
    case ControlKind::kLabel: {
      const SIZE size = Extent(text);
      return size.cx <= room.cx && size.cy <= room.cy;
    }
    case ControlKind::kOption: {
      const int box = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi_);
      const SIZE size = Extent(text);
      return box + DpiPx(kOptionGap, dpi_) + size.cx <= room.cx && size.cy <= room.cy;
    }
    case ControlKind::kButton: {
      // The caption wraps at blanks, as a multi-line button draws it, within the button less
      // the common margin at every edge; a word wider than that is not broken and does not fit.
      const front::PixelRect inner = front::CaptionRoom({0, 0, room.cx, room.cy});
      RECT need{0, 0, inner.width, 0};
      if (need.right <= 0) return false;
      DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &need,
                DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
      return need.right <= inner.width && need.bottom <= inner.height;
    }
  }
  return true;
}

int TitleClientWidth(const front::Form& form, UINT dpi, bool toolWindow) {
  const NONCLIENTMETRICSW metrics = NonClientMetrics(dpi);
  const HFONT font =
      CreateFontIndirectW(toolWindow ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont);
  int text;
  {
    const TextMeasure measure(font, dpi);
    text = measure.Extent(Widen(form.caption)).cx;
  }
  DeleteObject(font);
  const int frame = GetSystemMetricsForDpi(SM_CXFIXEDFRAME, dpi);
  const front::TitleBarMetrics bar{
      .buttonWidth = toolWindow ? metrics.iSmCaptionWidth : metrics.iCaptionWidth,
      .iconWidth = GetSystemMetricsForDpi(SM_CXSMICON, dpi) + DpiPx(kIconGap, dpi),
      .margin = frame + DpiPx(kTitlePadding, dpi)};
  return front::TitleBarWidth(text, form.titleBar, bar) - 2 * frame;
}

double LayoutScale(std::span<const front::Form* const> forms, UINT dpi, HFONT font,
                   int menuBarWidth) {
  const TextMeasure measure(font, dpi);
  // The common rule gives each control its room at 96 dpi; the texts are measured in the font
  // of this DPI, so the room is taken at this DPI too, less a pixel for the rounding of each
  // side at either size.
  const auto atDpi = [dpi](int pixels) {
    const int scaled = MulDiv(pixels, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
    return dpi == USER_DEFAULT_SCREEN_DPI ? scaled : scaled - 1;
  };
  front::TextMeasure rule;
  rule.fits = [&](const front::Form&, const front::Control& control, std::string_view text,
                  int width, int height) {
    return measure.Fits(control.kind, Widen(text), SIZE{atDpi(width), atDpi(height)});
  };
  rule.menuBarWidth = [&] {
    return MulDiv(menuBarWidth, USER_DEFAULT_SCREEN_DPI, static_cast<int>(dpi)) + 1;
  };
  return front::LayoutScale(forms, rule);
}

}  // namespace kestrel::win32

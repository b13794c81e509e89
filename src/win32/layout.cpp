#include "win32/layout.h"

#include <cmath>

namespace kestrel::win32 {

namespace {

constexpr double kTwipsPerPixel = 15.0;

// Pixels at 96 dpi, scaled to the DPI in use.
int DpiPx(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

// Room a push button keeps around its caption: border and focus rectangle.
constexpr int kButtonMargin = 3;
// Between an option's round box and its caption.
constexpr int kOptionGap = 4;
// Room a title bar keeps besides the title and the boxes: the edges and the gaps between them.
constexpr int kTitlePadding = 12;

NONCLIENTMETRICSW NonClientMetrics(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  }
  return metrics;
}

}  // namespace

int Metrics::Px(int twips) const {
  return static_cast<int>(
      std::lround(twips * scale * dpi / USER_DEFAULT_SCREEN_DPI / kTwipsPerPixel));
}

RECT Metrics::Rect(int left, int top, int width, int height) const {
  return RECT{Px(left), Px(top), Px(left) + Px(width), Px(top) + Px(height)};
}

UINT DpiOf(HWND window) {
  const UINT dpi = window ? GetDpiForWindow(window) : GetDpiForSystem();
  return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

HFONT CreateMessageFont(UINT dpi) {
  const NONCLIENTMETRICSW metrics = NonClientMetrics(dpi);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

HFONT CreateCaptionFont(UINT dpi, bool small) {
  const NONCLIENTMETRICSW metrics = NonClientMetrics(dpi);
  return CreateFontIndirectW(small ? &metrics.lfSmCaptionFont : &metrics.lfCaptionFont);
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

bool TextMeasure::Fits(ControlKind kind, std::wstring_view text, SIZE room) const {
  switch (kind) {
    case ControlKind::kLine:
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
      // The caption wraps at blanks, as a multi-line button draws it; a word wider than the
      // button is not broken and does not fit.
      const int margin = DpiPx(kButtonMargin, dpi_);
      RECT need{0, 0, room.cx - 2 * margin, 0};
      if (need.right <= 0) return false;
      DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &need,
                DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
      return need.right <= room.cx - 2 * margin && need.bottom <= room.cy - 2 * margin;
    }
  }
  return true;
}

bool TitleFits(std::wstring_view title, int windowWidth, UINT dpi, bool toolWindow, int boxes) {
  const HFONT font = CreateCaptionFont(dpi, toolWindow);
  bool fits;
  {
    const TextMeasure measure(font, dpi);
    const int box = GetSystemMetricsForDpi(toolWindow ? SM_CXSMSIZE : SM_CXSIZE, dpi);
    const int icon = toolWindow ? 0 : GetSystemMetricsForDpi(SM_CXSMICON, dpi);
    const int frame = 2 * GetSystemMetricsForDpi(SM_CXFIXEDFRAME, dpi);
    fits = measure.Extent(title).cx + icon + boxes * box + frame + DpiPx(kTitlePadding, dpi) <=
           windowWidth;
  }
  DeleteObject(font);
  return fits;
}

}  // namespace kestrel::win32

#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "front/forms.h"

namespace kestrel::front {

inline constexpr double kTwipsPerPixel = 15.0;
// The least room between a button's caption and each edge of the button, in pixels.
inline constexpr int kCaptionMargin = 4;

// A button's room for its caption: the button less kCaptionMargin at every edge.
PixelRect CaptionRoom(const PixelRect& button);

// A title bar's measures on a platform, in pixels.
struct TitleBarMetrics {
  int buttonWidth = 0;  // each button, with its spacing
  int iconWidth = 0;    // the window's icon, with its spacing
  int margin = 0;       // at each end of the bar
};
// The width a title bar needs to show a title of `textWidth` pixels whole beside its icon and
// buttons; a window at least this wide shows its whole title.
int TitleBarWidth(int textWidth, const TitleBar& bar, const TitleBarMetrics& metrics);
// The width of a form's client area at a layout scale, widened where its title bar needs more
// (`titleBarWidth`, from TitleBarWidth) so that the whole title shows; the controls keep their
// places and the room added lies at the right.
int FittedClientWidth(const Form& form, double scale, int titleBarWidth);

// A rectangle in twips at a layout scale, in pixels (each side rounded on its own).
PixelRect ScaledRect(const TwipsRect& twips, double scale);
// The client area of a form at a layout scale.
PixelRect ScaledClient(const Form& form, double scale);

// A control's place at a layout scale in a client area of `clientWidth` x `clientHeight`
// pixels, as its anchor follows the area from the form's own size.
PixelRect AnchoredRect(const Form& form, const Control& control, double scale, int clientWidth,
                       int clientHeight);

// What a front end knows of its fonts and controls, for the scale rule.
struct TextMeasure {
  // Whether `text` is drawn whole on `control` of `form` when the control has this room in
  // pixels (the part of it that lies within the form's client area).
  std::function<bool(const Form& form, const Control& control, std::string_view text, int roomWidth,
                     int roomHeight)>
      fits;
  // The width in pixels that the menu bar's top row needs.
  std::function<int()> menuBarWidth;
};

// The layout scale: the smallest factor from 1 up in steps of 0.025 at which every text of
// every form fits: captions, options and the status labels' longest texts, and the menu bar
// within its form's width. Controls that are not seen are
// not checked. Stops at 8.
double LayoutScale(std::span<const Form* const> forms, const TextMeasure& measure);

}  // namespace kestrel::front

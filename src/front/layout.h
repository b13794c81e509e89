#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "front/forms.h"

namespace kestrel::front {

inline constexpr double kTwipsPerPixel = 15.0;

// A rectangle in twips at a layout scale, in pixels (each side rounded on its own).
PixelRect ScaledRect(const TwipsRect& twips, double scale);
// The client area of a form at a layout scale.
PixelRect ScaledClient(const Form& form, double scale);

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
// within its form's width. Controls that are not seen are not checked. Stops at 8.
double LayoutScale(std::span<const Form* const> forms, const TextMeasure& measure);

}  // namespace kestrel::front

/*
 * Converts form measures from twips to pixels at a layout scale and finds the scale at which the
 * texts fit. LayoutScale tries rising scales and has FormFits check each form, which leaves the
 * measuring of text to the front end's TextMeasure. Once a scale is chosen, AnchoredRect and
 * FittedClientWidth start from the scaled client area and allow for a window larger than it.
 */
#include "front/layout.h"

#include <algorithm>
#include <cmath>

namespace kestrel::front {

namespace {

constexpr double kScaleStep = 0.025;
constexpr int kLastStep = 280;  // scale 8

// Rounds to the nearest pixel: 100 twips at scale 1 are 6.67, hence 7.
int Scaled(int twips, double scale) {
  return static_cast<int>(std::lround(twips * scale / kTwipsPerPixel));
}

bool FormFits(const Form& form, double scale, const TextMeasure& measure) {
  const PixelRect client = ScaledClient(form, scale);
  for (const Control& control : form.controls) {
    if (!control.seen || control.kind == ControlKind::kVerticalLine ||
        control.kind == ControlKind::kGrid || control.kind == ControlKind::kProgress) {
      continue;
    }
    const PixelRect rect = ScaledRect(control.twips, scale);
    // Only the part inside the client area counts: a control at 90 with width 30 in a client 100
    // wide has room for 10, and one wholly outside has 0.
    const int width =
        std::max(0, std::min(rect.left + rect.width, client.width) - std::max(rect.left, 0));
    const int height =
        std::max(0, std::min(rect.top + rect.height, client.height) - std::max(rect.top, 0));
    // When a control lists fit texts, only those are measured and its caption is not.
    if (control.fitTexts.empty()) {
      if (!measure.fits(form, control, control.caption, width, height)) return false;
    }
    for (const std::string& text : control.fitTexts) {
      if (!measure.fits(form, control, text, width, height)) return false;
    }
  }
  return !form.menuBar || !measure.menuBarWidth || measure.menuBarWidth() <= client.width;
}

}  // namespace

PixelRect ScaledRect(const TwipsRect& twips, double scale) {
  return {Scaled(twips.left, scale), Scaled(twips.top, scale), Scaled(twips.width, scale),
          Scaled(twips.height, scale)};
}

PixelRect CaptionRoom(const PixelRect& button) {
  return {button.left + kCaptionMargin, button.top + kCaptionMargin,
          std::max(0, button.width - 2 * kCaptionMargin),
          std::max(0, button.height - 2 * kCaptionMargin)};
}

int TitleBarWidth(int textWidth, const TitleBar& bar, const TitleBarMetrics& metrics) {
  return 2 * metrics.margin + (bar.icon ? metrics.iconWidth : 0) + textWidth +
         bar.buttons * metrics.buttonWidth;
}

int FittedClientWidth(const Form& form, double scale, int titleBarWidth) {
  return std::max(ScaledClient(form, scale).width, titleBarWidth);
}

PixelRect ScaledClient(const Form& form, double scale) {
  return ScaledRect({0, 0, form.clientWidth, form.clientHeight}, scale);
}

PixelRect AnchoredRect(const Form& form, const Control& control, double scale, int clientWidth,
                       int clientHeight) {
  PixelRect rect = ScaledRect(control.twips, scale);
  const PixelRect client = ScaledClient(form, scale);
  // Both differences are negative when the area is smaller than the scaled form, which is why the
  // sizes below stop at 0.
  const int wider = clientWidth - client.width;
  const int higher = clientHeight - client.height;
  switch (control.anchor) {
    case Anchor::kNone:
      break;
    case Anchor::kGrow:
      rect.width = std::max(0, rect.width + wider);
      rect.height = std::max(0, rect.height + higher);
      break;
    case Anchor::kBottomRow:
      rect.top += higher;
      rect.width = std::max(0, rect.width + wider);
      break;
  }
  return rect;
}

double LayoutScale(std::span<const Form* const> forms, const TextMeasure& measure) {
  for (int step = 0;; ++step) {
    // Computed from the step number rather than summed, so rounding errors do not pile up. Rising
    // steps make the first fit the smallest; no forms at all give 1.
    const double scale = 1.0 + step * kScaleStep;
    // The last scale is returned without a check, which ends the loop even when some text fits at
    // no scale.
    if (step == kLastStep) return scale;
    if (std::all_of(forms.begin(), forms.end(),
                    [&](const Form* form) { return FormFits(*form, scale, measure); })) {
      return scale;
    }
  }
}

}  // namespace kestrel::front

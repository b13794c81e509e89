#include "front/layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kestrel::front {
namespace {

// A font of fixed-width glyphs: `glyph` pixels a byte, one line `line` pixels high.
TextMeasure FixedFont(int glyph, int line, std::set<std::string>* checked = nullptr,
                      int menuBar = 0) {
  TextMeasure measure;
  measure.fits = [=](const Form&, const Control& control, std::string_view text, int width,
                     int height) {
    if (checked) checked->insert(control.name);
    return static_cast<int>(text.size()) * glyph <= width && line <= height;
  };
  measure.menuBarWidth = [=] { return menuBar; };
  return measure;
}

Form OneLabel(std::string caption, TwipsRect twips, int clientWidth = 3000) {
  Form form;
  form.name = "f";
  form.clientWidth = clientWidth;
  form.clientHeight = 3000;
  form.controls.push_back({"Label", ControlKind::kLabel, std::move(caption), twips});
  return form;
}

TEST(LayoutScaleTest, SmallestStepAtWhichEveryTextFits) {
  const struct {
    const char* name;
    Form form;
    int glyph;
    double scale;
  } cases[] = {
      // 10 bytes at 6 pixels in 60 pixels (900 twips): fits at once.
      {"fits", OneLabel("0123456789", {0, 0, 900, 300}), 6, 1.0},
      // 60 pixels needed, 40 given: 1.5 is the first step with 60.
      {"grows", OneLabel("0123456789", {0, 0, 600, 300}), 6, 1.5},
      // 61 pixels needed: 600 twips give 61 pixels (60.5 rounded up) first at 1.525.
      {"rounds", OneLabel(std::string(61, 'x'), {0, 0, 600, 300}), 1, 1.525},
      // Only the part within the client area counts: 1500 of 3000 twips lie outside.
      {"cut by the client", OneLabel("0123456789", {1500, 0, 3000, 300}), 6, 1.0},
      {"cut further", OneLabel("0123456789", {2400, 0, 3000, 300}), 6, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Form* forms[] = {&c.form};
    EXPECT_DOUBLE_EQ(LayoutScale(forms, FixedFont(c.glyph, 10)), c.scale);
  }
  // A text that never fits stops the growth at 8.
  const Form never = OneLabel(std::string(1000, 'x'), {0, 0, 15, 15});
  const Form* forms[] = {&never};
  EXPECT_NEAR(LayoutScale(forms, FixedFont(6, 10)), 8.0, 1e-9);
}

TEST(LayoutScaleTest, StatusSamplesUnseenControlsAndTheMenuBar) {
  Form form = OneLabel("", {0, 0, 600, 300});
  form.controls[0].fitTexts = {"short", "0123456789"};
  form.controls.push_back(
      {"Hidden", ControlKind::kButton, std::string(500, 'x'), {0, 0, 15, 15}, {}, {}, false});
  form.controls.push_back({"Line", ControlKind::kVerticalLine, "", {0, 0, 15, 15}});
  const Form* forms[] = {&form};
  std::set<std::string> checked;
  // The longest sample decides; the unseen button and the line are never measured.
  EXPECT_DOUBLE_EQ(LayoutScale(forms, FixedFont(6, 10, &checked)), 1.5);
  EXPECT_EQ(checked, std::set<std::string>{"Label"});

  // The menu bar of 300 pixels in a client of 3000 twips: 200 pixels at 1, 300 at 1.5.
  form.menuBar = true;
  EXPECT_DOUBLE_EQ(LayoutScale(forms, FixedFont(1, 10, nullptr, 300)), 1.5);
}

TEST(LayoutScaleTest, OneScaleForAllForms) {
  const Form small = OneLabel("0123456789", {0, 0, 900, 300});
  const Form tight = OneLabel("0123456789", {0, 0, 600, 300});
  const Form* forms[] = {&small, &tight};
  EXPECT_DOUBLE_EQ(LayoutScale(forms, FixedFont(6, 10)), 1.5);
  EXPECT_EQ(ScaledRect({1920, 480, 1335, 495}, 1.5), (PixelRect{192, 48, 134, 50}));
}

}  // namespace
}  // namespace kestrel::front

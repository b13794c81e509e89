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

// A form of 3000 x 3000 twips (200 x 200 pixels at 1) in a client area of another size: a plain
// control stays, a growing one keeps its distances to the right and bottom edges, a bottom
// row keeps its distance to the bottom and grows in width; none gets a negative size.
TEST(AnchoredRectTest, ControlsFollowTheClientAreaAsTheirAnchorsSay) {
  Form form = OneLabel("", {150, 150, 600, 300});
  form.controls.push_back(
      {"Grid", ControlKind::kGrid, "", {150, 600, 2700, 1800}, {}, {}, true, Anchor::kGrow});
  form.controls.push_back({"Status",
                           ControlKind::kLabel,
                           "",
                           {150, 2550, 2700, 300},
                           {},
                           {},
                           true,
                           Anchor::kBottomRow});
  struct Case {
    int width, height;
    PixelRect label, grid, status;
  };
  const Case cases[] = {
      {200, 200, {10, 10, 40, 20}, {10, 40, 180, 120}, {10, 170, 180, 20}},
      {300, 250, {10, 10, 40, 20}, {10, 40, 280, 170}, {10, 220, 280, 20}},
      {100, 100, {10, 10, 40, 20}, {10, 40, 80, 20}, {10, 70, 80, 20}},
      {5, 5, {10, 10, 40, 20}, {10, 40, 0, 0}, {10, -25, 0, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(AnchoredRect(form, form.controls[0], 1.0, c.width, c.height), c.label);
    EXPECT_EQ(AnchoredRect(form, form.controls[1], 1.0, c.width, c.height), c.grid);
    EXPECT_EQ(AnchoredRect(form, form.controls[2], 1.0, c.width, c.height), c.status);
  }
  // At another scale the form's own size is the scaled one.
  EXPECT_EQ(AnchoredRect(form, form.controls[1], 1.5, 300, 300), (PixelRect{15, 60, 270, 180}));
}

}  // namespace
}  // namespace kestrel::front

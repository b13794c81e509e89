#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "front/commands.h"

namespace kestrel::front {

// A rectangle whose unit is told by its type: a control's place in twips within its form's
// client area (15 twips are one pixel at 96 dpi), or in pixels once scaled.
template <typename Unit>
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
using TwipsRect = Rect<struct Twips>;
using PixelRect = Rect<struct Pixels>;

enum class ControlKind {
  kLabel,         // one line of text, never wrapped
  kButton,        // a command button; its caption wraps at blanks onto as many lines as it needs
  kOption,        // an option button of the form's one group
  kVerticalLine,  // one pixel wide, drawn by inverting what lies beneath it
  kList,          // a drop-down list to choose one of its entries from
  kEdit,          // a one-line text field
  kGrid,          // a view of the window's own, made and drawn by the window
  kProgress,      // a progress bar, hidden until a long command shows it
};

// How a control follows a client area larger or smaller than its form's: it keeps its place
// and size, or keeps its distances to the right and bottom edges (it grows with the window), or
// keeps its distance to the bottom edge and to the right one (a line along the bottom).
enum class Anchor { kNone, kGrow, kBottomRow };

struct Control {
  std::string name;  // the object name
  ControlKind kind;
  std::string caption;
  TwipsRect twips;
  Runs runs = {};  // what a click runs; nothing for most controls
  // The texts the control must show whole, when they are not its caption: the longest texts a
  // status label is given.
  std::vector<std::string> fitTexts = {};
  bool seen = true;  // false: lies outside the client area on purpose; its caption is not checked
  Anchor anchor = Anchor::kNone;
  // A button's access key: a letter of its caption, which Alt with that letter presses and
  // which the caption underlines (none: ""). The caption itself stays as it is. A label's
  // access key moves the focus to its buddy.
  std::string accessKey = {};
  // A label's field: the control that the label names and its access key reaches.
  std::string buddy = {};
};

// What a window's title bar holds besides its title: the window's icon at the left (not on a
// tool window), and its buttons at the right.
struct TitleBar {
  bool icon = true;
  int buttons = 3;  // minimise, maximise (greyed where the window has none) and close
};

struct Form {
  std::string_view name;  // the object name
  std::string caption;
  TitleBar titleBar = {};
  int clientWidth = 0;  // twips
  int clientHeight = 0;
  std::vector<Control> controls;  // in the order they are made
  // Object names in keyboard focus order; the first one has the focus when the form opens.
  std::vector<std::string> focusOrder;
  bool menuBar = false;  // the form carries MenuBar() above its client area

  const Control* Find(std::string_view controlName) const;
};

// The main window "Kestrel"; each button runs its command. Under the status lines a row holds
// the progress bar of a long command.
const Form& MainForm();
inline constexpr std::string_view kProgressName = "Progress";

// The model selection dialog "frmSelModel": Ok along the left edge, one option per row of the
// model table (Option1..Option7), and two buttons outside the client area that do nothing and
// take no focus. The focus goes through the options and Ok; the checked option has it when the
// dialog opens, and Enter is Ok.
const Form& ModelForm();
// The same with one more option, Option8, below the seven: `extra` names it. The dialog shows
// it while a model beyond the seven is in force, and grows by one option's row for it.
Form ModelForm(std::string_view extra);
inline constexpr std::string_view kModelOkName = "Ok";

// The option dialog of ChooseOption: one option per text in a column (Option1.., the first one
// checked), OK and Cancel below them. Its Ok and Cancel names:
inline constexpr std::string_view kTypeOkName = "OKButton";
inline constexpr std::string_view kTypeCancelName = "CancelButton";
Form TypeForm(std::string_view title, const std::vector<std::string_view>& options);

// The picture browser "Картинки": its first button, the zoom list and "go to" on the top row,
// the other buttons on the row below, the grid under them and the status line along the
// bottom; the grid and the status line grow with the window. The buttons are BrowserButtons()
// by their names.
const Form& BrowserForm();
inline constexpr std::string_view kGridName = "PictureGrid";
inline constexpr std::string_view kZoomName = "Zoom";
inline constexpr std::string_view kGoToName = "GoTo";
inline constexpr std::string_view kGoToButtonName = "GoToButton";
inline constexpr std::string_view kBrowserStatusName = "BrowserStatus";

// The object name of the option of 0-based `index` ("Option1" for 0).
std::string OptionName(std::size_t index);

// The About box's title and text.
std::string AboutTitle();
std::string_view AboutText();

}  // namespace kestrel::front

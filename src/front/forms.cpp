/*
 * Describes the program's windows as data: each Form lists its controls with their places in
 * twips, what a click runs and the focus order. The fixed forms are built on the first call and
 * then shared by reference, while those that depend on arguments are built anew and returned by
 * value. Focus order, access keys and buddies refer to controls by object name alone, so a control
 * renamed in one place must be renamed in all of them. Controls have to be in the list before
 * GiveAccessKeys runs.
 */
#include "front/forms.h"

#include <initializer_list>
#include <iterator>
#include <utility>

#include "core/model_profile.h"
#include "flash/flash_commands.h"
#include "front/browser_commands.h"
#include "front/dialog_text.h"
#include "front/version.h"

namespace kestrel::front {

namespace {

constexpr std::string_view kProgramName = "Kestrel";
constexpr std::string_view kAboutTitlePrefix = "about ";
// The breaks are bare carriage returns, which MessageText turns into '\n'.
constexpr std::string_view kAboutText =
    "Kestrel: картинки прошивок телефонов Siemens, из fullflash и обратно.\r\r"
    "Сделано командой разработчиков Kestrel.";
constexpr std::string_view kModelCaption = "Модель:";
constexpr std::string_view kOkCaption = "OK";
// Used only for the model dialog's button outside the client area; the option dialog shows
// kCancelText.
constexpr std::string_view kCancelCaption = "Cancel";

// The longest texts the status labels are given, so the layout leaves room for them.
const std::vector<std::string> kStatusSamples = {" 100% completed"};
const std::vector<std::string> kStatus2Samples = {
    "Picture:  1754  File: 6DA.gpf",
    "Picture:  1700  File: 6A4.gpf2  Adress: 1FA3957",
};

// The row added below the status lines for the progress bar: it starts under Status2, which
// reaches a little past the form's own client area.
constexpr int kProgressRow = 345;

// The model dialog's options: one row of the model table each, in a column.
constexpr int kModelOptionLeft = 480;
// From one option's top to the next: 195 for the option and 45 for the gap. The model dialog and
// the option dialog share it.
constexpr int kOptionPitch = 240;
constexpr int kModelOptionWidth = 735;
constexpr int kOptionHeight = 195;

// The option dialog: a margin around a column of options, the two buttons in a row below.
constexpr int kTypeMargin = 120;
constexpr int kTypeOptionWidth = 2400;
// Two buttons and their gap, 1095 + 210 + 1095, make 2400, the option width, so the button row
// ends flush with the options. Change these together.
constexpr int kTypeButtonWidth = 1095;
constexpr int kTypeButtonGap = 210;
constexpr int kTypeButtonHeight = 375;

// The browser: two rows of controls a margin from the edges, the grid below them to a small
// gap above the status line. Its buttons are as wide as their captions need in the dialog font.
constexpr int kBrowserMargin = 80;
constexpr int kBrowserRowHeight = 330;
constexpr int kBrowserLabelDrop = 80;  // a label's text stands level with the buttons'
constexpr int kBrowserLabelHeight = 255;
constexpr int kBrowserGap = 40;
// The last button of the second row ends at 5120 + 2080 = 7200, which leaves kBrowserMargin at the
// right. A wider button needs a wider window.
constexpr int kBrowserWidth = 7280;
constexpr int kBrowserHeight = 6000;

// Sets keys on controls already in the form; a name that matches none is passed over silently.
// WithAccessKey looks for a key byte for byte, so its case and alphabet must be those of the
// caption.
void GiveAccessKeys(Form& form,
                    std::initializer_list<std::pair<std::string_view, std::string_view>> keys) {
  for (const auto& [name, key] : keys) {
    for (Control& control : form.controls) {
      if (control.name == name) control.accessKey = key;
    }
  }
}

// Every name in the model table, given to the layout as texts the Mobile label must show whole,
// since its own caption is empty.
std::vector<std::string> ModelNames() {
  std::vector<std::string> names;
  for (const ModelProfile& model : ModelTable()) names.emplace_back(model.name);
  return names;
}

Form MakeMainForm() {
  Form form{.name = kProgramName,
            .caption = std::string(kProgramName) + " " + std::string(kVersion),
            .titleBar = {},
            .clientWidth = 3465,
            .clientHeight = 3570 + kProgressRow,
            .controls = {},
            .focusOrder = {"Make", "SaveGPFs", "PITextact"},
            .menuBar = true};
  using enum ControlKind;
  // Status2 ends at 3360 + 255 = 3615, the progress bar runs from 3660 to 3855, and the client
  // area ends at 3570 + 345 = 3915. The bar thus has 60 twips free below it, as it has on its left
  // and right.
  form.controls = {
      {"Label1", kLabel, "Работа с Fullflash:", {0, 120, 1455, 255}},
      {"Label2", kLabel, "Работа с файлами:", {1680, 120, 1455, 255}},
      {"Line1", kVerticalLine, "", {1560, 0, 15, 2880}},
      {"Make", kButton, "Слепить GPFки", {1920, 480, 1335, 495}, Command(&BuildPitAndPb)},
      {"SaveGPFs", kButton, "Сохранить GPFки", {120, 480, 1215, 495}, Command(&ExtractPictures)},
      {"PITextact", kButton, "Сохранить  PIT и PB", {120, 1080, 1215, 495}, Command(&SavePitAndPb)},
      {"Status", kLabel, "", {0, 3000, 1215, 255}, {}, kStatusSamples},
      {"Mobile", kLabel, "", {3000, 3000, 405, 255}, {}, ModelNames()},
      {"Status2",
       kLabel,
       "",
       {0, 3360, 3495, 255},
       Action(WindowAction::kShowStatus2),
       kStatus2Samples},
      {std::string(kProgressName), kProgress, "", {60, 3660, 3345, 195}},
  };
  // Unique in the window together with the menu bar's ("Файл", "Конвертер", "О проге..").
  GiveAccessKeys(form, {{"Make", "С"}, {"SaveGPFs", "G"}, {"PITextact", "P"}});
  return form;
}

// `extra`: the name of one more option below the seven, or empty for none; the client area
// and Ok grow by one option's pitch for it.
Form MakeModelForm(std::string_view extra) {
  // With the seven models the last option ends at 6 * 240 + 195 = 1635, inside the height of 1650.
  // An eighth ends at 1875, inside 1890, which is why the height grows by exactly one pitch.
  const std::size_t options = kModelCount + (extra.empty() ? 0 : 1);
  const int grown = extra.empty() ? 0 : kOptionPitch;
  Form form{.name = "frmSelModel",
            .caption = std::string(kModelCaption),
            // A tool window: a narrow title bar with a close box alone.
            .titleBar = {.icon = false, .buttons = 1},
            .clientWidth = 1170,
            .clientHeight = 1650 + grown,
            .controls = {},
            .focusOrder = {},
            .menuBar = false};
  using enum ControlKind;
  // This is not the button that closes the dialog; that one is kModelOkName, added last. Its left
  // edge of 4680 lies far beyond the client width of 1170, so seen is false and its caption goes
  // unchecked.
  form.controls.push_back(
      {"OKButton", kButton, std::string(kOkCaption), {4680, 120, 1215, 375}, {}, {}, false});
  form.controls.push_back({"CancelButton",
                           kButton,
                           std::string(kCancelCaption),
                           {4680, 600, 1215, 375},
                           {},
                           {},
                           false});
  for (std::size_t row = 0; row < options; ++row) {
    const int top = static_cast<int>(row) * kOptionPitch;
    // Only the row just past the table takes `extra`, and such a row exists only when `extra` is
    // not empty.
    const std::string_view caption = row < kModelCount ? ModelTable()[row].name : extra;
    form.controls.push_back({OptionName(row),
                             kOption,
                             std::string(caption),
                             {kModelOptionLeft, top, kModelOptionWidth, kOptionHeight}});
    // The name is added in step with the control, so focus goes down the column; Ok follows after
    // the loop.
    form.focusOrder.push_back(OptionName(row));
  }
  form.controls.push_back({std::string(kModelOkName),
                           kButton,
                           std::string(kOkCaption),
                           {0, 0, 375, 1575 + grown},
                           Action(WindowAction::kCloseDialog)});
  form.focusOrder.emplace_back(kModelOkName);
  return form;
}

Form MakeBrowserForm() {
  Form form{.name = "PictureBrowser",
            .caption = std::string(kBrowserTitle),
            .titleBar = {},
            .clientWidth = kBrowserWidth,
            .clientHeight = kBrowserHeight,
            .controls = {},
            .focusOrder = {},
            .menuBar = false};
  using enum ControlKind;
  // Buttons and places are paired by index, so the order of BrowserButtons() decides which button
  // gets which place. The list must not be empty, as its first entry also opens the focus order.
  const auto buttons = BrowserButtons();
  // Left edge and width of each button, in their order: the first on the top row, the rest
  // on the row below.
  constexpr std::pair<int, int> kButtonPlaces[] = {{80, 895},   {80, 1335},   {1505, 1120},
                                                   {2705, 880}, {3665, 1360}, {5120, 2080}};
  // Counts the places, not the buttons. The loop below stops at the shorter list, so a seventh
  // button needs a seventh place to get a control.
  static_assert(std::size(kButtonPlaces) == 6);
  const int top = kBrowserMargin;
  // The second row starts at 80 + 330 + 80 = 490, and the labels of the first row at 80 + 80 =
  // 160.
  const int second = top + kBrowserRowHeight + kBrowserMargin;
  const int label = top + kBrowserLabelDrop;
  for (std::size_t i = 0; i < buttons.size() && i < std::size(kButtonPlaces); ++i) {
    const auto [left, width] = kButtonPlaces[i];
    form.controls.push_back({std::string(buttons[i].name),
                             kButton,
                             std::string(buttons[i].caption),
                             {left, i == 0 ? top : second, width, kBrowserRowHeight}});
  }
  form.controls.push_back(
      {"ZoomLabel", kLabel, std::string(kZoomCaption), {1135, label, 735, kBrowserLabelHeight}});
  form.controls.push_back({std::string(kZoomName), kList, "", {1975, top, 665, kBrowserRowHeight}});
  form.controls.push_back(
      {"GoToLabel", kLabel, std::string(kGoToCaption), {2800, label, 560, kBrowserLabelHeight}});
  form.controls.push_back({std::string(kGoToName), kEdit, "", {3440, top, 665, kBrowserRowHeight}});
  form.controls.push_back({std::string(kGoToButtonName),
                           kButton,
                           std::string(kGoToButtonCaption),
                           {4185, top, 945, kBrowserRowHeight}});
  // The grid gets what the rows leave: it starts at 490 + 330 + 80 = 900, the status line at 6000
  // - 40 - 255 = 5705, and the grid's height is 5705 - 40 - 900 = 4765. Changing a row height or
  // the window height moves all of these along.
  const int gridTop = second + kBrowserRowHeight + kBrowserMargin;
  const int statusTop = kBrowserHeight - kBrowserGap - kBrowserLabelHeight;
  const int wide = kBrowserWidth - 2 * kBrowserMargin;
  // The empty braces stand for runs and fitTexts, which must be filled in to reach seen and the
  // anchor. With kGrow the grid takes up all the height a larger window adds.
  form.controls.push_back({std::string(kGridName),
                           kGrid,
                           "",
                           {kBrowserMargin, gridTop, wide, statusTop - kBrowserGap - gridTop},
                           {},
                           {},
                           true,
                           Anchor::kGrow});
  // Keeps its height and follows the bottom edge, so it stays clear of the growing grid above it.
  form.controls.push_back({std::string(kBrowserStatusName),
                           kLabel,
                           "",
                           {kBrowserMargin, statusTop, wide, kBrowserLabelHeight},
                           {},
                           {},
                           true,
                           Anchor::kBottomRow});
  // The labels name the field after them, which their keys reach.
  for (Control& control : form.controls) {
    // A buddy is stored as a name, so the field may stand before or after its label in the list.
    if (control.name == "ZoomLabel") control.buddy = kZoomName;
    if (control.name == "GoToLabel") control.buddy = kGoToName;
  }
  // Each letter is used once, ignoring case too, because Alt with a letter should reach a single
  // control. A new key must differ from all nine.
  GiveAccessKeys(form, {{"ZoomLabel", "М"},
                        {"GoToLabel", "Н"},
                        {"BrowseFolder", "П"},
                        {"Export", "Э"},
                        {"Replace", "З"},
                        {"Revert", "В"},
                        {"ExportAll", "е"},
                        {"ReplaceAll", "и"},
                        {kGoToButtonName, "й"}});
  // Tab goes along the rows as they stand on screen, the grid last.
  form.focusOrder = {std::string(buttons[0].name), std::string(kZoomName), std::string(kGoToName),
                     std::string(kGoToButtonName)};
  // Starts at 1 because the first button already opens the order, ahead of the zoom list.
  for (std::size_t i = 1; i < buttons.size(); ++i) form.focusOrder.emplace_back(buttons[i].name);
  form.focusOrder.emplace_back(kGridName);
  return form;
}

}  // namespace

// Gives the first control of that name, or null when there is none. The pointer leads into
// `controls`, so it ends with the form or with a change to that list; keep a form returned by
// value alive while using it.
const Control* Form::Find(std::string_view controlName) const {
  for (const Control& control : controls) {
    if (control.name == controlName) return &control;
  }
  return nullptr;
}

// Both dialogs with options name them here, for their controls and their focus order alike, so the
// two cannot drift apart.
std::string OptionName(std::size_t index) { return "Option" + std::to_string(index + 1); }

const Form& MainForm() {
  // Built on the first call, which copies the status samples. Those are set up at program start,
  // so a static initialiser in another source file must not call this.
  static const Form form = MakeMainForm();
  return form;
}

const Form& ModelForm() {
  static const Form form = MakeModelForm("");
  return form;
}

// By value, since the form differs with `extra`; an empty `extra` gives the same layout as the
// shared form.
Form ModelForm(std::string_view extra) { return MakeModelForm(extra); }

const Form& BrowserForm() {
  static const Form form = MakeBrowserForm();
  return form;
}

// The height depends on the number of options, so it stays 0 until the column and the buttons are
// placed. `top` runs down the dialog and marks where the next control goes.
Form TypeForm(std::string_view title, const std::vector<std::string_view>& options) {
  Form form{.name = "frmType",
            .caption = std::string(title),
            .titleBar = {.icon = true, .buttons = 1},
            .clientWidth = 2 * kTypeMargin + kTypeOptionWidth,
            .clientHeight = 0,
            .controls = {},
            .focusOrder = {},
            .menuBar = false};
  using enum ControlKind;
  int top = kTypeMargin;
  for (std::size_t i = 0; i < options.size(); ++i) {
    form.controls.push_back({OptionName(i),
                             kOption,
                             std::string(options[i]),
                             {kTypeMargin, top, kTypeOptionWidth, kOptionHeight}});
    form.focusOrder.push_back(OptionName(i));
    top += kOptionPitch;
  }
  // The loop has left a gap of 45 below the last option; this replaces it with a full margin. For
  // two options, top goes 120, 360, 600 and then 675, which is 120 below the second option's end
  // at 555.
  top += kTypeMargin - (kOptionPitch - kOptionHeight);
  form.controls.push_back({std::string(kTypeOkName),
                           kButton,
                           std::string(kOkCaption),
                           {kTypeMargin, top, kTypeButtonWidth, kTypeButtonHeight},
                           Action(WindowAction::kCloseDialog)});
  // Ok and Cancel run the same closing action, so only their names tell which one was pressed.
  form.controls.push_back(
      {std::string(kTypeCancelName),
       kButton,
       std::string(kCancelText),
       {kTypeMargin + kTypeButtonWidth + kTypeButtonGap, top, kTypeButtonWidth, kTypeButtonHeight},
       Action(WindowAction::kCloseDialog)});
  form.focusOrder.emplace_back(kTypeOkName);
  form.focusOrder.emplace_back(kTypeCancelName);
  // For two options this is 675 + 375 + 120 = 1170.
  form.clientHeight = top + kTypeButtonHeight + kTypeMargin;
  return form;
}

// Takes the main window's caption, version included, and so builds the main form if nothing has
// asked for it yet.
std::string AboutTitle() { return std::string(kAboutTitlePrefix) + MainForm().caption; }
std::string_view AboutText() { return kAboutText; }

}  // namespace kestrel::front

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_context.h"
#include "front/browser_grid.h"
#include "front/command_progress.h"
#include "front/forms.h"
#include "front/kept_settings.h"
#include "front/picture_browser.h"
#include "scripted_dialogs.h"
#include "scripted_seam.h"

namespace kestrel::testing {

// An entry of the menu bar as a window shows it.
struct ShownMenuItem {
  std::string menu;      // the caption of its submenu's entry on the bar; "" on the bar itself
  std::string caption;   // as shown, with "&" before its access key
  std::string name;      // the object name; "" for a submenu entry where the toolkit names none
  std::string shortcut;  // the key that chooses it in the portable form "Ctrl+O"; "" for none
  bool submenu = false;  // whether it opens a submenu
  friend bool operator==(const ShownMenuItem&, const ShownMenuItem&) = default;
};

// The model dialog while it is shown modal, as the scenarios drive it.
class ModelDialogUnderTest {
 public:
  enum class Key { kTab, kDown, kReturn };
  virtual ~ModelDialogUnderTest() = default;
  // The option checked (Option1 is 0), and an option's caption ("" when there is no such one).
  virtual std::optional<std::size_t> Checked() = 0;
  virtual std::string Caption(std::size_t option) = 0;
  // The name of the control with the keyboard focus, and a key pressed there.
  virtual std::string Focused() = 0;
  virtual void PressKey(Key key) = 0;
  // A click with the mouse on an option, on OK, on the close box.
  virtual void Pick(std::size_t option) = 0;
  virtual void PressOk() = 0;
  virtual void CloseBox() = 0;
  // Whether one of the two buttons that lie outside the client area takes the focus.
  virtual bool HiddenButtonsTakeFocus() = 0;
};


// Where a window is and how large, as its toolkit moves and sizes it.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The picture browser window of one toolkit, as the shared scenarios drive it.
class BrowserUnderTest {
 public:
  enum class Modifier { kNone, kShift, kControl };
  enum class Key { kMinus, kHome, kEnd, kPageUp, kPageDown };

  virtual ~BrowserUnderTest() = default;

  virtual bool Shown() = 0;
  virtual std::string Title() = 0;
  virtual const PictureBrowser& browser() = 0;
  virtual const std::vector<GridItem>& Items() = 0;
  virtual GridSelection& selection() = 0;
  // The status line as shown, and its whole text (a long one may be shown shortened).
  virtual std::string Status() = 0;
  virtual std::string StatusWhole() = 0;
  // The caption a control shows, "&" before its access key; "" when there is no such control.
  virtual std::optional<std::string> Caption(std::string_view name) = 0;
  // A click with the mouse on picture i, which stands in the first rows.
  virtual void Click(std::size_t i, Modifier modifier = Modifier::kNone) = 0;
  // Presses a button of the browser by its name; returns when what it runs has ended.
  virtual void Press(std::string_view name) = 0;
  // Types a text into the "go to" field, and Enter there.
  virtual void TypeGoTo(std::string_view text) = 0;
  virtual void EnterInGoTo() = 0;
  // The zoom list's chosen entry (0 is "1x"), chosen as the user does.
  virtual int ZoomChoice() = 0;
  virtual void ChooseZoom(int index) = 0;
  virtual int Zoom() = 0;
  // The mouse wheel turned one step up with Ctrl held, over the grid.
  virtual void CtrlWheelUp() = 0;
  // A key pressed in the grid.
  virtual void PressKey(Key key) = 0;
  // The scroll position of the grid, in pixels.
  virtual int ScrollTop() = 0;
  // The names of the controls Tab takes the focus to, in turn, from `from` on.
  virtual std::vector<std::string> TabOrderFrom(std::string_view from, std::size_t count) = 0;
  // The name of the control with the keyboard focus.
  virtual std::string Focused() = 0;
  // Alt with a letter, in the lower case the keyboard gives it.
  virtual void PressAccessKey(std::string_view letter) = 0;
  // A file dragged from a file manager and dropped on picture i.
  virtual void DropOn(std::size_t i, const std::filesystem::path& file) = 0;
  virtual WindowPlace Place() = 0;
  virtual void MoveTo(const WindowPlace& place) = 0;
  // Whether it is a window of its own that its toolkit keeps in front of the main window.
  virtual bool OwnedByTheMainWindow() = 0;
};

// The main window of one toolkit, shown, its dialogs scripted, as the scenarios that every
// window runs drive it (tests/support/window_scenarios_test.cpp). Each toolkit's test support
// implements it over its own window and defines OpenTestWindow.
class WindowUnderTest {
 public:
  virtual ~WindowUnderTest() = default;

  virtual ScriptedSeam& script() = 0;
  virtual ScriptedDialogs& dialogs() = 0;
  virtual AppContext& context() = 0;
  virtual UserSeam& seam() = 0;

  virtual std::string Title() = 0;
  // The text a control shows now.
  virtual std::string Text(std::string_view name) = 0;
  // The whole text last given to Status2, which its label may show shortened, and the text
  // of the tip that shows it then.
  virtual std::string Status2Whole() = 0;
  virtual std::string Status2Tip() = 0;
  // Whether the text Status2 shows is drawn whole in its label within the client area.
  virtual bool Status2ShownWhole() = 0;
  // Clicks a control (a button, or a label with the mouse) or chooses a menu item by its name,
  // as the user would; returns when what it runs has ended.
  virtual void Click(std::string_view name) = 0;
  // Runs `open`; when the model dialog shows during it, runs `steps` on it, which close it.
  // Whether it showed.
  virtual bool WhileModelDialogShown(const std::function<void()>& open,
                                     const std::function<void(ModelDialogUnderTest&)>& steps) = 0;
  // Presses a shortcut with its modifiers ("Ctrl+O") in the window, and Alt with a button's
  // access key (the letter in the lower case the keyboard gives it).
  virtual void PressKeys(std::string_view keys) = 0;
  virtual void PressAccessKey(std::string_view letter) = 0;
  // The name of the control with the keyboard focus, and Tab pressed on it.
  virtual std::string Focused() = 0;
  virtual void PressTab() = 0;
  virtual std::vector<ShownMenuItem> MenuBar() = 0;
  // The recent fullflashes' submenu: whether it can be opened, its captions, one chosen.
  virtual bool RecentEnabled() = 0;
  virtual std::vector<std::string> RecentCaptions() = 0;
  virtual void ChooseRecent(std::size_t i) = 0;
  // Files dropped on the window from a file manager.
  virtual void Drop(const std::vector<std::filesystem::path>& files) = 0;
  // Ends the program by "Выход" or by the close box, and runs the event loop until it ends;
  // false when it did not end within 5 s.
  virtual bool EndProgram(bool byMenu) = 0;
  // Closes the window as the close box does, without waiting for the event loop.
  virtual void Close() = 0;
  // Whether the main window has closed: hidden or destroyed, as its toolkit closes a window.
  virtual bool Closed() = 0;
  // Starts watching the paints of a label; whether since then, or since the last call, its
  // text has been painted (once, where the toolkit counts paints) and nothing of it is left to
  // paint.
  virtual void WatchPaints(std::string_view name) = 0;
  virtual bool PaintedOnce(std::string_view name) = 0;
  // The picture browser's window once "Просмотр картинок..." has made it; null before.
  virtual BrowserUnderTest* Browser() = 0;
  // Whether the model dialog exists (shown or hidden), and whether it is shown.
  virtual bool ModelDialogExists() = 0;
  virtual bool ModelDialogShown() = 0;
  // The model dialog while hidden: the option checked, a control's place in its client area,
  // the height of that area.
  virtual std::optional<std::size_t> ModelDialogChecked() = 0;
  virtual front::PixelRect ModelDialogControl(std::string_view name) = 0;
  virtual int ModelDialogClientHeight() = 0;
  // A control's place in the main window's client area, and the height of that area.
  virtual front::PixelRect ControlPlace(std::string_view name) = 0;
  virtual int ClientHeight() = 0;
  // The progress bar of a long command: whether it shows, its value; the progress it follows.
  virtual bool ProgressShown() = 0;
  virtual int ProgressValue() = 0;
  // Whether the bar shows without a percentage, and its picture now, to tell two moments apart.
  virtual bool ProgressBusy() = 0;
  virtual std::vector<std::uint32_t> ProgressPicture() = 0;
  virtual front::CommandProgress& progress() = 0;
  // Runs `seen` each time the label "Status" shows a text, once it shows it (an empty function
  // stops it).
  virtual void OnStatusShown(std::function<void()> seen) = 0;
  // Marks a control as covered by another window a moment ago, so that it needs painting;
  // whether it has been painted since.
  virtual void Cover(std::string_view name) = 0;
  virtual bool PaintedSinceCovered(std::string_view name) = 0;
  // A rectangle in twips as the window lays it out, in pixels.
  virtual front::PixelRect Pixels(const front::TwipsRect& twips) = 0;
};

// Where a window keeps what it remembers between runs: the toolkit's own store, made anew
// for a test and removed at its end.
class KeptSettingsPlace {
 public:
  virtual ~KeptSettingsPlace() = default;
  virtual std::unique_ptr<front::SettingsStore> Open() = 0;
};

// A new main window of the toolkit under test; it keeps what it remembers in `settings`
// (none: in memory).
std::unique_ptr<WindowUnderTest> OpenTestWindow(
    std::unique_ptr<front::SettingsStore> settings = nullptr);
// A new place for the toolkit's kept settings; `dir` is the test's folder.
std::unique_ptr<KeptSettingsPlace> NewKeptSettingsPlace(const std::filesystem::path& dir);

}  // namespace kestrel::testing

// The Win32 main window and picture browser as the shared window scenarios drive them.
#include <windows.h>
// Windows' own headers after windows.h.
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/model_profile.h"
#include "front/commands.h"
#include "front/forms.h"
#include "win32/layout.h"
#include "win32/model_dialog.h"
#include "win32/picture_browser_window.h"
#include "win32/registry_store.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"
#include "win32_test_support.h"
#include "window_under_test.h"

namespace kestrel::testing {
namespace {

// The virtual key of a key's portable name: a letter or digit, or F1..F12.
UINT VirtualKey(std::string_view key) {
  // Letters and digits have virtual keys equal to their upper-case ASCII codes, so "o" gives 0x4F.
  // The cast to unsigned char keeps a negative char out of toupper, which is undefined for one.
  if (key.size() == 1) return static_cast<UINT>(std::toupper(static_cast<unsigned char>(key[0])));
  // "F5" gives VK_F1 + 5 - 1, which is VK_F5. A lone "F" has been taken as a letter above.
  if (key.size() > 1 && key[0] == 'F') return VK_F1 + std::stoul(std::string(key.substr(1))) - 1;
  ADD_FAILURE() << "no virtual key for " << key;
  return 0;
}

// The portable name of an accelerator ("Ctrl+O").
std::string KeysOf(const ACCEL& accel) {
  // The modifiers are added in the fixed order Ctrl, Alt, Shift, so the result can be compared as
  // text with the shortcut in a menu caption.
  std::string keys;
  if (accel.fVirt & FCONTROL) keys += "Ctrl+";
  if (accel.fVirt & FALT) keys += "Alt+";
  if (accel.fVirt & FSHIFT) keys += "Shift+";
  // The function keys' codes are consecutive: VK_F5 - VK_F1 + 1 gives 5, hence "F5".
  if (accel.key >= VK_F1 && accel.key <= VK_F12) {
    return keys + "F" + std::to_string(accel.key - VK_F1 + 1);
  }
  return keys + static_cast<char>(accel.key);
}

// Reads the caption by position, not by command id, so it also works for submenus. At most 127
// characters fit. The zeroed buffer gives "" for an item without text.
std::string MenuText(HMENU menu, UINT position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return win32::Narrow(text);
}

// A key pressed on a control as the message loop hands it over: to the window's dialog
// manager first, to the control when the manager does not take it.
void KeyDown(HWND window, HWND control, WPARAM code) {
  MSG msg{control, WM_KEYDOWN, code, 0, 0, {}};
  if (!IsDialogMessageW(window, &msg)) SendMessageW(control, WM_KEYDOWN, code, 0);
}

// A letter as the keyboard gives it with Alt: in lower case.
WPARAM LowerLetter(std::string_view letter) {
  // CharLowerW treats its argument as one character when the pointer's high part is zero, and
  // returns the lowered character the same way. That is why a character is cast to a pointer and
  // the result back to an integer.
  const std::wstring wide = win32::Widen(letter);
  // EXPECT_EQ records a failure but goes on, so the empty string still needs its own return before
  // wide[0] is read.
  EXPECT_EQ(wide.size(), 1u) << letter;
  if (wide.empty()) return 0;
  return reinterpret_cast<UINT_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(
      static_cast<UINT_PTR>(wide[0]))));
}

// The name of the form's control that is `window`, or "".
std::string NameIn(const front::Form& form, HWND window,
                   const std::function<HWND(std::string_view)>& find) {
  for (const front::Control& control : form.controls) {
    if (find(control.name) == window) return control.name;
  }
  return {};
}

// Runs a function each time a label's text is set, after the label has taken it.
class TextWatch {
 public:
  // `active` is set before the label's procedure is replaced, because Proc reaches its object only
  // through it.
  TextWatch(HWND label, std::function<void()> seen) : label_(label), seen_(std::move(seen)) {
    active = this;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(label, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~TextWatch() {
    // The label gets its old procedure back before `active` is cleared, so that no message can
    // reach Proc while the pointer is null.
    SetWindowLongPtrW(label_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    active = nullptr;
  }
  TextWatch(const TextWatch&) = delete;
  TextWatch& operator=(const TextWatch&) = delete;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The old procedure runs first, so the label already holds the new text when seen_ reads it.
    const LRESULT result = CallWindowProcW(active->previous_, window, message, wParam, lParam);
    if (message == WM_SETTEXT) active->seen_();
    return result;
  }
  // A window procedure has no `this`, so the object is found through this static. It holds one
  // watch at a time: the old one must be destroyed before the next is made.
  static inline TextWatch* active = nullptr;
  HWND label_;
  WNDPROC previous_;
  std::function<void()> seen_;
};

// A RECT holds edges and a PixelRect holds a size: {10, 20, 110, 50} becomes {10, 20, 100, 30}.
front::PixelRect ToPixelRect(const RECT& rect) {
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Drives the open model dialog through its controls and messages. It keeps a reference to the view
// and owns nothing, so it must not outlive the view.
class Win32ModelDialogUnderTest : public ModelDialogUnderTest {
 public:
  Win32ModelDialogUnderTest(const win32::ModelDialog& view, HWND dialog)
      : view_(view), dialog_(dialog) {}

  std::optional<std::size_t> Checked() override {
    // The loop includes kModelCount itself, one row past a zero-based list of that length, to
    // cover an extra option. The null test below skips an option that the dialog does not have.
    for (std::size_t row = 0; row <= kModelCount; ++row) {
      const HWND option = view_.Find(front::OptionName(row));
      if (option && SendMessageW(option, BM_GETCHECK, 0, 0) == BST_CHECKED) return row;
    }
    return std::nullopt;
  }
  std::string Caption(std::size_t option) override {
    const HWND button = view_.Find(front::OptionName(option));
    return button ? win32::WindowText(button) : std::string();
  }
  std::string Focused() override {
    const HWND focus = GetFocus();
    // The push buttons are tried first, then the options. Focus on anything else gives "?".
    for (const std::string& name : {std::string("Ok"), std::string("OKButton"),
                                    std::string("CancelButton")}) {
      if (view_.Find(name) == focus) return name;
    }
    for (std::size_t row = 0; row <= kModelCount; ++row) {
      if (view_.Find(front::OptionName(row)) == focus) return front::OptionName(row);
    }
    return "?";
  }
  // A key as the message loop hands it to the dialog's manager.
  void PressKey(Key key) override {
    // The enumerator's value is the index, so this table must keep the order of Key.
    const WPARAM codes[] = {VK_TAB, VK_DOWN, VK_RETURN};
    const WPARAM code = codes[static_cast<int>(key)];
    MSG down{GetFocus(), WM_KEYDOWN, code, 0, 0, {}};
    // What the dialog manager does not take goes the ordinary way of a message loop, translated
    // and then dispatched.
    if (!IsDialogMessageW(dialog_, &down)) {
      TranslateMessage(&down);
      DispatchMessageW(&down);
    }
    // The focus is read again because the key going down may have moved it. The key up then goes
    // to the control that has the focus now.
    MSG up{GetFocus(), WM_KEYUP, code, 0, 0, {}};
    if (!IsDialogMessageW(dialog_, &up)) DispatchMessageW(&up);
  }
  void Pick(std::size_t option) override { PressButton(view_.Find(front::OptionName(option))); }
  void PressOk() override { PressButton(view_.Find(front::kModelOkName)); }
  // Sends the command that the title bar's close box gives, so the dialog closes by its own
  // handling and not by being destroyed from here.
  void CloseBox() override { SendMessageW(dialog_, WM_SYSCOMMAND, SC_CLOSE, 0); }
  // Tests the enabled state without moving the focus, since a disabled window cannot take keyboard
  // input. One enabled button is enough for true.
  bool HiddenButtonsTakeFocus() override {
    return IsWindowEnabled(view_.Find("OKButton")) || IsWindowEnabled(view_.Find("CancelButton"));
  }

 private:
  const win32::ModelDialog& view_;
  HWND dialog_;
};

// Drives the picture browser by sending its windows the messages that mouse, keyboard and controls
// would cause, and reads results back from the controls or the browser object. It only refers to
// the browser, which must outlive it.
class Win32BrowserUnderTest : public BrowserUnderTest {
 public:
  Win32BrowserUnderTest(win32::PictureBrowserWindow& browser, HWND owner)
      : browser_(browser), owner_(owner) {}

  bool Shown() override { return IsWindowVisible(browser_.hwnd()); }
  std::string Title() override { return win32::WindowText(browser_.hwnd()); }
  const PictureBrowser& browser() override { return browser_.browser(); }
  const std::vector<GridItem>& Items() override { return browser_.layout().items(); }
  GridSelection& selection() override { return browser_.selection(); }
  std::string Status() override { return win32::WindowText(browser_.Find("BrowserStatus")); }
  std::string StatusWhole() override { return Status(); }
  // A missing control gives nullopt, so a test can tell it from a control whose caption is empty.
  std::optional<std::string> Caption(std::string_view name) override {
    const HWND control = browser_.Find(name);
    if (!control) return std::nullopt;
    return win32::WindowText(control);
  }
  // Clicks the middle of cell i: a cell at x 10 with width 21 is hit at x 20. The index is not
  // checked, so i must be below Items().size().
  void Click(std::size_t i, Modifier modifier) override {
    const WPARAM keys = modifier == Modifier::kShift     ? MK_SHIFT
                        : modifier == Modifier::kControl ? MK_CONTROL
                                                         : 0;
    const GridRect& cell = Items()[i].cell;
    // The button's own flag is set for the press and left out of the release, as in real mouse
    // messages. The modifier is held through both.
    SendMessageW(browser_.grid(), WM_LBUTTONDOWN, MK_LBUTTON | keys,
                 MAKELPARAM(cell.x + cell.width / 2, cell.y + cell.height / 2));
    SendMessageW(browser_.grid(), WM_LBUTTONUP, keys, 0);
  }
  void Press(std::string_view name) override { Notify(name, BN_CLICKED); }
  void TypeGoTo(std::string_view text) override {
    SetWindowTextW(browser_.Find("GoTo"), win32::Widen(text).c_str());
  }
  void EnterInGoTo() override {
    // The focus is moved first because the key below is addressed to whatever GetFocus() returns.
    SetFocus(browser_.Find("GoTo"));
    KeyDown(browser_.hwnd(), GetFocus(), VK_RETURN);
  }
  int ZoomChoice() override {
    return static_cast<int>(SendMessageW(browser_.Find("Zoom"), CB_GETCURSEL, 0, 0));
  }
  void ChooseZoom(int index) override {
    // CB_SETCURSEL changes the selection without notifying the parent, so CBN_SELCHANGE has to be
    // sent by hand for the browser to hear of the choice.
    SendMessageW(browser_.Find("Zoom"), CB_SETCURSEL, index, 0);
    Notify("Zoom", CBN_SELCHANGE);
  }
  int Zoom() override { return browser_.zoom(); }
  void CtrlWheelUp() override {
    // One notch away from the user: the distance is in the high word, the held Ctrl key in the low
    // word.
    SendMessageW(browser_.grid(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), 0);
  }
  void PressKey(Key key) override {
    // Indexed by the enumerator's value, so the order must match Key. VK_PRIOR is Page Up and
    // VK_NEXT is Page Down.
    const WPARAM codes[] = {VK_SUBTRACT, VK_HOME, VK_END, VK_PRIOR, VK_NEXT};
    KeyDown(browser_.hwnd(), browser_.grid(), codes[static_cast<int>(key)]);
  }
  int ScrollTop() override { return GetScrollPos(browser_.grid(), SB_VERT); }
  std::vector<std::string> TabOrderFrom(std::string_view from, std::size_t count) override {
    SetFocus(browser_.Find(from));
    std::vector<std::string> order;
    for (std::size_t i = 0; i < count; ++i) {
      // Each Tab starts from the control that the last one reached. The list therefore leaves out
      // `from` and holds the `count` stops after it.
      KeyDown(browser_.hwnd(), GetFocus(), VK_TAB);
      order.push_back(Focused());
    }
    return order;
  }
  std::string Focused() override {
    return NameIn(front::BrowserForm(), GetFocus(),
                  [this](std::string_view name) { return browser_.Find(name); });
  }
  void PressAccessKey(std::string_view letter) override {
    MSG key{GetFocus(), WM_SYSCHAR, LowerLetter(letter), 1 << 29, 0, {}};  // bit 29: Alt is down
    EXPECT_TRUE(win32::DialogMessage(browser_.hwnd(), key));
    Pump();
  }
  void DropOn(std::size_t i, const std::filesystem::path& file) override {
    // What the shell hands over: DROPFILES, then the names, each ended by a zero, and a zero.
    const std::wstring name = file.wstring();
    // The two extra characters are the zero that ends the name and the zero that ends the list. A
    // name of 8 characters takes (8 + 2) * 2 = 20 bytes after the header.
    const std::size_t bytes = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
    // GHND gives zero-filled memory, so both closing zeros are already there, and fNC stays 0,
    // which makes the drop point a client coordinate.
    const HGLOBAL memory = GlobalAlloc(GHND, bytes);
    auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
    files->pFiles = sizeof(DROPFILES);
    // The drop point lies 2 pixels inside the cell, clear of its border.
    files->pt = {Items()[i].cell.x + 2, Items()[i].cell.y + 2};
    files->fWide = TRUE;
    std::copy(name.begin(), name.end(),
              reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(files) + sizeof(DROPFILES)));
    GlobalUnlock(memory);
    // The memory is not freed here: by the shell's convention the receiver of WM_DROPFILES
    // releases it with DragFinish.
    SendMessageW(browser_.grid(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  }
  WindowPlace Place() override {
    RECT frame{};
    GetWindowRect(browser_.hwnd(), &frame);
    return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
  }
  void MoveTo(const WindowPlace& place) override {
    SetWindowPos(browser_.hwnd(), nullptr, place.x, place.y, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  bool OwnedByTheMainWindow() override { return GetWindow(browser_.hwnd(), GW_OWNER) == owner_; }

 private:
  // A control of the browser as its parent hears of it.
  void Notify(std::string_view name, WORD code) {
    // The message is built as a real control's would be: id in the low word, notification code in
    // the high word, handle in lParam. ASSERT_NE returns from the function on failure, which is
    // possible only because it returns void.
    const HWND control = browser_.Find(name);
    ASSERT_NE(control, nullptr) << name;
    SendMessageW(browser_.hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                 reinterpret_cast<LPARAM>(control));
  }

  win32::PictureBrowserWindow& browser_;
  HWND owner_;
};

// Runs the scenarios on a real main window held in w_. Input goes in as window messages, and
// results are read from controls, menus or the window object. The picture browser's driver and the
// status watch are made when first asked for.
class Win32WindowUnderTest : public WindowUnderTest {
 public:
  explicit Win32WindowUnderTest(std::unique_ptr<front::SettingsStore> settings)
      : w_(false, 0, std::move(settings)) {}

  ScriptedSeam& script() override { return w_.script; }
  ScriptedDialogs& dialogs() override { return w_.dialogs(); }
  AppContext& context() override { return w_.window.context(); }
  UserSeam& seam() override { return w_.window.seam(); }

  std::string Title() override { return win32::WindowText(w_.window.hwnd()); }
  std::string Text(std::string_view name) override { return w_.Text(name); }
  std::string Status2Whole() override { return w_.window.status2Text(); }
  // A tooltip control finds a tool by its window and id together. The id here is the label's
  // handle, so both must match what the tool was registered with; otherwise the text stays empty.
  std::string Status2Tip() override {
    wchar_t text[1024] = {};
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    tool.hwnd = w_.window.hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(w_.Find("Status2"));
    tool.lpszText = text;
    SendMessageW(w_.window.status2Tooltip(), TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&tool));
    return win32::Narrow(text);
  }
  // Compares the text's measured width with the room from the label's left edge to the client
  // area's right edge, not with the label's own width. With the edge at 500 and the label at 120,
  // up to 380 pixels fit.
  bool Status2ShownWhole() override {
    const win32::TextMeasure measure(w_.window.font(), w_.window.metrics().dpi);
    RECT client{};
    GetClientRect(w_.window.hwnd(), &client);
    return measure.Extent(win32::Widen(w_.Text("Status2"))).cx <=
           client.right - RectInParent(w_.Find("Status2")).left;
  }
  void Click(std::string_view name) override {
    const HWND control = w_.Find(name);
    if (control && ClassOf(control) != "Button") {
      // A label, clicked with the mouse.
      SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
      SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
      Pump();
      return;
    }
    w_.Click(name);
  }
  bool WhileModelDialogShown(const std::function<void()>& open,
                             const std::function<void(ModelDialogUnderTest&)>& steps) override {
    bool shown = false;
    {
      // The steps are handed over before open() is called, because a modal dialog keeps open()
      // from returning until it is closed. They run from inside that call. The inner scope ends
      // the script before `shown` is returned.
      ModalScript modal(w_.window.hwnd());
      modal.Then([&](HWND dialog) {
        shown = true;
        const win32::ModelDialog& view = w_.window.modelDialog();
        EXPECT_EQ(dialog, view.hwnd());
        EXPECT_EQ(win32::WindowText(dialog), front::ModelForm().caption);
        Win32ModelDialogUnderTest shownDialog(view, dialog);
        steps(shownDialog);
      });
      open();
    }
    return shown;
  }
  // Presses a shortcut such as "Ctrl+O" by marking the modifiers as down in the thread's keyboard
  // state, running the accelerator table on the key, and putting the state back.
  void PressKeys(std::string_view keys) override {
    BYTE state[256] = {};
    GetKeyboardState(state);
    const BYTE before[3] = {state[VK_CONTROL], state[VK_MENU], state[VK_SHIFT]};
    std::string_view key = keys;
    // Each prefix is looked for once, in this order, so the keys must be written Ctrl, Alt, Shift,
    // as KeysOf writes them. "Shift+Ctrl+O" would leave "Ctrl+O", which VirtualKey cannot resolve.
    for (const auto& [prefix, vk] : {std::pair<std::string_view, int>{"Ctrl+", VK_CONTROL},
                                     {"Alt+", VK_MENU},
                                     {"Shift+", VK_SHIFT}}) {
      if (key.starts_with(prefix)) {
        // The high bit of a key's state byte means that the key is down.
        state[vk] = 0x80;
        key.remove_prefix(prefix.size());
      }
    }
    SetKeyboardState(state);
    MSG msg{GetFocus(), WM_KEYDOWN, VirtualKey(key), 0, 0, {}};
    // TranslateAcceleratorW takes the modifiers from the keyboard state and not from the message,
    // so the state must be set before this call. A nonzero result means that an entry matched.
    EXPECT_TRUE(TranslateAcceleratorW(w_.window.hwnd(), w_.window.accelerators(), &msg)) << keys;
    // The old modifier bytes are put back before the messages are pumped, so that later input does
    // not seem to have Ctrl, Alt or Shift held.
    state[VK_CONTROL] = before[0];
    state[VK_MENU] = before[1];
    state[VK_SHIFT] = before[2];
    SetKeyboardState(state);
    Pump();
  }
  void PressAccessKey(std::string_view letter) override {
    // As the message loop hands it to the window's dialog manager.
    MSG key{GetFocus(), WM_SYSCHAR, LowerLetter(letter), 1 << 29, 0, {}};  // bit 29: Alt is down
    EXPECT_TRUE(win32::DialogMessage(w_.window.hwnd(), key));
    Pump();
  }
  std::string Focused() override {
    return NameIn(front::MainForm(), GetFocus(),
                  [this](std::string_view name) { return w_.Find(name); });
  }
  void PressTab() override {
    MSG tab{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
    IsDialogMessageW(w_.window.hwnd(), &tab);
  }
  std::vector<ShownMenuItem> MenuBar() override {
    // With a null buffer the call returns the number of entries, which sizes the vector for the
    // second call that fills it.
    std::vector<ACCEL> accels(CopyAcceleratorTableW(w_.window.accelerators(), nullptr, 0));
    CopyAcceleratorTableW(w_.window.accelerators(), accels.data(), static_cast<int>(accels.size()));
    // An item's caption shows its shortcut after a tab; the accelerator table must bind that key
    // to the item.
    const auto item = [&](const std::string& menu, HMENU owner, int position) {
      const HMENU sub = GetSubMenu(owner, position);
      std::string caption = MenuText(owner, position);
      std::string shortcut;
      // "Open\tCtrl+O" is split into the caption "Open" and the shortcut "Ctrl+O". The shortcut is
      // copied out before the caption is cut.
      if (const auto tab = caption.find('\t'); tab != std::string::npos) {
        shortcut = caption.substr(tab + 1);
        caption.resize(tab);
      }
      std::string name;
      // A submenu has no command id, so only plain items are matched to a row and to an
      // accelerator. A submenu's name stays empty.
      if (!sub) {
        const int id = static_cast<int>(GetMenuItemID(owner, position));
        for (const front::MenuItem& row : front::MenuBar()) {
          if (w_.window.MenuId(row.name) == id) name = row.name;
        }
        std::string bound;
        for (const ACCEL& accel : accels) {
          if (accel.cmd == id) bound = KeysOf(accel);
        }
        // Checks both ways: a shortcut shown but not bound fails, and so does a key bound but not
        // shown. An item with neither passes, as both strings are empty.
        EXPECT_EQ(bound, shortcut) << caption;
      }
      return ShownMenuItem{menu, caption, name, shortcut, sub != nullptr};
    };
    std::vector<ShownMenuItem> items;
    const HMENU bar = GetMenu(w_.window.hwnd());
    // The list is flat: each top item is followed directly by the items of its menu, which carry
    // its caption. Menus nested deeper are not entered.
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
      const ShownMenuItem top = item("", bar, i);
      items.push_back(top);
      const HMENU sub = GetSubMenu(bar, i);
      for (int j = 0; sub && j < GetMenuItemCount(sub); ++j) items.push_back(item(top.caption, sub, j));
    }
    return items;
  }
  bool RecentEnabled() override {
    // Relies on File being the first menu of the bar. The enabled state belongs to the item that
    // opens the submenu, so the code looks for that item by its submenu handle.
    const HMENU file = GetSubMenu(GetMenu(w_.window.hwnd()), 0);
    for (int j = 0; j < GetMenuItemCount(file); ++j) {
      if (GetSubMenu(file, j) == w_.window.recentMenu()) {
        return !(GetMenuState(file, j, MF_BYPOSITION) & MF_GRAYED);
      }
    }
    ADD_FAILURE() << "no recent files' submenu in the File menu";
    return false;
  }
  std::vector<std::string> RecentCaptions() override {
    std::vector<std::string> captions;
    for (int i = 0; i < GetMenuItemCount(w_.window.recentMenu()); ++i) {
      captions.push_back(MenuText(w_.window.recentMenu(), i));
    }
    return captions;
  }
  void ChooseRecent(std::size_t i) override {
    // Recent files have consecutive command ids, so the zero-based i is added to the first. The
    // zero high word marks the command as coming from a menu.
    SendMessageW(w_.window.hwnd(), WM_COMMAND,
                 MAKEWPARAM(win32::MainWindow::kFirstRecentId + static_cast<int>(i), 0), 0);
  }
  void Drop(const std::vector<std::filesystem::path>& files) override {
    std::wstring names;
    // Each name keeps its closing zero inside the string, and one more ends the list. Files "a"
    // and "b" give a, 0, b, 0, 0, and names.size() counts all 5.
    for (const auto& file : files) names += file.wstring() + L'\0';
    names += L'\0';
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
    auto* data = static_cast<DROPFILES*>(GlobalLock(memory));
    data->pFiles = sizeof(DROPFILES);
    data->fWide = TRUE;
    std::copy(names.begin(), names.end(),
              reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(data) + sizeof(DROPFILES)));
    GlobalUnlock(memory);
    SendMessageW(w_.window.hwnd(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  }
  bool EndProgram(bool byMenu) override {
    if (byMenu) {
      w_.Click("mnuFileExit");
    } else {
      SendMessageW(w_.window.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    // The message loop ends: WM_QUIT comes.
    MSG msg{};
    // Waits up to 5 seconds for WM_QUIT. The queue is emptied in each round, since the messages
    // dispatched may be the ones that lead to it, and the short sleep keeps the wait from
    // spinning.
    const DWORD until = GetTickCount() + 5000;
    while (GetTickCount() < until) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return true;
        DispatchMessageW(&msg);
      }
      Sleep(5);
    }
    return false;
  }
  void Close() override { SendMessageW(w_.window.hwnd(), WM_CLOSE, 0, 0); }
  // A Win32 window that has closed is destroyed.
  bool Closed() override { return !IsWindow(window_); }
  // Win32 counts no paints: a label whose text was painted as it was set has nothing left to
  // paint.
  void WatchPaints(std::string_view) override {}
  bool PaintedOnce(std::string_view name) override {
    // GetUpdateRect returns zero when no part of the window is waiting to be painted.
    return !GetUpdateRect(w_.Find(name), nullptr, FALSE);
  }
  BrowserUnderTest* Browser() override {
    win32::PictureBrowserWindow* browser = w_.window.pictureBrowser();
    if (!browser) return nullptr;
    // The wrapper is made on the first call that finds a browser and then kept, so callers get the
    // same pointer each time.
    if (!browser_) browser_ = std::make_unique<Win32BrowserUnderTest>(*browser, window_);
    return browser_.get();
  }
  // The dialog is gone once the window forgets it and its handle no longer names a window.
  bool ModelDialogExists() override {
    // The handle is noted while the view still has it. Afterwards IsWindow can tell whether that
    // window was really destroyed, even though the view now returns null.
    if (const HWND dialog = w_.window.modelDialog().hwnd()) dialog_ = dialog;
    return w_.window.modelDialog().hwnd() != nullptr || (dialog_ && IsWindow(dialog_));
  }
  bool ModelDialogShown() override {
    // ModelDialogExists can be true from the remembered handle alone. The view's handle is then
    // null, and IsWindowVisible returns false for it.
    return ModelDialogExists() && IsWindowVisible(w_.window.modelDialog().hwnd());
  }
  std::optional<std::size_t> ModelDialogChecked() override {
    if (!w_.window.modelDialog().hwnd()) return std::nullopt;
    return Win32ModelDialogUnderTest(w_.window.modelDialog(), w_.window.modelDialog().hwnd())
        .Checked();
  }
  front::PixelRect ModelDialogControl(std::string_view name) override {
    const HWND control = w_.window.modelDialog().Find(name);
    EXPECT_NE(control, nullptr) << name;
    return control ? ToPixelRect(RectInParent(control)) : front::PixelRect{};
  }
  int ModelDialogClientHeight() override {
    RECT client{};
    GetClientRect(w_.window.modelDialog().hwnd(), &client);
    // A client rectangle starts at 0, 0, so its bottom is the height.
    return client.bottom;
  }
  front::PixelRect ControlPlace(std::string_view name) override {
    const HWND control = w_.Find(name);
    EXPECT_NE(control, nullptr) << name;
    return control ? ToPixelRect(RectInParent(control)) : front::PixelRect{};
  }
  int ClientHeight() override {
    RECT client{};
    GetClientRect(w_.window.hwnd(), &client);
    return client.bottom;
  }
  bool ProgressShown() override { return IsWindowVisible(w_.Find("Progress")); }
  int ProgressValue() override {
    return static_cast<int>(SendMessageW(w_.Find("Progress"), PBM_GETPOS, 0, 0));
  }
  bool ProgressBusy() override {
    return GetWindowLongPtrW(w_.Find("Progress"), GWL_STYLE) & PBS_MARQUEE;
  }
  // The bar drawn into a bitmap of its own as it would paint now.
  std::vector<std::uint32_t> ProgressPicture() override {
    const HWND bar = w_.Find("Progress");
    RECT area{};
    GetClientRect(bar, &area);
    const HDC screen = GetDC(bar);
    const HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the window's DC, not from the new memory DC: that one starts with a
    // monochrome bitmap, and a bitmap compatible with it would lose the colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    const HGDIOBJ before = SelectObject(dc, bitmap);
    SendMessageW(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    // GetDIBits needs the bitmap not to be selected into a DC, and a selected bitmap cannot be
    // deleted either.
    SelectObject(dc, before);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = area.right;
    // A negative height asks for rows from the top down, so the pixel at x, y is at y * width + x.
    info.bmiHeader.biHeight = -area.bottom;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel is one uint32_t and rows need no padding, so width times height elements
    // hold the whole picture.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(area.right) * area.bottom);
    GetDIBits(dc, bitmap, 0, area.bottom, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(bar, screen);
    return pixels;
  }
  front::CommandProgress& progress() override { return w_.window.progress(); }
  void OnStatusShown(std::function<void()> seen) override {
    // The old watch must go before the new one is made. Assigning over it would construct the new
    // one first, and the old destructor would then put back the label's procedure and clear the
    // shared pointer. An empty function just ends the watch.
    statusWatch_.reset();
    if (seen) statusWatch_ = std::make_unique<TextWatch>(w_.Find("Status"), std::move(seen));
  }
  // Marks the whole control as needing a repaint. PaintedSinceCovered then turns true once nothing
  // of it is left to paint.
  void Cover(std::string_view name) override { InvalidateRect(w_.Find(name), nullptr, TRUE); }
  bool PaintedSinceCovered(std::string_view name) override {
    return !GetUpdateRect(w_.Find(name), nullptr, FALSE);
  }
  front::PixelRect Pixels(const front::TwipsRect& twips) override {
    return ToPixelRect(w_.window.metrics().Rect(twips));
  }

 private:
  // Declared first, so it is built before window_ reads its handle and destroyed after
  // statusWatch_, which still needs the label to restore its procedure.
  TestWindow w_;
  // Kept apart from w_ so that Closed() can ask about the original handle after the window is
  // gone.
  const HWND window_ = w_.window.hwnd();
  HWND dialog_ = nullptr;  // the model dialog's handle when last seen
  std::unique_ptr<Win32BrowserUnderTest> browser_;
  std::unique_ptr<TextWatch> statusWatch_;
};

// Settings under a registry key of the test's own, removed at its end.
class RegistryPlace : public KeptSettingsPlace {
 public:
  // The process id in the key's name keeps test programs that run at the same time apart. Ids are
  // reused, so settings left under the same name are deleted before the first store is opened.
  RegistryPlace()
      : key_(L"Software\\Kestrel\\Test " + std::to_wstring(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
  }
  ~RegistryPlace() override { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
  // Each call gives a new store on the same key, so a test can write through one and read the
  // settings back through the next.
  std::unique_ptr<front::SettingsStore> Open() override {
    return std::make_unique<win32::RegistryStore>(key_);
  }

 private:
  std::wstring key_;
};

}  // namespace

std::unique_ptr<WindowUnderTest> OpenTestWindow(std::unique_ptr<front::SettingsStore> settings) {
  return std::make_unique<Win32WindowUnderTest>(std::move(settings));
}

// The directory is not used here, because the settings are kept in the registry.
std::unique_ptr<KeptSettingsPlace> NewKeptSettingsPlace(const std::filesystem::path&) {
  return std::make_unique<RegistryPlace>();
}

}  // namespace kestrel::testing

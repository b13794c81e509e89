#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/command.h"

namespace kestrel::front {

using CommandFunction = Outcome (*)(AppContext&);

// What the window does itself, without a command of the library.
enum class WindowAction {
  kNone,
  kClose,        // close the main window, which ends the program
  kShowStatus2,  // show the detail line's whole text in a message box
  kCloseDialog,  // close the dialog the control stands on
};

// What a menu item or control runs: a command (through RunCommand, one at a time) or an
// action of the window.
struct Runs {
  CommandFunction command = nullptr;
  WindowAction action = WindowAction::kNone;
  bool Empty() const { return !command && action == WindowAction::kNone; }
};
constexpr Runs Command(CommandFunction command) { return {command, WindowAction::kNone}; }
constexpr Runs Action(WindowAction action) { return {nullptr, action}; }

// One entry of the menu bar, in order. An entry of the bar itself (menu "") with nothing to run
// opens the submenu of the entries that name it as their menu; one that runs something is a
// command of the bar. A front end builds the bar from this table alone, so a new item is one
// more row here.
struct MenuItem {
  std::string_view menu;  // object name of its submenu; "" for an entry of the bar itself
  std::string_view name;  // object name
  std::string_view caption;
  // The letter of the caption that Alt (in the bar) or the letter alone (in an open menu)
  // chooses it by, underlined; unique within its menu (WithAccessKey).
  std::string_view accessKey;
  Runs runs;
  // Its shortcut key in the portable form "Ctrl+O" (none: ""); the caption stays as it is.
  std::string_view shortcut = "";
};
inline constexpr std::string_view kBar = "";

// The key that takes the keyboard to the menu bar, as Windows does by itself.
inline constexpr std::string_view kMenuBarKey = "F10";

std::span<const MenuItem> MenuBar();

// Every menu item and control of the main window that runs something, with what it runs: the
// menu bar's rows first, then the main form's controls.
struct Binding {
  std::string_view name;
  Runs runs;
};
std::span<const Binding> CommandTable();

// The About box, through the seam.
Outcome ShowAbout(AppContext& ctx);

// What Status says after a command of either window was cancelled in its dialog.
inline constexpr std::string_view kCancelledStatus = "Отменено";

// Runs a command of the main window and leaves the status lines saying what is true after it,
// whatever the command left there: Status shows this command's own progress, "Отменено" after a
// cancel and "Не выполнено" after a failure or a refusal, never an earlier command's; Status2
// the path of the open fullflash; Mobile the model in force. The About box changes none.
Outcome RunWindowCommand(AppContext& ctx, const std::function<Outcome(AppContext&)>& command);

// The main window's title: the open fullflash's file name before the form's caption.
std::string MainWindowTitle(const AppContext& ctx);

}  // namespace kestrel::front

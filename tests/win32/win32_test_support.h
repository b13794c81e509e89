#pragma once

#include <windows.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "scripted_dialogs.h"
#include "scripted_seam.h"
#include "win32/main_window.h"

namespace kestrel::testing {

// A shown main window whose dialogs are scripted (or real, with realDialogs), laid out for a
// DPI (0: the monitor's).
struct TestWindow {
  // It keeps what it remembers in `settings` (none: in memory).
  explicit TestWindow(bool realDialogs = false, UINT dpi = 0,
                      std::unique_ptr<front::SettingsStore> settings = nullptr);
  ScriptedSeam script;
  win32::MainWindow window;
  HWND Find(std::string_view name) const { return window.Find(name); }
  std::string Text(std::string_view name) const;
  // The scripted dialogs (not for a window with real ones).
  ScriptedDialogs& dialogs() { return static_cast<ScriptedDialogs&>(window.dialogs()); }
  // Clicks a button of the form, or chooses a menu item by its name, as the user would; returns
  // when the command has ended.
  void Click(std::string_view name);
};

// Answers the modal windows that the code under test opens, in turn, from a thread timer that
// runs inside their message loops. Each step gets the topmost visible and enabled window of
// the thread that is not the main window, once there is one; a step runs synchronously, so a
// modal window it opens is answered by the next step from inside it. A step not taken within
// 10 s fails the test, and the window then open is closed, so no test hangs.
class ModalScript {
 public:
  using Step = std::function<void(HWND)>;
  explicit ModalScript(HWND mainWindow);
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  ModalScript& Then(Step step);
  bool Done() const { return steps_.empty(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD);
  void OnTick();

  HWND main_;
  UINT_PTR timer_;
  std::deque<Step> steps_;
  HWND lastSeen_ = nullptr;
  std::chrono::steady_clock::time_point since_;
};

// Takes the messages waiting in the thread's queue.
void Pump();
// Takes messages for a while (from a step: the modal window's own messages too).
void PumpFor(DWORD milliseconds);

// The class name of a window ("Button", "Static", ...).
std::string ClassOf(HWND window);
// A rectangle as a tuple, to compare and print.
inline std::tuple<LONG, LONG, LONG, LONG> Box(const RECT& r) {
  return {r.left, r.top, r.right, r.bottom};
}
// A child window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND child);
// The texts of a dialog's child windows of a class, in their order.
std::vector<std::string> ChildTexts(HWND dialog, const wchar_t* className);
// A child window of a class with that text, or null.
HWND ChildWithText(HWND dialog, const wchar_t* className, std::string_view text);
// Clicks a button from a step of ModalScript.
void PressButton(HWND button);

}  // namespace kestrel::testing

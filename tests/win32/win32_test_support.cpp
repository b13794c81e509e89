/*
 * Drives a real main window and its modal windows from the test's own thread. Commands are sent
 * synchronously, so a click that opens a modal window does not return until that window closes; a
 * thread timer, dispatched by the modal message loop, is what answers it meanwhile. A ModalScript
 * therefore has to exist, with its steps queued, before the click that needs it. The remaining
 * helpers pump messages and read or press child windows.
 */
#include "win32_test_support.h"

#include <gtest/gtest.h>

#include <vector>

#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::testing {

namespace {

constexpr UINT kTickMs = 20;
constexpr auto kStepTimeout = std::chrono::seconds(10);

ModalScript* activeScript = nullptr;

// With real dialogs, options.dialogs stays unset and the script goes unused.
win32::MainWindow::Options OptionsFor(ScriptedSeam& script, bool realDialogs, UINT dpi,
                                      std::unique_ptr<front::SettingsStore> settings) {
  win32::MainWindow::Options options;
  if (!realDialogs) options.dialogs = std::make_unique<ScriptedDialogs>(script);
  options.dpi = dpi;
  options.settings = std::move(settings);
  return options;
}

struct Found {
  HWND main;
  HWND window = nullptr;
};

}  // namespace

// The script is declared before the window in the struct, so it is already built when OptionsFor
// takes its address for the dialogs.
TestWindow::TestWindow(bool realDialogs, UINT dpi, std::unique_ptr<front::SettingsStore> settings)
    : window(OptionsFor(script, realDialogs, dpi, std::move(settings))) {
  ShowWindow(window.hwnd(), SW_SHOW);
  SetForegroundWindow(window.hwnd());
  UpdateWindow(window.hwnd());
  Pump();
}

std::string TestWindow::Text(std::string_view name) const { return win32::WindowText(Find(name)); }

void TestWindow::Click(std::string_view name) {
  if (const HWND button = Find(name)) {
    SendMessageW(button, BM_CLICK, 0, 0);
  } else {
    // Names that match no control are looked up as menu items. A zero high word in WPARAM marks
    // the command as coming from a menu.
    const int id = window.MenuId(name);
    ASSERT_NE(id, 0) << "no control or menu item " << name;
    SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
  }
}

ModalScript::ModalScript(HWND mainWindow)
    : main_(mainWindow), since_(std::chrono::steady_clock::now()) {
  // The timer callback carries no user pointer, so it reaches the script through this global; one
  // script at a time can be active.
  activeScript = this;
  timer_ = SetTimer(nullptr, 0, kTickMs, &ModalScript::Tick);
}

ModalScript::~ModalScript() {
  KillTimer(nullptr, timer_);
  activeScript = nullptr;
  EXPECT_TRUE(steps_.empty()) << steps_.size() << " modal window(s) expected but not shown";
}

ModalScript& ModalScript::Then(Step step) {
  steps_.push_back(std::move(step));
  return *this;
}

void CALLBACK ModalScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (activeScript) activeScript->OnTick();
}

// Looks for a window to answer, waits until two ticks in a row find the same one, then runs the
// next step on it. If a step leaves its window open, the following step can get that same window.
void ModalScript::OnTick() {
  Found found{main_};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM lParam) -> BOOL {
        auto* found = reinterpret_cast<Found*>(lParam);
        // A modal window disables its owner, so with nested dialogs the enabled one is the one
        // waiting for an answer.
        if (window == found->main || !IsWindowVisible(window) || !IsWindowEnabled(window)) {
          return TRUE;
        }
        found->window = window;  // the first one met is the topmost
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  // A window is answered once it has been there for a whole tick, so it has finished making
  // itself.
  const HWND seenBefore = lastSeen_;
  lastSeen_ = found.window;
  if (!found.window || found.window != seenBefore) return;
  if (steps_.empty()) {
    if (std::chrono::steady_clock::now() - since_ > kStepTimeout) {
      ADD_FAILURE() << "unexpected modal window \"" << win32::WindowText(found.window) << "\"";
      PostMessageW(found.window, WM_CLOSE, 0, 0);
      // Gives the window another full timeout to close before the next failure is reported.
      since_ = std::chrono::steady_clock::now();
    }
    return;
  }
  // Taken off the queue first: the step may open the next modal window, whose loop ticks again.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  // Restarted before the step runs, since ticks inside a nested modal loop read it too.
  since_ = std::chrono::steady_clock::now();
  step(found.window);
}

void PumpFor(DWORD milliseconds) {
  const DWORD until = GetTickCount() + milliseconds;
  while (GetTickCount() < until) {
    Pump();
    Sleep(5);
  }
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return win32::Narrow(name);
}

RECT RectInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // Passing two points converts both corners of the rectangle from screen to parent coordinates.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<std::string> ChildTexts(HWND dialog, const wchar_t* className) {
  struct Walk {
    std::wstring className;
    std::vector<std::string> texts;
  } walk{className, {}};
  // The enumeration also descends into children of children, unlike the search in ChildWithText,
  // which sees direct children only.
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM lParam) -> BOOL {
        auto* walk = reinterpret_cast<Walk*>(lParam);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (lstrcmpiW(name, walk->className.c_str()) == 0) {
          walk->texts.push_back(win32::WindowText(child));
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
  return walk.texts;
}

HWND ChildWithText(HWND dialog, const wchar_t* className, std::string_view text) {
  const std::wstring wanted = win32::Widen(text);
  return FindWindowExW(dialog, nullptr, className, wanted.c_str());
}

void PressButton(HWND button) {
  ASSERT_NE(button, nullptr);
  SendMessageW(button, BM_CLICK, 0, 0);
}

}  // namespace kestrel::testing

#include "win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "flash/flash_commands.h"
#include "front/commands.h"
#include "front/dialog_text.h"
#include "front/forms.h"
#include "win32/layout.h"
#include "win32/model_dialog.h"
#include "win32/picture_browser_window.h"
#include "win32/resource.h"
#include "win32/win32_seam.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

constexpr wchar_t kClass[] = L"KestrelMainWindow";

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_ACCEPTFILES;

// The browser's size when it first opens, at 96 dpi and layout scale 1.
constexpr SIZE kBrowserSize{880, 640};

// Control ids of the main form's controls, then of the menu bar's items.
constexpr int kFirstControlId = 100;
constexpr int kFirstMenuId = 1000;

// A shortcut in the portable form ("Ctrl+O", "Shift+F5") as a key of an accelerator table.
std::optional<ACCEL> Accelerator(std::string_view shortcut) {
  if (shortcut.empty()) return std::nullopt;
  ACCEL key{FVIRTKEY, 0, 0};
  std::size_t start = 0;
  for (std::size_t plus; (plus = shortcut.find('+', start)) != std::string_view::npos;
       start = plus + 1) {
    const std::string_view modifier = shortcut.substr(start, plus - start);
    if (modifier == "Ctrl") key.fVirt |= FCONTROL;
    if (modifier == "Shift") key.fVirt |= FSHIFT;
    if (modifier == "Alt") key.fVirt |= FALT;
  }
  const std::string_view name = shortcut.substr(start);
  if (name.size() == 1 &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9'))) {
    key.key = static_cast<WORD>(name[0]);
  } else if (name.size() >= 2 && name[0] == 'F') {
    const int number = std::atoi(std::string(name.substr(1)).c_str());
    if (number < 1 || number > 24) return std::nullopt;
    key.key = static_cast<WORD>(VK_F1 + number - 1);
  } else {
    return std::nullopt;
  }
  return key;
}

// An item's caption with its access key, and its shortcut after a tab, which the menu shows
// at the item's right.
std::wstring MenuCaption(const front::MenuItem& item) {
  std::wstring caption = Widen(front::WithAccessKey(item.caption, item.accessKey));
  if (!item.shortcut.empty()) caption += L"\t" + Widen(item.shortcut);
  return caption;
}

}  // namespace

MainWindow::MainWindow(Options options)
    : dialogs_(std::move(options.dialogs)), store_(std::move(options.settings)) {
  icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KESTREL),
                                        IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  RegisterDialogClass(kClass, &MainWindow::Proc, icon_);
  if (!dialogs_) dialogs_ = std::make_unique<Win32Dialogs>();
  if (!store_) store_ = std::make_unique<front::MemoryStore>();
  kept_.Load(*store_, dialogs_->folders());

  BuildMenu();
  const front::Form& form = front::MainForm();
  const std::wstring caption = Widen(form.caption);
  // Made wide enough that the menu bar lays its items out; Layout gives the size.
  CreateWindowExW(kExStyle, kClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 800, 600,
                  nullptr, menu_, GetModuleHandleW(nullptr), this);
  if (auto* real = dynamic_cast<Win32Dialogs*>(dialogs_.get())) real->SetOwner(hwnd_);
  // The progress bar and Status2's tooltip are common controls.
  const INITCOMMONCONTROLSEX common{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&common);
  controls_.Create(form, hwnd_, kFirstControlId);
  // Status2's tooltip shows its whole text while the label shows it shortened.
  const HWND status2 = controls_.Find("Status2");
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = hwnd_;
  tool.uId = reinterpret_cast<UINT_PTR>(status2);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));

  seam_ = std::make_unique<Win32Seam>(*dialogs_, controls_.Find("Status"), status2,
                                      controls_.Find("Mobile"), tooltip_);
  ctx_ = std::make_unique<AppContext>(*seam_);
  progress_ =
      std::make_unique<front::CommandProgress>(static_cast<front::CommandProgress::View&>(*this));
  seam_->SetProgress(progress_.get());
  modelDialog_ = std::make_unique<ModelDialog>(
      *ctx_, hwnd_, [this] { return std::pair<Metrics, HFONT>(metrics_, font_); });
  seam_->SetModelDialog(modelDialog_.get());
  seam_->SetPictureBrowserHost([this] { ShowPictureBrowser(); });

  Layout(options.dpi ? options.dpi : DpiOf(hwnd_));
  CenterWindow(hwnd_, nullptr);
  SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(controls_.FirstFocus()), TRUE);
}

MainWindow::~MainWindow() {
  browser_.reset();
  if (seam_) seam_->SetProgress(nullptr);
  // The dialog detaches from the selection before the context goes.
  modelDialog_.reset();
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (font_) DeleteObject(font_);
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
}

UserSeam& MainWindow::seam() { return *seam_; }
const std::string& MainWindow::status2Text() const { return seam_->status2Text(); }

int MainWindow::MenuId(std::string_view name) const {
  const auto items = front::MenuBar();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].name == name) return kFirstMenuId + static_cast<int>(i);
  }
  return 0;
}

void MainWindow::BuildMenu() {
  // The bar from the table alone: an entry of the bar with nothing to run opens the submenu of
  // the items that name it, one that runs something is a command of the bar.
  menu_ = CreateMenu();
  const auto items = front::MenuBar();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const front::MenuItem& entry = items[i];
    if (entry.menu != front::kBar) continue;
    const std::wstring caption = MenuCaption(entry);
    if (!entry.runs.Empty()) {
      AppendMenuW(menu_, MF_STRING, kFirstMenuId + i, caption.c_str());
      continue;
    }
    const HMENU popup = CreatePopupMenu();
    for (std::size_t j = 0; j < items.size(); ++j) {
      if (items[j].menu != entry.name) continue;
      AppendMenuW(popup, MF_STRING, kFirstMenuId + j, MenuCaption(items[j]).c_str());
      if (items[j].name == front::kRecentAfter) {
        recent_ = CreatePopupMenu();
        recentParent_ = popup;
        recentPosition_ = static_cast<UINT>(GetMenuItemCount(popup));
        AppendMenuW(
            popup, MF_POPUP, reinterpret_cast<UINT_PTR>(recent_),
            Widen(front::WithAccessKey(front::kRecentMenuCaption, front::kRecentMenuKey)).c_str());
      }
    }
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), caption.c_str());
  }
  std::vector<ACCEL> keys;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (const auto key = Accelerator(items[i].shortcut)) {
      keys.push_back({key->fVirt, key->key, static_cast<WORD>(kFirstMenuId + i)});
    }
  }
  if (!keys.empty())
    accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
  RebuildRecentMenu();
}

int MainWindow::MenuBarWidth() const {
  // The items as the menu bar lays them out in its font, each as wide as it is drawn.
  int width = 0;
  for (int i = 0; i < GetMenuItemCount(menu_); ++i) {
    RECT item{};
    if (GetMenuItemRect(hwnd_, menu_, static_cast<UINT>(i), &item)) width += item.right - item.left;
  }
  return width;
}

void MainWindow::Layout(UINT dpi) {
  if (font_) DeleteObject(font_);
  font_ = CreateMessageFont(dpi);
  // The layout was drawn for a small narrow font; it grows as a whole until every text of both
  // windows and the menu bar fit the font in use (the menu bar is drawn at the window's own
  // DPI); a title that needs more room widens its window.
  const int menuBar = MulDiv(MenuBarWidth(), static_cast<int>(dpi), static_cast<int>(DpiOf(hwnd_)));
  const std::array<const front::Form*, 2> forms = {&front::MainForm(), &front::ModelForm()};
  metrics_ = Metrics{dpi, LayoutScale(forms, dpi, font_, menuBar)};
  controls_.Place(metrics_);
  SetChildFonts(hwnd_, font_);
  const SIZE client = controls_.ClientSize(metrics_, false);
  RECT frame{0, 0, client.cx, client.cy};
  // The frame and the menu bar are drawn at the window's own DPI.
  AdjustWindowRectExForDpi(&frame, kStyle, TRUE, kExStyle, DpiOf(hwnd_));
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  modelDialog_->Relayout();
  // Status2 shortens its text for its new width.
  if (!seam_->status2Text().empty()) seam_->SetStatus2(seam_->status2Text());
}

void MainWindow::RebuildRecentMenu() {
  if (!recent_) return;
  while (GetMenuItemCount(recent_) > 0) DeleteMenu(recent_, 0, MF_BYPOSITION);
  const auto& files = kept_.recent.files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    AppendMenuW(recent_, MF_STRING, kFirstRecentId + i,
                Widen(front::RecentCaption(i, files[i])).c_str());
  }
  EnableMenuItem(recentParent_, recentPosition_,
                 MF_BYPOSITION | (files.empty() ? MF_GRAYED : MF_ENABLED));
}

void MainWindow::OpenRecent(const std::filesystem::path& file) {
  // A fullflash gone since leaves the list; opening it says why it cannot be read.
  if (kept_.recent.ForgetIfGone(file)) RebuildRecentMenu();
  dialogs_->folders().ChoseFullflash(file);
  RunThenFollow([file](AppContext& ctx) { return OpenFullflashFile(ctx, file); });
}

void MainWindow::Remember() {
  if (kept_.recent.Opened(ctx_->settings.ffName)) RebuildRecentMenu();
  SaveKept();
}

void MainWindow::SaveKept() {
  if (browser_ && browser_->hwnd() && !IsIconic(browser_->hwnd())) {
    kept_.browser.zoom = browser_->zoom();
    RECT frame{};
    GetWindowRect(browser_->hwnd(), &frame);
    kept_.browser.frame = front::ScreenFrame{frame.left, frame.top, frame.right - frame.left,
                                             frame.bottom - frame.top};
  }
  kept_.Save(*store_, dialogs_->folders());
}

void MainWindow::RunThenFollow(const std::function<Outcome(AppContext&)>& command) {
  // Each command catches its own failures (RunCommand inside it).
  if (!Exclusive([this, &command] { front::RunWindowCommand(*ctx_, command); })) return;
  SetWindowTextW(hwnd_, Widen(front::MainWindowTitle(*ctx_)).c_str());
  // The browser follows the fullflash this window has open.
  if (browser_ && IsWindowVisible(browser_->hwnd())) browser_->Follow(ctx_->settings);
}

bool MainWindow::Exclusive(const std::function<void()>& work) {
  return RunExclusively(running_, [this, &work] {
    progress_->Run(work);
    Remember();
  });
}

void MainWindow::PaintPending() {
  // Paint messages only: input waits until the command has ended. Taking messages at all keeps
  // Windows from showing the window as not responding. A window that never validates would give
  // WM_PAINT for ever; a bounded number is taken.
  MSG msg;
  for (int taken = 0; taken < 64 && PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE);
       ++taken) {
    DispatchMessageW(&msg);
  }
}

void MainWindow::ShowBar(std::optional<int> percent) {
  const HWND bar = controls_.Find(front::kProgressName);
  LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
  if (percent) {
    if (style & PBS_MARQUEE) SetWindowLongPtrW(bar, GWL_STYLE, style & ~PBS_MARQUEE);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(*percent), 0);
  } else {
    // Moving, with no part known.
    SetWindowLongPtrW(bar, GWL_STYLE, style | PBS_MARQUEE);
    SendMessageW(bar, PBM_SETMARQUEE, TRUE, 0);
  }
  ShowWindow(bar, SW_SHOWNA);
  UpdateWindow(bar);
}

void MainWindow::StepBusyBar() {
  // The moving bar steps on its own timer; while a command holds the thread, its timer messages
  // are taken here, the bar's alone (a few, should they have gathered).
  const HWND bar = controls_.Find(front::kProgressName);
  MSG msg;
  for (int taken = 0; taken < 4 && PeekMessageW(&msg, bar, WM_TIMER, WM_TIMER, PM_REMOVE);
       ++taken) {
    DispatchMessageW(&msg);
  }
}

void MainWindow::HideBar() {
  const HWND bar = controls_.Find(front::kProgressName);
  ShowWindow(bar, SW_HIDE);
  SendMessageW(bar, PBM_SETPOS, 0, 0);
  UpdateWindow(hwnd_);
}

void MainWindow::ShowPictureBrowser() {
  if (!browser_) {
    browser_ = std::make_unique<PictureBrowserWindow>(
        *dialogs_, icon_, metrics_.scale,
        [this](const std::function<void()>& work) { return Exclusive(work); }, hwnd_);
    browser_->SetProgress(progress_.get());
    browser_->SetZoom(kept_.browser.zoom);
    // Where it was left, else beside this window, sized for the DPI and the layout's scale.
    RECT own{};
    GetWindowRect(hwnd_, &own);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    const front::ScreenFrame frame = front::BrowserFrame(
        kept_.browser, {own.left, own.top, own.right - own.left, own.bottom - own.top},
        {static_cast<int>(kBrowserSize.cx * metrics_.Factor()),
         static_cast<int>(kBrowserSize.cy * metrics_.Factor())},
        {area.left, area.top, area.right - area.left, area.bottom - area.top});
    SetWindowPos(browser_->hwnd(), nullptr, frame[0], frame[1], frame[2], frame[3],
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  browser_->Show();
}

void MainWindow::Run(const front::Runs& runs) {
  if (runs.command) {
    RunThenFollow(runs.command);
    return;
  }
  switch (runs.action) {
    case front::WindowAction::kClose:
      PostMessageW(hwnd_, WM_CLOSE, 0, 0);
      break;
    case front::WindowAction::kShowStatus2:
      if (!running_) seam_->ShowMessage(seam_->status2Text());
      break;
    case front::WindowAction::kCloseDialog:
    case front::WindowAction::kNone:
      break;
  }
}

void MainWindow::OpenDropped(HDROP drop) {
  // One file dropped is opened as the menu's command opens a chosen one; several are not.
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) {
    DragFinish(drop);
    return;
  }
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  DragQueryFileW(drop, 0, path.data(), length + 1);
  path.resize(length);
  DragFinish(drop);
  if (path.empty()) return;
  const std::filesystem::path fullflash(path);
  dialogs_->folders().DroppedFullflash(fullflash);
  RunThenFollow([fullflash](AppContext& ctx) { return OpenFullflashFile(ctx, fullflash); });
}

LRESULT CALLBACK MainWindow::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MainWindow* self = ObjectOf<MainWindow>(window, message, lParam);
  if (message == WM_NCCREATE && self) self->hwnd_ = window;
  if (self && self->hwnd_ == window) return self->Handle(message, wParam, lParam);
  return DefDlgProcW(window, message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const auto items = front::MenuBar();
      const auto& recent = kept_.recent.files();
      if (id >= kFirstRecentId && id < kFirstRecentId + static_cast<int>(recent.size())) {
        if (!running_) OpenRecent(recent[static_cast<std::size_t>(id - kFirstRecentId)]);
      } else if (id >= kFirstMenuId && id < kFirstMenuId + static_cast<int>(items.size())) {
        Run(items[static_cast<std::size_t>(id - kFirstMenuId)].runs);
      } else if (const front::Control* control = controls_.ControlOfId(id)) {
        const bool clicked = control->kind == front::ControlKind::kLabel
                                 ? HIWORD(wParam) == STN_CLICKED
                                 : HIWORD(wParam) == BN_CLICKED;
        if (clicked) Run(control->runs);
      }
      return 0;
    }
    case WM_DROPFILES:
      if (running_) {
        DragFinish(reinterpret_cast<HDROP>(wParam));
      } else {
        OpenDropped(reinterpret_cast<HDROP>(wParam));
      }
      return 0;
    case WM_DPICHANGED: {
      Layout(HIWORD(wParam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      if (running_) return 0;
      SaveKept();
      // A model dialog still loaded but hidden goes with the window, and so does the browser.
      front::CloseModelDialog(*ctx_);
      browser_.reset();
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      hwnd_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      return DefDlgProcW(hwnd_, message, wParam, lParam);
  }
}

int MainWindow::RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    const HWND window = hwnd_;
    if (window && accelerators_ && TranslateAcceleratorW(window, accelerators_, &msg)) continue;
    // Tab and Enter in the browser as in a dialog.
    if (browser_ && DialogMessage(browser_->hwnd(), msg)) continue;
    if (!window || !DialogMessage(window, msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace kestrel::win32

#include "win32/main_window.h"

#include <string>
#include <vector>

#include "win32/model_dialog.h"
#include "win32/picture_browser_window.h"
#include "win32/resource.h"
#include "win32/win32_seam.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

constexpr wchar_t kClass[] = L"KestrelMainWindow";
constexpr char kAboutTitlePrefix[] = "about ";
constexpr char kAboutText[] =
    "Kestrel: картинки прошивок телефонов Siemens, из fullflash и обратно.\r\r"
    "Сделано командой разработчиков Kestrel.";
constexpr char kExitCaption[] = "Выход";
constexpr char kAboutCaption[] = "О проге..";

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;

// Control ids of the form's controls, then of the menu's commands, then the window's own items.
constexpr int kFirstControlId = 100;
constexpr int kFirstMenuId = 200;
constexpr int kExitId = 300;
constexpr int kAboutId = 301;

constexpr double kScaleStep = 0.025;
constexpr double kLargestScale = 8.0;

// The longest texts the status labels are given, so the layout leaves room for them.
std::vector<std::string_view> StatusSamples(const FormControl& control) {
  const std::string_view name = control.name;
  if (name == "Status") return {" 100% completed"};
  if (name == "Status2") {
    return {"Picture:  1754  File: 6DA.gpf", "Picture:  1700  File: 6A4.gpf2  Adress: 1FA3957"};
  }
  if (name == "Mobile") {
    std::vector<std::string_view> names;
    for (const auto& model : ModelTable()) names.push_back(model.name);
    return names;
  }
  return {};
}

}  // namespace

MainWindow::MainWindow(Options options) : dialogs_(std::move(options.dialogs)) {
  icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_KESTREL),
                                        IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  RegisterDialogClass(kClass, &MainWindow::Proc, icon_);
  if (!dialogs_) dialogs_ = std::make_unique<Win32Dialogs>();

  BuildMenu();
  const std::wstring caption = Widen(MainCaption());
  CreateWindowExW(kExStyle, kClass, caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0,
                  nullptr, menu_, GetModuleHandleW(nullptr), this);
  if (auto* real = dynamic_cast<Win32Dialogs*>(dialogs_.get())) real->SetOwner(hwnd_);
  controls_.Create(MainForm(), hwnd_, kFirstControlId);
  // Status2 reports a click and shortens a long path in its middle.
  const HWND status2 = controls_.Find("Status2");
  SetWindowLongPtrW(status2, GWL_STYLE,
                    GetWindowLongPtrW(status2, GWL_STYLE) | SS_NOTIFY | SS_PATHELLIPSIS);

  seam_ = std::make_unique<Win32Seam>(*dialogs_, controls_.Find("Status"), status2,
                                      controls_.Find("Mobile"));
  ctx_ = std::make_unique<AppContext>(*seam_);
  modelDialogs_ = std::make_unique<ModelDialogHost>(
      *ctx_, hwnd_, [this] { return std::pair<Metrics, HFONT>(metrics_, font_); });
  seam_->SetModelDialogHost(modelDialogs_.get());
  seam_->SetPictureBrowserHost([this] { ShowPictureBrowser(); });

  Layout(options.dpi ? options.dpi : DpiOf(hwnd_));
  CenterWindow(hwnd_, nullptr);
  // The first button in the focus order has the focus when the window opens.
  SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(controls_.FirstFocus()), TRUE);
}

MainWindow::~MainWindow() {
  browser_.reset();
  // The host detaches from the selection before the context goes.
  modelDialogs_.reset();
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
  if (font_) DeleteObject(font_);
}

UserSeam& MainWindow::seam() { return *seam_; }

int MainWindow::MenuId(std::string_view name) const {
  if (name == "mnuFileExit") return kExitId;
  if (name == "mnuAbout") return kAboutId;
  const auto commands = MenuCommands();
  for (std::size_t i = 0; i < commands.size(); ++i) {
    if (commands[i].name == name) return kFirstMenuId + static_cast<int>(i);
  }
  return 0;
}

void MainWindow::BuildMenu() {
  menu_ = CreateMenu();
  const auto commands = MenuCommands();
  for (const MenuEntry& entry : Menus()) {
    const HMENU popup = CreatePopupMenu();
    for (std::size_t i = 0; i < commands.size(); ++i) {
      if (std::string_view(commands[i].menu) != entry.name) continue;
      AppendMenuW(popup, MF_STRING, kFirstMenuId + i, Widen(commands[i].caption).c_str());
    }
    if (std::string_view(entry.name) == "mnuFile") {
      AppendMenuW(popup, MF_STRING, kExitId, Widen(kExitCaption).c_str());
    }
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), Widen(entry.caption).c_str());
  }
  AppendMenuW(menu_, MF_STRING, kAboutId, Widen(kAboutCaption).c_str());
}

bool MainWindow::Fits(const Metrics& metrics) const {
  const TextMeasure measure(font_, metrics.dpi);
  if (!FormFits(MainForm(), measure, metrics, &StatusSamples) ||
      !FormFits(ModelForm(), measure, metrics, nullptr)) {
    return false;
  }
  const SIZE mainClient = ClientSize(MainForm(), metrics);
  const SIZE modelClient = ClientSize(ModelForm(), metrics);
  return TitleFits(Widen(MainCaption()), mainClient.cx, metrics.dpi, false, 3) &&
         TitleFits(Widen(ModelForm().caption), modelClient.cx, metrics.dpi, true, 1);
}

bool MainWindow::MenuBarWraps() const {
  const int count = GetMenuItemCount(menu_);
  RECT first{}, last{};
  if (count < 2 || !GetMenuItemRect(hwnd_, menu_, 0, &first) ||
      !GetMenuItemRect(hwnd_, menu_, static_cast<UINT>(count - 1), &last)) {
    return false;
  }
  return last.top != first.top;
}

void MainWindow::Layout(UINT dpi) {
  if (font_) DeleteObject(font_);
  font_ = CreateMessageFont(dpi);
  // The layout was drawn for a small narrow font; it grows as a whole until every text of both
  // windows, and the menu bar on one line, fit the font in use.
  Metrics metrics{dpi, 1.0};
  for (int step = 0; metrics.scale < kLargestScale; ++step) {
    metrics.scale = 1.0 + step * kScaleStep;
    if (Fits(metrics)) break;
  }
  for (;;) {
    metrics_ = metrics;
    controls_.Place(metrics_);
    SetChildFonts(hwnd_, font_);
    const SIZE client = controls_.ClientSize(metrics_);
    RECT frame{0, 0, client.cx, client.cy};
    // The frame and the menu bar are drawn at the window's own DPI.
    AdjustWindowRectExForDpi(&frame, kStyle, TRUE, kExStyle, DpiOf(hwnd_));
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!MenuBarWraps() || metrics.scale >= kLargestScale) break;
    metrics.scale += kScaleStep;
  }
  modelDialogs_->Relayout();
}

void MainWindow::Run(CommandFunction command) {
  if (!Exclusive(
          [this, command] { RunCommand(*ctx_, [this, command] { return command(*ctx_); }); })) {
    return;
  }
  // The browser follows the fullflash this window has open.
  if (browser_ && IsWindowVisible(browser_->hwnd())) browser_->Follow(ctx_->settings);
}

bool MainWindow::Exclusive(const std::function<void()>& work) {
  // One command at a time: a nested dialog's message loop must not start a second one.
  if (running_) return false;
  running_ = true;
  work();
  running_ = false;
  return true;
}

void MainWindow::ShowPictureBrowser() {
  if (!browser_) {
    browser_ = std::make_unique<PictureBrowserWindow>(
        *dialogs_, icon_, [this](const std::function<void()>& work) { return Exclusive(work); });
  }
  browser_->Show();
}

void MainWindow::ShowAbout() {
  seam_->ShowMessage(kAboutText, std::string(kAboutTitlePrefix) + MainCaption());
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
      if (id == kExitId) {
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        return 0;
      }
      if (id == kAboutId) {
        ShowAbout();
        return 0;
      }
      const auto commands = MenuCommands();
      if (id >= kFirstMenuId && id < kFirstMenuId + static_cast<int>(commands.size())) {
        Run(commands[static_cast<std::size_t>(id - kFirstMenuId)].command);
        return 0;
      }
      const FormControl* control = controls_.ControlOfId(id);
      if (control && control->command && HIWORD(wParam) == BN_CLICKED) {
        Run(control->command);
      } else if (control && control->name == std::string_view("Status2") &&
                 HIWORD(wParam) == STN_CLICKED) {
        seam_->ShowMessage(WindowText(controls_.Find("Status2")));
      }
      return 0;
    }
    case WM_DPICHANGED: {
      Layout(HIWORD(wParam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      if (running_) return 0;
      // A model dialog still loaded but hidden goes with the window.
      modelDialogs_->Close();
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

int MainWindow::RunMessageLoop(HWND window) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (!IsWindow(window) || !IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace kestrel::win32

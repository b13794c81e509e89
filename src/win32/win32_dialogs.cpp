#include <windows.h>
// Windows' own headers after windows.h.
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "win32/layout.h"
#include "win32/user_dialogs.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

constexpr char kCancel[] = "Отмена";
constexpr char kOk[] = "OK";
constexpr char kDialogFailed[] = "Окно выбора файла не открылось (ошибка ";

// Long paths: the dialogs fill a buffer of this many characters.
constexpr DWORD kPathBuffer = 32768;

// Sizes of the option dialog in pixels at 96 dpi.
constexpr int kMargin = 11;
constexpr int kOptionGap = 4;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 7;

constexpr wchar_t kOptionClass[] = L"KestrelOptionDialog";
constexpr int kFirstOptionId = 100;

// The option dialog: one option button per text in one group, OK (the default) and "Отмена".
class OptionDialog {
 public:
  OptionDialog(HWND owner, std::string_view title, const std::vector<std::string_view>& options,
               std::size_t initial);
  ~OptionDialog() {
    if (font_) DeleteObject(font_);
  }
  std::optional<std::size_t> Run();

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Finish(std::optional<std::size_t> result);

  HWND owner_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  std::vector<HWND> options_;
  std::optional<std::size_t> result_;
};

OptionDialog::OptionDialog(HWND owner, std::string_view title,
                           const std::vector<std::string_view>& options, std::size_t initial)
    : owner_(owner) {
  RegisterDialogClass(kOptionClass, &OptionDialog::Proc);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const std::wstring caption = Widen(title);
  CreateWindowExW(WS_EX_DLGMODALFRAME, kOptionClass, caption.c_str(), style, CW_USEDEFAULT,
                  CW_USEDEFAULT, 0, 0, owner, nullptr, GetModuleHandleW(nullptr), this);
  const UINT dpi = DpiOf(owner ? owner : hwnd_);
  const auto px = [dpi](int pixels) { return MulDiv(pixels, static_cast<int>(dpi), 96); };
  font_ = CreateMessageFont(dpi);

  // The size follows the texts: every option, both buttons, and the title beside the title
  // bar's boxes.
  const TextMeasure measure(font_, dpi);
  const int line = measure.LineHeight() + px(kOptionGap);
  const int box = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + px(kOptionGap);
  int width = 2 * px(kButtonWidth) + px(kButtonGap);
  for (const std::string_view text : options) {
    width = std::max<int>(width, box + measure.Extent(Widen(text)).cx + px(kOptionGap));
  }
  while (!TitleFits(caption, width + 2 * px(kMargin), dpi, false, 1)) width += px(kOptionGap);

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  int top = px(kMargin);
  for (std::size_t i = 0; i < options.size(); ++i) {
    const DWORD group = i == 0 ? WS_GROUP | WS_TABSTOP : 0;
    options_.push_back(CreateWindowExW(
        0, L"Button", Widen(options[i]).c_str(), WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | group,
        px(kMargin), top, width, line, hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstOptionId + i)), instance, nullptr));
    top += line;
  }
  const std::size_t checked = initial < options_.size() ? initial : 0;
  if (!options_.empty()) SendMessageW(options_[checked], BM_SETCHECK, BST_CHECKED, 0);
  top += px(kMargin);
  const int right = px(kMargin) + width;
  CreateWindowExW(0, L"Button", Widen(kOk).c_str(),
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
                  right - 2 * px(kButtonWidth) - px(kButtonGap), top, px(kButtonWidth),
                  px(kButtonHeight), hwnd_, reinterpret_cast<HMENU>(IDOK), instance, nullptr);
  CreateWindowExW(0, L"Button", Widen(kCancel).c_str(),
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, right - px(kButtonWidth), top,
                  px(kButtonWidth), px(kButtonHeight), hwnd_, reinterpret_cast<HMENU>(IDCANCEL),
                  instance, nullptr);
  SetChildFonts(hwnd_, font_);
  SendMessageW(hwnd_, DM_SETDEFID, IDOK, 0);

  RECT frame{0, 0, right + px(kMargin), top + px(kButtonHeight) + px(kMargin)};
  AdjustWindowRectExForDpi(&frame, style, FALSE, WS_EX_DLGMODALFRAME, dpi);
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow(hwnd_, owner);
  if (!options_.empty()) {
    SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(options_[checked]), TRUE);
  }
}

std::optional<std::size_t> OptionDialog::Run() {
  RunModal(hwnd_, owner_);
  return result_;
}

void OptionDialog::Finish(std::optional<std::size_t> result) {
  result_ = result;
  const HWND window = hwnd_;
  hwnd_ = nullptr;
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  EndModal(window);
}

LRESULT CALLBACK OptionDialog::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  OptionDialog* self = ObjectOf<OptionDialog>(window, message, lParam);
  if (message == WM_NCCREATE && self) self->hwnd_ = window;
  if (self && self->hwnd_ == window) return self->Handle(message, wParam, lParam);
  return DefDlgProcW(window, message, wParam, lParam);
}

LRESULT OptionDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        std::optional<std::size_t> checked;
        for (std::size_t i = 0; i < options_.size(); ++i) {
          if (SendMessageW(options_[i], BM_GETCHECK, 0, 0) == BST_CHECKED) checked = i;
        }
        Finish(checked);
      } else if (LOWORD(wParam) == IDCANCEL) {
        Finish(std::nullopt);
      }
      return 0;
    case WM_CLOSE:
      Finish(std::nullopt);
      return 0;
    default:
      return DefDlgProcW(hwnd_, message, wParam, lParam);
  }
}

bool HasExtension(const std::wstring& path) {
  const std::size_t name = path.find_last_of(L"\\/");
  const std::size_t dot = path.find_last_of(L'.');
  return dot != std::wstring::npos && (name == std::wstring::npos || dot > name) &&
         dot + 1 < path.size();
}

}  // namespace

HWND Win32Dialogs::Owner() const {
  // A dialog opened from a modal window belongs to that one, so it stays modal over it.
  const HWND active = GetActiveWindow();
  if (active && IsWindowEnabled(active)) return active;
  if (owner_) {
    const HWND popup = GetLastActivePopup(owner_);
    if (popup && IsWindowVisible(popup) && IsWindowEnabled(popup)) return popup;
  }
  return owner_;
}

std::optional<std::filesystem::path> Win32Dialogs::OSdialog(DialogType type, std::string_view title,
                                                            std::string_view filter,
                                                            std::string_view fileName) {
  const std::wstring titleText = Widen(title);
  const std::wstring filterPairs = FilterPairs(filter);
  std::wstring initialName = Widen(fileName);
  for (;;) {
    std::vector<wchar_t> buffer(kPathBuffer, L'\0');
    std::copy_n(initialName.begin(), std::min<std::size_t>(initialName.size(), kPathBuffer - 1),
                buffer.begin());
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = Owner();
    dialog.lpstrFilter = filterPairs.empty() ? nullptr : filterPairs.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = buffer.data();
    dialog.nMaxFile = kPathBuffer;
    dialog.lpstrTitle = titleText.c_str();
    // The commands warn about an existing file themselves, so the save dialog asks nothing;
    // the open dialog takes existing files only.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    if (type == DialogType::kOpen) dialog.Flags |= OFN_FILEMUSTEXIST;
    const BOOL confirmed =
        type == DialogType::kSave ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!confirmed) {
      const DWORD error = CommDlgExtendedError();
      // A default name the dialog refuses: shown again without it.
      if (error == FNERR_INVALIDFILENAME && !initialName.empty()) {
        initialName.clear();
        continue;
      }
      if (error != 0)
        ShowMessage(std::string(kDialogFailed) + std::to_string(error) + ")", kAppTitle);
      return std::nullopt;
    }
    std::wstring chosen(buffer.data());
    if (chosen.empty()) return std::nullopt;
    // A name typed without an extension takes the chosen filter's, so what is saved follows it.
    if (type == DialogType::kSave && !HasExtension(chosen)) {
      const std::wstring extension = FilterExtension(filter, dialog.nFilterIndex);
      if (!extension.empty()) chosen += L"." + extension;
    }
    return std::filesystem::path(chosen);
  }
}

std::filesystem::path Win32Dialogs::fBrowseForFolder(std::string_view prompt) {
  const std::wstring promptText = Widen(prompt);
  BROWSEINFOW browse{};
  browse.hwndOwner = Owner();
  browse.lpszTitle = promptText.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  const PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse);
  if (!item) return {};
  std::vector<wchar_t> buffer(kPathBuffer, L'\0');
  const BOOL found = SHGetPathFromIDListEx(item, buffer.data(), kPathBuffer, GPFIDL_DEFAULT);
  CoTaskMemFree(item);
  if (!found) return {};
  return std::filesystem::path(std::wstring(buffer.data()));
}

void Win32Dialogs::ShowMessage(std::string_view text, std::string_view title) {
  MessageBoxW(Owner(), MessageText(text).c_str(), Widen(title).c_str(), MB_OK);
}

bool Win32Dialogs::AskOkCancel(std::string_view text, std::string_view title) {
  // The box's Cancel button speaks the language of Windows; a hook on this thread names it as
  // every text of Kestrel is named while the box is being made.
  static thread_local HHOOK hook = nullptr;
  hook = SetWindowsHookExW(
      WH_CBT,
      [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (code == HCBT_ACTIVATE) {
          const HWND box = reinterpret_cast<HWND>(wParam);
          SetDlgItemTextW(box, IDCANCEL, Widen(kCancel).c_str());
        }
        return CallNextHookEx(hook, code, wParam, lParam);
      },
      nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(Owner(), MessageText(text).c_str(), Widen(title).c_str(),
                                 MB_OKCANCEL | MB_DEFBUTTON1);
  if (hook) UnhookWindowsHookEx(hook);
  hook = nullptr;
  return answer == IDOK;
}

std::optional<std::size_t> Win32Dialogs::ChooseOption(std::string_view title,
                                                      const std::vector<std::string_view>& options,
                                                      std::size_t initial) {
  OptionDialog dialog(Owner(), title, options, initial);
  return dialog.Run();
}

}  // namespace kestrel::win32

#include <windows.h>
// Windows' own headers after windows.h.
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "front/dialog_text.h"
#include "front/forms.h"
#include "win32/form_controls.h"
#include "win32/layout.h"
#include "win32/user_dialogs.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

constexpr char kDialogFailed[] = "Окно выбора файла не открылось (ошибка ";

// Long paths: the dialogs fill a buffer of this many characters.
constexpr DWORD kPathBuffer = 32768;

constexpr wchar_t kOptionClass[] = L"KestrelOptionDialog";
constexpr int kFirstOptionId = 100;
constexpr DWORD kOptionStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kOptionExStyle = WS_EX_DLGMODALFRAME;

// The option dialog of ChooseOption, laid out from its form: one option per text, OK and
// "Отмена".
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

  front::Form form_;
  std::size_t count_;
  HWND owner_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  FormControls controls_;
  std::optional<std::size_t> result_;
};

OptionDialog::OptionDialog(HWND owner, std::string_view title,
                           const std::vector<std::string_view>& options, std::size_t initial)
    : form_(front::TypeForm(title, options)), count_(options.size()), owner_(owner) {
  RegisterDialogClass(kOptionClass, &OptionDialog::Proc);
  const std::wstring caption = Widen(form_.caption);
  CreateWindowExW(kOptionExStyle, kOptionClass, caption.c_str(), kOptionStyle, CW_USEDEFAULT,
                  CW_USEDEFAULT, 0, 0, owner, nullptr, GetModuleHandleW(nullptr), this);
  controls_.Create(form_, hwnd_, kFirstOptionId);

  const UINT dpi = DpiOf(owner ? owner : hwnd_);
  font_ = CreateMessageFont(dpi);
  const std::array<const front::Form*, 1> forms = {&form_};
  const Metrics metrics{dpi, LayoutScale(forms, dpi, font_, 0)};
  controls_.Place(metrics);
  SetChildFonts(hwnd_, font_);
  const SIZE client = controls_.ClientSize(metrics, false);
  RECT frame{0, 0, client.cx, client.cy};
  AdjustWindowRectExForDpi(&frame, kOptionStyle, FALSE, kOptionExStyle, DpiOf(hwnd_));
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow(hwnd_, owner);

  const std::size_t checked = initial < count_ ? initial : 0;
  const HWND option = controls_.Find(front::OptionName(checked));
  SendMessageW(option, BM_SETCHECK, BST_CHECKED, 0);
  const HWND ok = controls_.Find(front::kTypeOkName);
  SendMessageW(ok, BM_SETSTYLE, BS_DEFPUSHBUTTON | BS_MULTILINE, TRUE);
  SendMessageW(hwnd_, DM_SETDEFID, controls_.IdOf(front::kTypeOkName), 0);
  SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(option ? option : ok), TRUE);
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
    case WM_COMMAND: {
      // Enter reaches the dialog as its default button, Escape as IDCANCEL.
      const int id = LOWORD(wParam);
      if (id == IDCANCEL || id == controls_.IdOf(front::kTypeCancelName)) {
        Finish(std::nullopt);
      } else if (id == IDOK || id == controls_.IdOf(front::kTypeOkName)) {
        std::optional<std::size_t> checked;
        for (std::size_t i = 0; i < count_; ++i) {
          if (SendMessageW(controls_.Find(front::OptionName(i)), BM_GETCHECK, 0, 0) ==
              BST_CHECKED) {
            checked = i;
          }
        }
        Finish(checked);
      }
      return 0;
    }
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

// The folder browser starts in the folder given as its parameter, scrolled into view.
int CALLBACK BrowseStart(HWND browser, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start) {
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
    // The tree selects the folder but does not scroll to it by itself; shortly after, it does.
    SetTimer(browser, 1, 50, [](HWND window, UINT, UINT_PTR timer, DWORD) {
      KillTimer(window, timer);
      // The tree stands inside a control of its own in the browser with a "new folder" button.
      HWND tree = nullptr;
      EnumChildWindows(
          window,
          [](HWND child, LPARAM found) -> BOOL {
            wchar_t name[32] = {};
            GetClassNameW(child, name, 32);
            if (lstrcmpiW(name, WC_TREEVIEWW) != 0) return TRUE;
            *reinterpret_cast<HWND*>(found) = child;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&tree));
      if (!tree) return;
      const LPARAM item = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
      if (item) SendMessageW(tree, TVM_ENSUREVISIBLE, 0, item);
    });
  }
  return 0;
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
  // The proposed name, in the folder of the last choice.
  std::wstring initialName = PathFromText(fileName).wstring();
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
      // A proposed name the dialog refuses (a folder gone since): shown again with the bare
      // name, then with none.
      if (error == FNERR_INVALIDFILENAME && !initialName.empty()) {
        const std::wstring bare = PathFromText(fileName).filename().wstring();
        initialName = initialName == bare ? std::wstring() : bare;
        continue;
      }
      if (error != 0) {
        ShowMessage(std::string(kDialogFailed) + std::to_string(error) + ")", kAppTitle);
      }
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

std::filesystem::path Win32Dialogs::fBrowseForFolder(std::string_view prompt,
                                                     const std::filesystem::path& startFolder) {
  const std::wstring promptText = Widen(prompt);
  const std::wstring start = startFolder.wstring();
  BROWSEINFOW browse{};
  browse.hwndOwner = Owner();
  browse.lpszTitle = promptText.c_str();
  // File-system folders only; the browser can make a new folder (the commands write into the
  // folder chosen and make none themselves).
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = &BrowseStart;
  browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  const PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse);
  if (!item) return {};
  std::vector<wchar_t> buffer(kPathBuffer, L'\0');
  const BOOL found = SHGetPathFromIDListEx(item, buffer.data(), kPathBuffer, GPFIDL_DEFAULT);
  CoTaskMemFree(item);
  if (!found || !buffer[0]) return {};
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
          SetDlgItemTextW(reinterpret_cast<HWND>(wParam), IDCANCEL,
                          Widen(front::kCancelText).c_str());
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

/*
 * Turns the messages of a top-level window and its child grid into calls on the browser
 * controller, and draws what the controller lays out. The frame's procedure takes sizing, buttons,
 * the zoom list and DPI changes; the grid's takes painting, mouse, keys, scroll bars and drops.
 * The controller answers through the BrowserView overrides, which set the scroll bars and the zoom
 * list and ask for a repaint. It also holds the scroll position, which the scroll handlers read
 * back before each move.
 */
#include "win32/picture_browser_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <string>

#include "front/browser_commands.h"
#include "front/forms.h"
#include "win32/layout.h"
#include "win32/win32_seam.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

constexpr wchar_t kClass[] = L"KestrelPictureBrowser";
constexpr wchar_t kGridClass[] = L"KestrelPictureGrid";
// Above IDOK (1) and IDCANCEL (2), which Enter and Escape send, so that WM_COMMAND can tell them
// from the form's controls.
constexpr int kFirstControlId = 100;
constexpr SIZE kInitialSize{880, 640};
constexpr COLORREF kReplacedColour = RGB(0xE0, 0x70, 0x00);

// RECT takes edges, not sizes, with right and bottom just outside: x 10 and width 64 give left 10
// and right 74.
RECT ToRect(const GridRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

// The font must be selected first, or the text is measured in the DC's default font; the old one
// goes back before the DC is released.
SIZE TextSize(HWND window, HFONT font, const std::wstring& text) {
  const HDC dc = GetDC(window);
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return size;
}

// Only A depends on Ctrl. Shift is not looked at here: HandleGrid gives it to the controller
// apart. An empty result leaves the key to DefWindowProcW.
std::optional<GridKey> GridKeyOf(WPARAM key, bool control) {
  switch (key) {
    case VK_ADD:
    case VK_OEM_PLUS:
      return GridKey::kZoomIn;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
      return GridKey::kZoomOut;
    case 'A':
      return control ? std::optional(GridKey::kSelectAll) : std::nullopt;
    case VK_LEFT:
      return GridKey::kLeft;
    case VK_RIGHT:
      return GridKey::kRight;
    case VK_UP:
      return GridKey::kUp;
    case VK_DOWN:
      return GridKey::kDown;
    case VK_PRIOR:
      return GridKey::kPageUp;
    case VK_NEXT:
      return GridKey::kPageDown;
    case VK_HOME:
      return GridKey::kHome;
    case VK_END:
      return GridKey::kEnd;
    default:
      return std::nullopt;
  }
}

}  // namespace

PictureBrowserWindow::PictureBrowserWindow(
    UserDialogs& dialogs, HICON icon, double scale,
    std::function<bool(const std::function<void()>&)> exclusive, HWND owner)
    : controller_(std::move(exclusive)) {
  RegisterWindowClass(kClass, &PictureBrowserWindow::Proc, icon);
  RegisterWindowClass(kGridClass, &PictureBrowserWindow::GridProc);
  const front::Form& form = front::BrowserForm();
  // `this` goes along as the creation parameter, so Proc can set hwnd_ at WM_NCCREATE, before this
  // call returns.
  hwnd_ =
      CreateWindowExW(0, kClass, Widen(form.caption).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      CW_USEDEFAULT, CW_USEDEFAULT, kInitialSize.cx, kInitialSize.cy, owner,
                      nullptr, GetModuleHandleW(nullptr), this);
  metrics_ = Metrics{DpiOf(hwnd_), scale};
  font_ = CreateMessageFont(metrics_.dpi);
  // The callback makes the grid; grid_ is set by GridProc during creation, not from the handle
  // returned here. WS_EX_ACCEPTFILES is what brings WM_DROPFILES to the grid.
  controls_.Create(form, hwnd_, kFirstControlId, [this](const front::Control&, int id) {
    return CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES, kGridClass, L"",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP, 0, 0, 0, 0,
                           hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), this);
  });
  SetChildFonts(hwnd_, font_);
  const HWND zoom = Find(front::kZoomName);
  // An entry's index is its zoom less kMinZoom. ShowZoom and the CBN_SELCHANGE branch convert by
  // this, so the entries must stay in rising order without gaps.
  for (int z = kMinZoom; z <= kMaxZoom; ++z) {
    SendMessageW(zoom, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>((std::to_wstring(z) + L"x").c_str()));
  }
  SendMessageW(zoom, CB_SETCURSEL, 0, 0);
  // The status line shortens a text too long for it in the middle, keeping a path's file name.
  const HWND status = Find(front::kBrowserStatusName);
  // The static control's type is a number in the low bits, not a set of flags, so the old one is
  // cleared before SS_LEFT goes in.
  SetWindowLongPtrW(
      status, GWL_STYLE,
      (GetWindowLongPtrW(status, GWL_STYLE) & ~SS_TYPEMASK) | SS_LEFT | SS_PATHELLIPSIS);
  // The main window's dialogs; the status line for every status output.
  seam_ = std::make_unique<Win32Seam>(dialogs, status, status, status);
  // The seam is built from the status control and handed over by reference, so both must exist by
  // now.
  controller_.Attach(*this, *seam_);
  Arrange();
}

// The window goes while the members its messages use are still alive, and before the font its
// controls draw with. WM_NCDESTROY clears hwnd_, so a window already destroyed along with its
// owner is not destroyed again.
PictureBrowserWindow::~PictureBrowserWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
}

UserSeam& PictureBrowserWindow::seam() { return *seam_; }

void PictureBrowserWindow::SetProgress(front::CommandProgress* progress) {
  seam_->SetProgress(progress);
}

void PictureBrowserWindow::Arrange() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  controls_.Place(metrics_, SIZE{client.right, client.bottom});
  // Placing the controls brings the grid a WM_SIZE only if its size changes; this call covers a
  // new font or DPI at the same size.
  controller_.Relayout();
}

// The client area leaves out the scroll bars, so the result shrinks when the vertical bar appears.
int PictureBrowserWindow::GridWidth() const {
  RECT area{};
  GetClientRect(grid_, &area);
  return area.right;
}

int PictureBrowserWindow::GridHeight() const {
  RECT area{};
  GetClientRect(grid_, &area);
  return area.bottom;
}

// Both are pixels in the current font_, so they no longer hold after a DPI change.
GridMetrics PictureBrowserWindow::Measure() const {
  return {.labelWidth = TextSize(grid_, font_, L"0000*").cx,
          .labelHeight = TextSize(grid_, font_, L"Ag").cy};
}

void PictureBrowserWindow::ShowScroll(int top, int contentHeight, int page, int line) {
  // Kept for WM_VSCROLL, which moves by this much for SB_LINEUP and SB_LINEDOWN.
  line_ = line;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // The range includes its end: content of 1000 pixels gives 0 to 999, and with a page of 400 the
  // last position is 999 - 400 + 1 = 600, where the content's end meets the grid's.
  info.nMax = std::max(0, contentHeight - 1);
  info.nPage = static_cast<UINT>(std::max(0, page));
  info.nPos = top;
  SetScrollInfo(grid_, SB_VERT, &info, TRUE);
}

void PictureBrowserWindow::ShowHorizontalScroll(int left, int contentWidth, int page) {
  // The bar shows while the content is wider than the grid (a wide picture at zoom 3-4).
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  // Without SIF_DISABLENOSCROLL Windows hides the bar once the page covers the whole range.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = std::max(0, contentWidth - 1);
  info.nPage = static_cast<UINT>(std::max(0, page));
  info.nPos = left;
  SetScrollInfo(grid_, SB_HORZ, &info, TRUE);
}

void PictureBrowserWindow::Repaint() { InvalidateRect(grid_, nullptr, FALSE); }

void PictureBrowserWindow::ShowZoom(int zoom) {
  // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not call SetZoom back.
  SendMessageW(Find(front::kZoomName), CB_SETCURSEL, static_cast<WPARAM>(zoom - kMinZoom), 0);
}

void PictureBrowserWindow::Show() {
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
}

void PictureBrowserWindow::GoToTyped() {
  // Focus moves to the grid only when the controller accepts the text; otherwise it stays where it
  // was.
  if (controller_.GoToTyped(WindowText(Find(front::kGoToName)))) SetFocus(grid_);
}

// Takes the first file of the drop alone. The point is in the grid's client coordinates, since the
// grid received the message.
void PictureBrowserWindow::Drop(HDROP drop) {
  POINT at{};
  DragQueryPoint(drop, &at);
  std::wstring file;
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    // The length asked for leaves out the closing null, which the copy needs room for: "a.bin"
    // gives 5, the buffer gets 6, and the second resize cuts it back to the 5 copied.
    file.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
    file.resize(DragQueryFileW(drop, 0, file.data(), static_cast<UINT>(file.size())));
  }
  // Frees the drop's memory, so the point and name are copied out before it.
  DragFinish(drop);
  if (!file.empty()) controller_.Drop(at.x, at.y, std::filesystem::path(file));
}

void PictureBrowserWindow::PaintGrid(HDC dc) {
  RECT area{};
  GetClientRect(grid_, &area);
  FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
  const HGDIOBJ previousFont = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  const bool focused = GetFocus() == grid_;
  // Each item is drawn from back to front: highlight, picture, frame, label, focus rectangle.
  controller_.ForEachShown([&](const ShownItem& item) {
    if (item.selected) {
      const RECT cell = ToRect(item.cell);
      FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    const Thumbnail& thumb = *item.thumbnail;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = thumb.width;
    info.bmiHeader.biHeight = -thumb.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const RECT image = ToRect(item.image);
    // Copies pixel for pixel without scaling.
    SetDIBitsToDevice(dc, image.left, image.top, static_cast<DWORD>(thumb.width),
                      static_cast<DWORD>(thumb.height), 0, 0, 0, static_cast<UINT>(thumb.height),
                      thumb.bgra.data(), &info, DIB_RGB_COLORS);
    if (item.replaced) {
      const HPEN pen = CreatePen(PS_SOLID, 2, kReplacedColour);
      const HGDIOBJ previousPen = SelectObject(dc, pen);
      // The null brush keeps Rectangle from filling over the picture just drawn.
      const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, image.left - 1, image.top - 1, image.right + 1, image.bottom + 1);
      SelectObject(dc, previousBrush);
      SelectObject(dc, previousPen);
      DeleteObject(pen);
    }
    // The replaced colour wins over the highlight's text colour when an item is both.
    SetTextColor(dc, item.replaced
                         ? kReplacedColour
                         : GetSysColor(item.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT label = ToRect(item.label);
    const std::wstring stem = Widen(item.stem);
    // DT_NOPREFIX shows an "&" in a name as it is instead of underlining the next letter.
    DrawTextW(dc, stem.c_str(), static_cast<int>(stem.size()), &label,
              DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (item.current && focused) {
      RECT cell = ToRect(item.cell);
      // Drawn by XOR, so a second call on the same pixels would erase it; the fill at the start of
      // each paint prevents that.
      DrawFocusRect(dc, &cell);
    }
  });
  SelectObject(dc, previousFont);
}

LRESULT CALLBACK PictureBrowserWindow::Proc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* self = ObjectOf<PictureBrowserWindow>(window, message, lParam);
  // Messages that come before WM_NCCREATE find no matching hwnd_ and go to DefWindowProcW.
  if (message == WM_NCCREATE && self) self->hwnd_ = window;
  if (self && self->hwnd_ == window) return self->Handle(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PictureBrowserWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      // A size that comes before the grid exists is skipped; the constructor arranges everything
      // at its end.
      if (grid_) Arrange();
      return 0;
    case WM_COMMAND: {
      // Enter on a field: in "go to" it goes there.
      if (LOWORD(wParam) == IDOK) {
        if (GetFocus() == Find(front::kGoToName)) GoToTyped();
        return 0;
      }
      const front::Control* control = controls_.ControlOfId(LOWORD(wParam));
      if (!control) return 0;
      if (control->name == front::kZoomName && HIWORD(wParam) == CBN_SELCHANGE) {
        const auto index = SendMessageW(Find(front::kZoomName), CB_GETCURSEL, 0, 0);
        controller_.SetZoom(static_cast<int>(index) + kMinZoom);
      } else if (control->kind == front::ControlKind::kButton && HIWORD(wParam) == BN_CLICKED) {
        // Handled here because it needs the typed text; other buttons go to the controller by
        // name.
        if (control->name == front::kGoToButtonName) {
          GoToTyped();
        } else {
          controller_.Press(control->name);
        }
      }
      return 0;
    }
    case WM_DPICHANGED: {
      // Laid out again in the message font of the new DPI, in the room Windows suggests.
      if (font_) DeleteObject(font_);
      metrics_.dpi = HIWORD(wParam);
      font_ = CreateMessageFont(metrics_.dpi);
      SetChildFonts(hwnd_, font_);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      // Needed when the suggested size equals the present one, as no WM_SIZE comes then.
      Arrange();
      return 0;
    }
    case WM_NEXTDLGCTL: {
      // As a dialog moves its focus (this is a window of its own class): the dialog manager
      // sends it for a label's access key, to the label and then on to its field.
      const HWND to = lParam ? reinterpret_cast<HWND>(wParam)
                             : GetNextDlgTabItem(hwnd_, GetFocus(), wParam != 0);
      if (to) SetFocus(to);
      return 0;
    }
    case WM_CLOSE:
      // Closing hides it; the main window owns it for the whole run.
      ShowWindow(hwnd_, SW_HIDE);
      return 0;
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK PictureBrowserWindow::GridProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  auto* self = ObjectOf<PictureBrowserWindow>(window, message, lParam);
  if (message == WM_NCCREATE && self) self->grid_ = window;
  if (self && self->grid_ == window) return self->HandleGrid(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PictureBrowserWindow::HandleGrid(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(grid_, &paint);
      PaintGrid(dc);
      EndPaint(grid_, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT
    case WM_SIZE:
      // Also reached when a scroll bar appears or goes, since that changes the client area.
      controller_.Relayout();
      return 0;
    case WM_GETDLGCODE:
      // Keeps dialog-style key handling from using the arrows to move focus; Tab is not claimed,
      // so it still leaves the grid.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The focus rectangle is drawn only while the grid has focus.
      Repaint();
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(grid_);
      controller_.Click(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), (wParam & MK_CONTROL) != 0,
                        (wParam & MK_SHIFT) != 0);
      return 0;
    case WM_MOUSEWHEEL:
      controller_.Wheel(GET_WHEEL_DELTA_WPARAM(wParam),
                        (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) != 0);
      return 0;
    case WM_VSCROLL: {
      const int top = controller_.top();
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      // wParam carries only 16 bits of the thumb's position, so 70000 would arrive as 4464;
      // nTrackPos has all 32.
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(grid_, SB_VERT, &info);
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          controller_.Scroll(top - line_);
          break;
        case SB_LINEDOWN:
          controller_.Scroll(top + line_);
          break;
        case SB_PAGEUP:
          controller_.Scroll(top - GridHeight());
          break;
        case SB_PAGEDOWN:
          controller_.Scroll(top + GridHeight());
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          controller_.Scroll(info.nTrackPos);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_HSCROLL: {
      const int left = controller_.left();
      // A tenth of the width, at least one pixel: 640 gives 64, while 7 would give 0 and not move.
      const int line = std::max(1, GridWidth() / 10);
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(grid_, SB_HORZ, &info);
      switch (LOWORD(wParam)) {
        case SB_LINELEFT:
          controller_.ScrollHorizontally(left - line);
          break;
        case SB_LINERIGHT:
          controller_.ScrollHorizontally(left + line);
          break;
        case SB_PAGELEFT:
          controller_.ScrollHorizontally(left - GridWidth());
          break;
        case SB_PAGERIGHT:
          controller_.ScrollHorizontally(left + GridWidth());
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          controller_.ScrollHorizontally(info.nTrackPos);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const std::optional<GridKey> key = GridKeyOf(wParam, GetKeyState(VK_CONTROL) < 0);
      // A key the controller does not use falls through to DefWindowProcW.
      if (key && controller_.Key(*key, GetKeyState(VK_SHIFT) < 0)) return 0;
      break;
    }
    case WM_DROPFILES:
      Drop(reinterpret_cast<HDROP>(wParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(grid_, message, wParam, lParam);
}

}  // namespace kestrel::win32

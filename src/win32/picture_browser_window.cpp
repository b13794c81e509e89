#include "win32/picture_browser_window.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "front/browser_commands.h"
#include "win32/layout.h"
#include "win32/win32_seam.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"

namespace kestrel::win32 {

namespace {

constexpr wchar_t kClass[] = L"KestrelPictureBrowser";
constexpr wchar_t kGridClass[] = L"KestrelPictureGrid";
constexpr int kGridId = 10;
constexpr int kZoomId = 11;
constexpr int kGoToId = 12;
constexpr int kGoToButtonId = 13;
constexpr int kFirstButtonId = 100;
constexpr int kMargin = 6;
constexpr SIZE kInitialSize{880, 640};
constexpr COLORREF kReplacedColour = RGB(0xE0, 0x70, 0x00);

RECT ToRect(const GridRect& r) { return {r.x, r.y, r.x + r.width, r.y + r.height}; }

SIZE TextSize(HWND window, HFONT font, const std::wstring& text) {
  const HDC dc = GetDC(window);
  const HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return size;
}

}  // namespace

PictureBrowserWindow::PictureBrowserWindow(
    UserDialogs& dialogs, HICON icon, std::function<bool(const std::function<void()>&)> exclusive)
    : dialogs_(dialogs), exclusive_(std::move(exclusive)) {
  RegisterWindowClass(kClass, &PictureBrowserWindow::Proc, icon);
  RegisterWindowClass(kGridClass, &PictureBrowserWindow::GridProc);
  hwnd_ = CreateWindowExW(0, kClass, Widen(kBrowserTitle).c_str(),
                          WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                          kInitialSize.cx, kInitialSize.cy, nullptr, nullptr,
                          GetModuleHandleW(nullptr), this);
  font_ = CreateMessageFont(DpiOf(hwnd_));

  const auto buttons = BrowserButtons();
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    Add(std::string(buttons[i].name).c_str(), L"Button", std::string(buttons[i].caption).c_str(),
        WS_TABSTOP | BS_PUSHBUTTON, kFirstButtonId + static_cast<int>(i));
  }
  Add("ZoomLabel", L"Static", std::string(kZoomCaption).c_str(), SS_LEFT | SS_CENTERIMAGE, 0);
  zoomBox_ = Add("Zoom", L"ComboBox", "", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, kZoomId);
  for (int z = kMinZoom; z <= kMaxZoom; ++z) {
    SendMessageW(zoomBox_, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>((std::to_wstring(z) + L"x").c_str()));
  }
  SendMessageW(zoomBox_, CB_SETCURSEL, 0, 0);
  Add("GoToLabel", L"Static", std::string(kGoToCaption).c_str(), SS_LEFT | SS_CENTERIMAGE, 0);
  goTo_ = Add("GoTo", L"Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kGoToId);
  Add("GoToButton", L"Button", std::string(kGoToButtonCaption).c_str(), WS_TABSTOP | BS_PUSHBUTTON,
      kGoToButtonId);
  grid_ = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES, kGridClass, L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP, 0, 0, 0, 0, hwnd_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGridId)),
                          GetModuleHandleW(nullptr), this);
  controls_.push_back({"PictureGrid", grid_});
  status_ = Add("BrowserStatus", L"Static", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, 0);
  // The main window's dialogs; the status line for every status output.
  seam_ = std::make_unique<Win32Seam>(dialogs_, status_, status_, status_);
  Arrange();
  seam_->SetStatus(SelectionText(browser_, {}));
}

PictureBrowserWindow::~PictureBrowserWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
}

UserSeam& PictureBrowserWindow::seam() { return *seam_; }

HWND PictureBrowserWindow::Find(std::string_view name) const {
  for (const Control& c : controls_) {
    if (c.name == name) return c.hwnd;
  }
  return nullptr;
}

HWND PictureBrowserWindow::Add(const char* name, const wchar_t* className, const char* caption,
                               DWORD style, int id) {
  const HWND control = CreateWindowExW(
      0, className, Widen(caption).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  controls_.push_back({name, control});
  return control;
}

void PictureBrowserWindow::Arrange() {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int line = TextSize(hwnd_, font_, L"Ag").cy;
  const int rowHeight = line + 12;
  // A control as wide as its caption and a margin.
  const auto place = [&](HWND control, int& x, int y, int width) {
    MoveWindow(control, x, y, width, rowHeight, TRUE);
    x += width + kMargin;
  };
  const auto captionWidth = [&](std::string_view name, int extra) {
    return TextSize(hwnd_, font_, Widen(WindowText(Find(name)))).cx + extra;
  };
  int x = kMargin;
  int y = kMargin;
  const auto buttons = BrowserButtons();
  place(Find(buttons[0].name), x, y, captionWidth(buttons[0].name, 24));
  x += kMargin;
  place(Find("ZoomLabel"), x, y, captionWidth("ZoomLabel", 4));
  // A drop-down list is as high as its list; its edit part keeps the row's height.
  MoveWindow(zoomBox_, x, y, TextSize(hwnd_, font_, L"4x").cx + 40, rowHeight * 6, TRUE);
  x += TextSize(hwnd_, font_, L"4x").cx + 40 + 2 * kMargin;
  place(Find("GoToLabel"), x, y, captionWidth("GoToLabel", 4));
  place(goTo_, x, y, TextSize(hwnd_, font_, L"0000000").cx + 8);
  place(Find("GoToButton"), x, y, captionWidth("GoToButton", 24));
  x = kMargin;
  y += rowHeight + kMargin;
  for (std::size_t i = 1; i < buttons.size(); ++i) {
    place(Find(buttons[i].name), x, y, captionWidth(buttons[i].name, 24));
  }
  y += rowHeight + kMargin;
  const int statusHeight = line + 6;
  const int gridHeight = std::max(0, static_cast<int>(client.bottom) - y - statusHeight - kMargin);
  MoveWindow(grid_, kMargin, y, std::max(0, static_cast<int>(client.right) - 2 * kMargin),
             gridHeight, TRUE);
  MoveWindow(status_, kMargin, y + gridHeight + kMargin / 2,
             std::max(0, static_cast<int>(client.right) - 2 * kMargin), statusHeight, TRUE);
  Relayout();
}

void PictureBrowserWindow::Relayout() {
  RECT area{};
  GetClientRect(grid_, &area);
  GridMetrics metrics;
  metrics.labelHeight = TextSize(grid_, font_, L"Ag").cy;
  metrics.labelWidth = TextSize(grid_, font_, L"0000*").cx;
  layout_.Lay(browser_, zoom_, area.right, metrics);
  SetScroll(top_);
  InvalidateRect(grid_, nullptr, TRUE);
}

void PictureBrowserWindow::SetScroll(int top) {
  RECT area{};
  GetClientRect(grid_, &area);
  const int page = area.bottom;
  top_ = std::clamp(top, 0, std::max(0, layout_.height() - page));
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = std::max(0, layout_.height() - 1);
  info.nPage = static_cast<UINT>(std::max(0, page));
  info.nPos = top_;
  SetScrollInfo(grid_, SB_VERT, &info, TRUE);
  InvalidateRect(grid_, nullptr, TRUE);
}

void PictureBrowserWindow::Reload(bool newView) {
  if (newView) {
    selection_.Reset(browser_.size());
    top_ = 0;
  }
  thumbnails_.assign(browser_.size(), Thumbnail{});
  Relayout();
}

void PictureBrowserWindow::SetZoom(int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  zoom_ = zoom;
  SendMessageW(zoomBox_, CB_SETCURSEL, static_cast<WPARAM>(zoom_ - kMinZoom), 0);
  thumbnails_.assign(browser_.size(), Thumbnail{});
  Relayout();
  if (const auto current = selection_.current()) ScrollTo(*current);
}

void PictureBrowserWindow::ScrollTo(std::size_t i) {
  if (i >= layout_.items().size()) return;
  RECT area{};
  GetClientRect(grid_, &area);
  const GridRect& cell = layout_.items()[i].cell;
  if (cell.y < top_) {
    SetScroll(cell.y);
  } else if (cell.y + cell.height > top_ + area.bottom) {
    SetScroll(cell.y + cell.height - area.bottom);
  }
}

void PictureBrowserWindow::GoTo(std::size_t i) {
  if (i >= browser_.size()) return;
  selection_.Click(i, false, false);
  ScrollTo(i);
  SelectionChanged();
}

void PictureBrowserWindow::SelectionChanged() {
  InvalidateRect(grid_, nullptr, FALSE);
  ShowSelection();
}

void PictureBrowserWindow::ShowSelection() {
  seam_->SetStatus(SelectionText(browser_, selection_.Selected()));
}

void PictureBrowserWindow::Show() {
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
}

void PictureBrowserWindow::Run(const std::function<void()>& work) {
  const std::size_t generation = browser_.generation();
  if (!exclusive_([&] { work(); })) return;
  const bool newView = browser_.generation() != generation;
  Reload(newView);
  // The work's own result stays on the status line; a new view shows its count.
  if (newView) seam_->SetStatus(SelectionText(browser_, {}));
}

void PictureBrowserWindow::Follow(const WorkSettings& settings) {
  Run([&] { FollowFullflash(browser_, settings, followed_, *seam_); });
}

void PictureBrowserWindow::GoToTyped() {
  const std::string text = WindowText(goTo_);
  if (text.empty()) return;
  if (const auto index = GoToPicture(browser_, text, *seam_)) {
    GoTo(*index);
    SetFocus(grid_);
  }
}

void PictureBrowserWindow::Command(int id) {
  const auto buttons = BrowserButtons();
  if (id >= kFirstButtonId && id < kFirstButtonId + static_cast<int>(buttons.size())) {
    const BrowserAction action = buttons[static_cast<std::size_t>(id - kFirstButtonId)].action;
    const std::vector<std::size_t> selected = selection_.Selected();
    Run([&] { RunBrowserAction(action, browser_, selected, *seam_); });
  } else if (id == kGoToButtonId) {
    GoToTyped();
  }
}

void PictureBrowserWindow::Drop(HDROP drop) {
  POINT at{};
  DragQueryPoint(drop, &at);
  std::wstring file;
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
    file.resize(DragQueryFileW(drop, 0, nullptr, 0) + 1);
    file.resize(DragQueryFileW(drop, 0, file.data(), static_cast<UINT>(file.size())));
  }
  DragFinish(drop);
  const auto hit = layout_.HitTest(at.x, at.y + top_);
  if (!hit || file.empty()) return;
  // A file dropped on a selected picture replaces the whole selection, else that picture.
  std::vector<std::size_t> targets = selection_.Selected();
  if (!selection_.IsSelected(*hit)) targets = {*hit};
  const std::filesystem::path path(file);
  Run([&] { ReplacePicturesFrom(browser_, targets, path, *seam_); });
}

void PictureBrowserWindow::PaintGrid(HDC dc) {
  RECT area{};
  GetClientRect(grid_, &area);
  FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
  const GridRect visible{0, top_, area.right, area.bottom};
  const HGDIOBJ previousFont = SelectObject(dc, font_);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < layout_.items().size(); ++i) {
    const GridItem& item = layout_.items()[i];
    if (!item.cell.Intersects(visible)) continue;
    const BrowserPicture& picture = browser_[i];
    const bool selected = selection_.IsSelected(i);
    const auto shifted = [this](const GridRect& r) {
      RECT rect = ToRect(r);
      OffsetRect(&rect, 0, -top_);
      return rect;
    };
    if (selected) {
      const RECT cell = shifted(item.cell);
      FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    Thumbnail& thumb = thumbnails_[i];
    if (thumb.bgra.empty()) thumb = MakeThumbnail(picture, zoom_);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = thumb.width;
    info.bmiHeader.biHeight = -thumb.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const RECT image = shifted(item.image);
    SetDIBitsToDevice(dc, image.left, image.top, static_cast<DWORD>(thumb.width),
                      static_cast<DWORD>(thumb.height), 0, 0, 0, static_cast<UINT>(thumb.height),
                      thumb.bgra.data(), &info, DIB_RGB_COLORS);
    if (picture.replaced) {
      const HPEN pen = CreatePen(PS_SOLID, 2, kReplacedColour);
      const HGDIOBJ previousPen = SelectObject(dc, pen);
      const HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
      Rectangle(dc, image.left - 1, image.top - 1, image.right + 1, image.bottom + 1);
      SelectObject(dc, previousBrush);
      SelectObject(dc, previousPen);
      DeleteObject(pen);
    }
    SetTextColor(dc, picture.replaced
                         ? kReplacedColour
                         : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT label = shifted(item.label);
    const std::wstring stem = Widen(picture.stem + (picture.replaced ? "*" : ""));
    DrawTextW(dc, stem.c_str(), static_cast<int>(stem.size()), &label,
              DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    if (selection_.current() == i && GetFocus() == grid_) {
      RECT cell = shifted(item.cell);
      DrawFocusRect(dc, &cell);
    }
  }
  SelectObject(dc, previousFont);
}

LRESULT CALLBACK PictureBrowserWindow::Proc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  auto* self = ObjectOf<PictureBrowserWindow>(window, message, lParam);
  if (message == WM_NCCREATE && self) self->hwnd_ = window;
  if (self && self->hwnd_ == window) return self->Handle(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT PictureBrowserWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      if (grid_) Arrange();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kZoomId && HIWORD(wParam) == CBN_SELCHANGE) {
        SetZoom(static_cast<int>(SendMessageW(zoomBox_, CB_GETCURSEL, 0, 0)) + kMinZoom);
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED) Command(LOWORD(wParam));
      return 0;
    case WM_DPICHANGED: {
      // Laid out again in the message font of the new DPI, in the room Windows suggests.
      if (font_) DeleteObject(font_);
      font_ = CreateMessageFont(HIWORD(wParam));
      SetChildFonts(hwnd_, font_);
      thumbnails_.assign(browser_.size(), Thumbnail{});
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Arrange();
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
      Relayout();
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(grid_, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(grid_);
      const auto hit = layout_.HitTest(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + top_);
      if (!hit) return 0;
      selection_.Click(*hit, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
      SelectionChanged();
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) {
        if (delta != 0) SetZoom(zoom_ + (delta > 0 ? 1 : -1));
      } else {
        SetScroll(top_ - delta * TextSize(grid_, font_, L"Ag").cy * 3 / WHEEL_DELTA);
      }
      return 0;
    }
    case WM_VSCROLL: {
      RECT area{};
      GetClientRect(grid_, &area);
      const int line = TextSize(grid_, font_, L"Ag").cy * 2;
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(grid_, SB_VERT, &info);
      switch (LOWORD(wParam)) {
        case SB_LINEUP:
          SetScroll(top_ - line);
          break;
        case SB_LINEDOWN:
          SetScroll(top_ + line);
          break;
        case SB_PAGEUP:
          SetScroll(top_ - area.bottom);
          break;
        case SB_PAGEDOWN:
          SetScroll(top_ + area.bottom);
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          SetScroll(info.nTrackPos);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const bool control = GetKeyState(VK_CONTROL) < 0;
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      if (wParam == VK_ADD || wParam == VK_OEM_PLUS) {
        SetZoom(zoom_ + 1);
        return 0;
      }
      if (wParam == VK_SUBTRACT || wParam == VK_OEM_MINUS) {
        SetZoom(zoom_ - 1);
        return 0;
      }
      if (control && wParam == 'A') {
        selection_.SelectAll();
        SelectionChanged();
        return 0;
      }
      int dx = 0;
      int dy = 0;
      if (wParam == VK_LEFT) dx = -1;
      if (wParam == VK_RIGHT) dx = 1;
      if (wParam == VK_UP) dy = -1;
      if (wParam == VK_DOWN) dy = 1;
      if ((dx == 0 && dy == 0) || layout_.items().empty()) break;
      const std::size_t to =
          selection_.current() ? layout_.Neighbour(*selection_.current(), dx, dy) : 0;
      selection_.Click(to, false, shift);
      ScrollTo(to);
      SelectionChanged();
      return 0;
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

#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/user_seam.h"
#include "core/work_settings.h"
#include "front/browser_grid.h"
#include "front/picture_browser.h"
#include "win32/user_dialogs.h"

namespace kestrel::win32 {

class Win32Seam;

// The window "Картинки" on the Win32 API: the grid of thumbnails (laid out, hit-tested and
// selected by the toolkit-neutral grid, drawn from its thumbnails), a zoom control, "go to",
// the actions on the selection and a status line. Clicks select as in a list, the arrow keys
// move, Ctrl+wheel and +/- zoom, a dropped file asks for a replace. Its dialogs are the main
// window's; its status line is its seam's status.
class PictureBrowserWindow {
 public:
  // `exclusive` runs one piece of work at a time across both windows (false: another runs).
  // It lays itself out in the message font of its monitor.
  PictureBrowserWindow(UserDialogs& dialogs, HICON icon,
                       std::function<bool(const std::function<void()>&)> exclusive);
  ~PictureBrowserWindow();
  PictureBrowserWindow(const PictureBrowserWindow&) = delete;
  PictureBrowserWindow& operator=(const PictureBrowserWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  HWND grid() const { return grid_; }
  // A control by its name ("Export", "Zoom", "GoTo", "BrowserStatus", ...), or null.
  HWND Find(std::string_view name) const;

  void Show();
  // Shows the fullflash the main window has open, when it is not on view already.
  void Follow(const WorkSettings& settings);

  const PictureBrowser& browser() const { return browser_; }
  const GridLayout& layout() const { return layout_; }
  GridSelection& selection() { return selection_; }
  int zoom() const { return zoom_; }
  void SetZoom(int zoom);
  // Selects picture i alone and scrolls it into view.
  void GoTo(std::size_t i);
  UserSeam& seam();

 private:
  struct Control {
    std::string name;
    HWND hwnd;
  };

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleGrid(UINT message, WPARAM wParam, LPARAM lParam);

  HWND Add(const char* name, const wchar_t* className, const char* caption, DWORD style, int id);
  void Arrange();
  void Relayout();
  void Reload(bool newView);
  void ScrollTo(std::size_t i);
  void SetScroll(int top);
  void PaintGrid(HDC dc);
  void ShowSelection();
  void SelectionChanged();
  void GoToTyped();
  void Command(int id);
  void Run(const std::function<void()>& work);
  void Drop(HDROP drop);

  UserDialogs& dialogs_;
  HFONT font_ = nullptr;
  std::function<bool(const std::function<void()>&)> exclusive_;
  HWND hwnd_ = nullptr;
  HWND grid_ = nullptr;
  HWND zoomBox_ = nullptr;
  HWND goTo_ = nullptr;
  HWND status_ = nullptr;
  std::vector<Control> controls_;
  std::unique_ptr<Win32Seam> seam_;

  PictureBrowser browser_;
  WorkSettings followed_;
  GridLayout layout_;
  GridSelection selection_;
  std::vector<Thumbnail> thumbnails_;  // for the current zoom; empty until first drawn
  int zoom_ = 1;
  int top_ = 0;  // the grid's scroll position in pixels
};

}  // namespace kestrel::win32

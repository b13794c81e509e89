#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>

#include "core/user_seam.h"
#include "core/work_settings.h"
#include "front/browser_controller.h"
#include "front/command_progress.h"
#include "win32/form_controls.h"
#include "win32/user_dialogs.h"

namespace kestrel::win32 {

class Win32Seam;

// The window "Картинки" on the Win32 API, built from the browser form and run by the browser
// controller: the grid of thumbnails drawn from its layout, selection and thumbnails, the
// grid's clicks, keys, wheel and drops handed to it. Its dialogs are the main window's; its
// status line is its seam's status.
class PictureBrowserWindow : public BrowserView {
 public:
  // `exclusive` runs one piece of work at a time across both windows (false: another runs);
  // `scale` is the main window's layout scale. It lays itself out in the message font of its
  // monitor. Owned by `owner` (the main window), it stays in front of it.
  PictureBrowserWindow(UserDialogs& dialogs, HICON icon, double scale,
                       std::function<bool(const std::function<void()>&)> exclusive,
                       HWND owner = nullptr);
  ~PictureBrowserWindow() override;
  PictureBrowserWindow(const PictureBrowserWindow&) = delete;
  PictureBrowserWindow& operator=(const PictureBrowserWindow&) = delete;

  HWND hwnd() const { return hwnd_; }
  HWND grid() const { return grid_; }
  // A control by its name ("Export", "Zoom", "GoTo", "BrowserStatus", ...), or null.
  HWND Find(std::string_view name) const { return controls_.Find(name); }

  void Show();
  // Shows the fullflash the main window has open, when it is not on view already.
  void Follow(const WorkSettings& settings) { controller_.Follow(settings); }

  const PictureBrowser& browser() const { return controller_.browser(); }
  const GridLayout& layout() const { return controller_.layout(); }
  GridSelection& selection() { return controller_.selection(); }
  int zoom() const { return controller_.zoom(); }
  void SetZoom(int zoom) { controller_.SetZoom(zoom); }
  // Selects picture i alone and scrolls it into view.
  void GoTo(std::size_t i) { controller_.GoTo(i); }
  void ScrollHorizontally(int left) { controller_.ScrollHorizontally(left); }
  UserSeam& seam();
  // The main window's progress, which the browser's work reports to as well.
  void SetProgress(front::CommandProgress* progress);

  int GridWidth() const override;
  int GridHeight() const override;
  GridMetrics Measure() const override;
  void ShowScroll(int top, int contentHeight, int page, int line) override;
  void ShowHorizontalScroll(int left, int contentWidth, int page) override;
  void Repaint() override;
  void ShowZoom(int zoom) override;

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK GridProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleGrid(UINT message, WPARAM wParam, LPARAM lParam);

  void Arrange();
  void PaintGrid(HDC dc);
  void GoToTyped();
  void Drop(HDROP drop);

  BrowserController controller_;
  Metrics metrics_;
  HFONT font_ = nullptr;
  HWND hwnd_ = nullptr;
  HWND grid_ = nullptr;
  FormControls controls_;
  std::unique_ptr<Win32Seam> seam_;
  int line_ = 1;  // the scroll bar's line in pixels
};

}  // namespace kestrel::win32

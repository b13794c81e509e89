#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/user_seam.h"
#include "core/work_settings.h"
#include "front/browser_grid.h"
#include "front/picture_browser.h"

namespace kestrel {

// The keys the grid of thumbnails answers, whatever the toolkit calls them.
enum class GridKey {
  kLeft,
  kRight,
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kZoomIn,
  kZoomOut,
  kSelectAll,
};

// One thumbnail as the grid draws it, in pixels of the grid's area as it is scrolled.
struct ShownItem {
  std::size_t index = 0;
  GridRect cell;
  GridRect image;
  GridRect label;
  const Thumbnail* thumbnail = nullptr;
  std::string stem;  // "00C", "00C*" once replaced
  bool selected = false;
  bool current = false;  // the item the keys move from
  bool replaced = false;
};

// What the controller asks of a window's grid.
class BrowserView {
 public:
  virtual ~BrowserView() = default;
  // The grid's area for pictures in pixels, and the font its stems are drawn in.
  virtual int GridWidth() const = 0;
  virtual int GridHeight() const = 0;
  virtual GridMetrics Measure() const = 0;
  // The scroll bar: position and content height in pixels, a page, a line.
  virtual void ShowScroll(int top, int contentHeight, int page, int line) = 0;
  // The horizontal one, shown while the content is wider than the grid.
  virtual void ShowHorizontalScroll(int left, int contentWidth, int page) = 0;
  virtual void Repaint() = 0;
  // The zoom control shows this zoom.
  virtual void ShowZoom(int zoom) = 0;
};

// The picture browser window as both toolkits run it: the pictures on view, the grid's layout,
// selection, zoom and scroll position, the keys, clicks, wheel and drops of the grid, the
// buttons' actions and "go to", each action run through `exclusive` (one piece of work at a
// time across both windows) and the grid reloaded after it. The window's status line is the
// seam's status.
class BrowserController {
 public:
  // `exclusive` runs the work unless another runs and says whether it ran.
  using Exclusive = std::function<bool(const std::function<void()>&)>;
  explicit BrowserController(Exclusive exclusive) : exclusive_(std::move(exclusive)) {}
  // The window's grid and status line; the controller speaks to them from now on.
  void Attach(BrowserView& view, UserSeam& seam);

  const PictureBrowser& browser() const { return browser_; }
  const GridLayout& layout() const { return layout_; }
  GridSelection& selection() { return selection_; }
  const GridSelection& selection() const { return selection_; }
  int zoom() const { return zoom_; }
  int top() const { return top_; }
  int left() const { return left_; }
  UserSeam& seam() { return *seam_; }

  // The grid's size or font changed.
  void Relayout();
  void SetZoom(int zoom);
  // Scrolls the grid to this position (kept within its content).
  void Scroll(int top);
  void ScrollHorizontally(int left);
  // Selects picture i alone and scrolls it into view.
  void GoTo(std::size_t i);
  // "Go to" the typed text; true when it found a picture (the window then gives the grid the
  // focus), false after saying on the status line that there is none.
  bool GoToTyped(std::string_view text);

  // The grid's own input, in pixels of its area as it is drawn (not scrolled).
  void Click(int x, int y, bool control, bool shift);
  // False for a key the grid leaves to the window.
  bool Key(GridKey key, bool shift);
  // A wheel turn of `delta` (120 a notch): scrolls, with Ctrl zooms.
  void Wheel(int delta, bool control);
  // Whether a file dropped there would replace a picture.
  bool AcceptsDrop(int x, int y) const;
  // A file dropped on a selected picture replaces the whole selection, else that picture.
  void Drop(int x, int y, const std::filesystem::path& file);

  // The action of the button of that name (BrowserButtons()); false for another name.
  bool Press(std::string_view name);
  // Shows the fullflash the main window has open, when it is not on view already.
  void Follow(const WorkSettings& settings);

  // Each item that lies in the grid's area, in order, its thumbnail made when first drawn.
  void ForEachShown(const std::function<void(const ShownItem&)>& draw);

 private:
  void Run(const std::function<void()>& work);
  void Reload(bool newView);
  void ScrollTo(std::size_t i);
  void SelectionChanged();
  void ShowScroll();
  int LineHeight() const;

  Exclusive exclusive_;
  BrowserView* view_ = nullptr;
  UserSeam* seam_ = nullptr;
  PictureBrowser browser_;
  WorkSettings followed_;
  GridLayout layout_;
  GridSelection selection_;
  std::vector<Thumbnail> thumbnails_;  // for the current zoom; empty until first drawn
  int zoom_ = kMinZoom;
  int top_ = 0;
  int left_ = 0;
};

}  // namespace kestrel

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/bytes.h"
#include "front/picture_browser.h"

namespace kestrel {

inline constexpr int kMinZoom = 1;
inline constexpr int kMaxZoom = 4;

// A rectangle in pixels of the grid's own area (which scrolls), origin top left.
struct GridRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool Intersects(const GridRect& o) const {
    return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
  }
};

// One thumbnail: its cell, the picture inside it and the stem under the picture.
struct GridItem {
  GridRect cell;
  GridRect image;
  GridRect label;
};

// What the toolkit measures: the widest stem and the height of a line of its font.
struct GridMetrics {
  int labelWidth = 24;
  int labelHeight = 14;
};

// The thumbnails in rows: each picture at sX x sY times the zoom (a picture that did not
// decode or has no pixels at the size of a small mark), its stem centred under it, cells
// left to right and wrapped at the grid's width. Both windows lay out and hit-test with it.
class GridLayout {
 public:
  static constexpr int kPadding = 4;
  static constexpr int kMarkSide = 12;  // the side of a mark for a picture without pixels

  void Lay(const PictureBrowser& browser, int zoom, int width, const GridMetrics& metrics);

  const std::vector<GridItem>& items() const { return items_; }
  int height() const { return height_; }
  // As wide as the widest row: wider than the grid where a picture alone is (at zoom 3-4).
  int width() const { return width_; }
  std::optional<std::size_t> HitTest(int x, int y) const;
  // The item the arrow keys lead to from `from`: dx -1/+1 is the previous/next item, dy -1/+1
  // the item of the row above/below nearest in x.
  std::size_t Neighbour(std::size_t from, int dx, int dy) const;

 private:
  std::vector<GridItem> items_;
  std::vector<std::size_t> rowStarts_;
  int height_ = 0;
  int width_ = 0;
};

// The selection of the grid: one current item and any set of selected ones, with the clicks
// and keys of a list: a plain click selects one, Ctrl toggles one, Shift selects the range from
// the anchor.
class GridSelection {
 public:
  void Reset(std::size_t count);
  void Click(std::size_t i, bool control, bool shift);
  void SelectAll();
  std::optional<std::size_t> current() const { return current_; }
  bool IsSelected(std::size_t i) const { return i < selected_.size() && selected_[i]; }
  std::vector<std::size_t> Selected() const;  // in grid order

 private:
  std::vector<bool> selected_;
  std::optional<std::size_t> current_;
  std::size_t anchor_ = 0;
};

// The picture at its size times `zoom` over a checkerboard where it is transparent, as 32-bit
// pixels (blue, green, red, 255) top row first; a picture without pixels gives a crossed mark
// of kMarkSide times `zoom`. Both windows draw these bytes as they are.
struct Thumbnail {
  int width = 0;
  int height = 0;
  Bytes bgra;
};
Thumbnail MakeThumbnail(const BrowserPicture& picture, int zoom);

}  // namespace kestrel

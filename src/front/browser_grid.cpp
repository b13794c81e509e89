/*
 * Places pictures in wrapped rows, finds the item at a point or next to another, keeps the
 * selection and renders thumbnails. Lay fills the items and row starts that HitTest and Neighbour
 * search, so their answers belong to the latest Lay. Lay and MakeThumbnail both take their size
 * from ShownSize, which makes a bitmap fit its image rectangle at the same zoom. GridSelection
 * knows indices alone and ignores clicks until Reset has given it a count.
 */
#include "front/browser_grid.h"

#include <algorithm>
#include <cstdlib>

namespace kestrel {

namespace {

constexpr int kChecker = 8;  // side of a checkerboard square in screen pixels
constexpr std::uint8_t kCheckerLight = 0xFF;
constexpr std::uint8_t kCheckerDark = 0xCC;

// The picture's side on screen before zooming: its own, or the mark's when it has no pixels.
std::pair<int, int> ShownSize(const BrowserPicture& picture) {
  if (picture.decoded && picture.image.width > 0 && picture.image.height > 0) {
    return {picture.image.width, picture.image.height};
  }
  return {GridLayout::kMarkSide, GridLayout::kMarkSide};
}

}  // namespace

void GridLayout::Lay(const PictureBrowser& browser, int zoom, int width,
                     const GridMetrics& metrics) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  items_.assign(browser.size(), {});
  rowStarts_.clear();
  width_ = 0;
  int x = 0;
  int y = 0;
  int rowHeight = 0;
  for (std::size_t i = 0; i < browser.size(); ++i) {
    const auto [w, h] = ShownSize(browser[i]);
    const int imageWidth = w * zoom;
    const int imageHeight = h * zoom;
    const int cellWidth = std::max(imageWidth, metrics.labelWidth) + 2 * kPadding;
    // The three paddings lie above the picture, between picture and stem, and below the stem. A
    // picture 10 high at zoom 2 with a 14 pixel label gives 20 + 14 + 12 = 46.
    const int cellHeight = imageHeight + metrics.labelHeight + 3 * kPadding;
    // A cell wider than the grid still gets a row, alone: in a grid of 200, a cell of 250 starts
    // at x 0 and the next one wraps. width_ then becomes 250, which allows horizontal scrolling.
    if (x > 0 && x + cellWidth > width) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    if (x == 0) rowStarts_.push_back(i);
    GridItem& item = items_[i];
    item.cell = {x, y, cellWidth, cellHeight};
    item.image = {x + (cellWidth - imageWidth) / 2, y + kPadding, imageWidth, imageHeight};
    item.label = {x + kPadding, y + 2 * kPadding + imageHeight, cellWidth - 2 * kPadding,
                  metrics.labelHeight};
    x += cellWidth;
    width_ = std::max(width_, x);
    rowHeight = std::max(rowHeight, cellHeight);
  }
  height_ = y + rowHeight;
}

std::optional<std::size_t> GridLayout::HitTest(int x, int y) const {
  // Rows run down the grid; the row that holds y is found first.
  const auto row =
      std::upper_bound(rowStarts_.begin(), rowStarts_.end(), y,
                       [this](int py, std::size_t start) { return py < items_[start].cell.y; });
  // The search gives the first row that starts below y, so the row wanted is the one before it.
  // There is none when y lies above the grid or nothing is laid out.
  if (row == rowStarts_.begin()) return std::nullopt;
  const std::size_t first = *(row - 1);
  const std::size_t end = row == rowStarts_.end() ? items_.size() : *row;
  for (std::size_t i = first; i < end; ++i) {
    // Cells of one row can differ in height, so a point under a short cell hits nothing, nor does
    // one right of the last cell.
    if (items_[i].cell.Contains(x, y)) return i;
  }
  return std::nullopt;
}

std::size_t GridLayout::Neighbour(std::size_t from, int dx, int dy) const {
  if (items_.empty()) return 0;
  from = std::min(from, items_.size() - 1);
  // Horizontal moves go by index and so cross from the end of one row to the start of the next;
  // they stop at the first and last item.
  if (dx < 0) return from == 0 ? 0 : from - 1;
  if (dx > 0) return std::min(from + 1, items_.size() - 1);
  if (dy == 0) return from;
  const auto rowOf = [this](std::size_t i) {
    // With rows starting at 0, 5 and 9, item 7 finds the start 9 at position 2, and one less gives
    // row 1.
    return static_cast<std::size_t>(std::upper_bound(rowStarts_.begin(), rowStarts_.end(), i) -
                                    rowStarts_.begin() - 1);
  };
  const std::size_t row = rowOf(from);
  if ((dy < 0 && row == 0) || (dy > 0 && row + 1 >= rowStarts_.size())) return from;
  const std::size_t target = dy < 0 ? row - 1 : row + 1;
  const std::size_t first = rowStarts_[target];
  const std::size_t end = target + 1 < rowStarts_.size() ? rowStarts_[target + 1] : items_.size();
  const int centre = items_[from].cell.x + items_[from].cell.width / 2;
  std::size_t best = first;
  for (std::size_t i = first; i < end; ++i) {
    const GridRect& c = items_[i].cell;
    // Compares distances between cell centres. From centre 50, a row with centres 20, 60 and 100
    // gives 30, 10 and 50, so the second wins; on a tie the left one stays.
    if (std::abs(c.x + c.width / 2 - centre) <
        std::abs(items_[best].cell.x + items_[best].cell.width / 2 - centre)) {
      best = i;
    }
  }
  return best;
}

void GridSelection::Reset(std::size_t count) {
  selected_.assign(count, false);
  current_.reset();
  // Until a click sets the anchor, a Shift click selects from the first item.
  anchor_ = 0;
}

void GridSelection::Click(std::size_t i, bool control, bool shift) {
  if (i >= selected_.size()) return;
  if (shift) {
    // The anchor stays put, so further Shift clicks turn around it: from anchor 3, a click on 6
    // selects 3 to 6, then one on 1 selects 1 to 3. With Ctrl the range is added to what is
    // selected.
    const std::size_t from = std::min(anchor_, i);
    const std::size_t to = std::max(anchor_, i);
    if (!control) std::fill(selected_.begin(), selected_.end(), false);
    for (std::size_t k = from; k <= to; ++k) selected_[k] = true;
  } else if (control) {
    selected_[i] = !selected_[i];
    anchor_ = i;
  } else {
    std::fill(selected_.begin(), selected_.end(), false);
    selected_[i] = true;
    anchor_ = i;
  }
  current_ = i;
}

// Leaves the current item and the anchor as they were.
void GridSelection::SelectAll() { std::fill(selected_.begin(), selected_.end(), true); }

std::vector<std::size_t> GridSelection::Selected() const {
  std::vector<std::size_t> selected;
  for (std::size_t i = 0; i < selected_.size(); ++i) {
    if (selected_[i]) selected.push_back(i);
  }
  return selected;
}

Thumbnail MakeThumbnail(const BrowserPicture& picture, int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  const auto [w, h] = ShownSize(picture);
  Thumbnail thumb;
  thumb.width = w * zoom;
  thumb.height = h * zoom;
  thumb.bgra.resize(static_cast<std::size_t>(thumb.width) * thumb.height * 4);
  const bool hasPixels = picture.decoded && picture.image.width > 0 && picture.image.height > 0;
  for (int y = 0; y < thumb.height; ++y) {
    std::uint8_t* out = thumb.bgra.data() + static_cast<std::size_t>(y) * thumb.width * 4;
    for (int x = 0; x < thumb.width; ++x, out += 4) {
      // Counted in zoomed pixels, so the squares keep their size at each zoom.
      const std::uint8_t checker =
          ((x / kChecker + y / kChecker) % 2 == 0) ? kCheckerLight : kCheckerDark;
      if (!hasPixels) {
        // A red cross on the checkerboard: nothing to show.
        const bool onCross = std::abs(x - y) <= zoom || std::abs(x + y - (thumb.width - 1)) <= zoom;
        out[0] = onCross ? 0x20 : checker;
        out[1] = onCross ? 0x20 : checker;
        out[2] = onCross ? 0xD0 : checker;
        out[3] = 0xFF;
        continue;
      }
      // Integer division repeats each source pixel zoom times both ways: at zoom 3, column 7 reads
      // source column 2.
      const std::uint8_t* in =
          picture.image.rgba.data() +
          (static_cast<std::size_t>(y / zoom) * picture.image.width + x / zoom) * 4;
      const unsigned alpha = in[3];
      // Over the checkerboard in proportion to alpha, to the nearest integer.
      for (int c = 0; c < 3; ++c) {
        // The source is in red, green, blue order and the output in blue, green, red, hence the
        // reversed index.
        const unsigned value = in[2 - c];
        // Adding 127 rounds to nearest. A value of 255 at alpha 128 over the dark square 204 gives
        // (32640 + 25908 + 127) / 255 = 230.
        out[c] = static_cast<std::uint8_t>((value * alpha + checker * (255 - alpha) + 127) / 255);
      }
      out[3] = 0xFF;
    }
  }
  return thumb;
}

}  // namespace kestrel

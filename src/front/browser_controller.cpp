/*
 * Turns grid keys, clicks, wheel turns and drops into changes of selection, zoom and scroll
 * position, and runs the actions that change the pictures. Input comes in coordinates of the
 * visible area, so the scroll offsets are added before the layout is asked and subtracted again
 * when items are drawn. Layout items and thumbnails are indexed by picture, so both are rebuilt
 * when the pictures change: Run does the work through exclusive_, then calls Reload. Attach has to
 * come first, because SetZoom and Wheel use the view without a check.
 */
#include "front/browser_controller.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "front/browser_commands.h"
#include "front/commands.h"

namespace kestrel {

namespace {

constexpr int kWheelNotch = 120;
constexpr int kLinesPerNotch = 3;

}  // namespace

void BrowserController::Attach(BrowserView& view, UserSeam& seam) {
  view_ = &view;
  seam_ = &seam;
  seam_->SetStatus(SelectionText(browser_, {}));
}

int BrowserController::LineHeight() const { return std::max(1, view_->Measure().labelHeight); }

void BrowserController::Relayout() {
  if (!view_) return;  // not attached yet
  layout_.Lay(browser_, zoom_, view_->GridWidth(), view_->Measure());
  // The new layout may be shorter or narrower than the old one, so the old position goes through
  // the clamping in Scroll again.
  Scroll(top_);
}

void BrowserController::Scroll(int top) {
  if (!view_) return;
  // The inner max keeps the upper bound from going below 0, which std::clamp does not allow.
  // Content of 300 pixels in a grid of 500 gives the range 0 to 0, so the grid stays at the top.
  top_ = std::clamp(top, 0, std::max(0, layout_.height() - view_->GridHeight()));
  left_ = std::clamp(left_, 0, std::max(0, layout_.width() - view_->GridWidth()));
  ShowScroll();
  view_->Repaint();
}

void BrowserController::ScrollHorizontally(int left) {
  if (!view_) return;
  // Stored as given; Scroll brings it into range before anything is shown.
  left_ = left;
  Scroll(top_);
}

void BrowserController::ShowScroll() {
  view_->ShowScroll(top_, layout_.height(), view_->GridHeight(), 2 * LineHeight());
  view_->ShowHorizontalScroll(left_, layout_.width(), view_->GridWidth());
}

void BrowserController::SetZoom(int zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  // Compared after clamping, so zooming on at either limit does no work.
  if (zoom == zoom_) return;
  zoom_ = zoom;
  // The old bitmaps have the old zoom's size. Emptied entries are made again by ForEachShown as
  // they come into view.
  thumbnails_.assign(browser_.size(), Thumbnail{});
  Relayout();
  if (const auto current = selection_.current()) ScrollTo(*current);
  view_->ShowZoom(zoom_);
}

void BrowserController::ScrollTo(std::size_t i) {
  if (i >= layout_.items().size()) return;
  const GridRect& cell = layout_.items()[i].cell;
  // Across first: the picture's left part in view, as much of it as the grid shows.
  const int width = view_->GridWidth();
  if (cell.x < left_) {
    left_ = cell.x;
  } else if (cell.x + cell.width > left_ + width) {
    // For a cell at x 100, 300 wide, in a grid of 200 scrolled to 0, the right edge would need
    // 200, but the minimum picks 100 and so keeps the left edge in view.
    left_ = std::min(cell.x, cell.x + cell.width - width);
  }
  const int page = view_->GridHeight();
  // Clamps and shows the new left_ even when no vertical move follows.
  Scroll(top_);
  if (cell.y < top_) {
    Scroll(cell.y);
  } else if (cell.y + cell.height > top_ + page) {
    // Moves just far enough to show the bottom edge: a cell at y 400, 60 high, with a page of 300
    // scrolls to 160.
    Scroll(cell.y + cell.height - page);
  }
}

void BrowserController::GoTo(std::size_t i) {
  if (i >= browser_.size()) return;
  selection_.Click(i, false, false);
  ScrollTo(i);
  SelectionChanged();
}

bool BrowserController::GoToTyped(std::string_view text) {
  // The cast is needed because std::isspace is undefined for negative char values, which bytes of
  // non-ASCII text can be.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  if (text.empty()) return false;
  const std::optional<std::size_t> index = GoToPicture(browser_, text, *seam_);
  if (!index) return false;
  GoTo(*index);
  // Has to follow GoTo, whose SelectionChanged writes the plain selection text to the same status
  // line.
  seam_->SetStatus(SelectionText(browser_, {*index}) + GoToReading(text, browser_[*index]));
  return true;
}

void BrowserController::SelectionChanged() {
  view_->Repaint();
  seam_->SetStatus(SelectionText(browser_, selection_.Selected()));
}

void BrowserController::Click(int x, int y, bool control, bool shift) {
  const auto hit = layout_.HitTest(x + left_, y + top_);
  if (!hit) return;
  selection_.Click(*hit, control, shift);
  SelectionChanged();
}

bool BrowserController::Key(GridKey key, bool shift) {
  // These keys are handled before the check for an empty grid, so they are answered even without
  // pictures.
  switch (key) {
    case GridKey::kZoomIn:
      SetZoom(zoom_ + 1);
      return true;
    case GridKey::kZoomOut:
      SetZoom(zoom_ - 1);
      return true;
    case GridKey::kSelectAll:
      selection_.SelectAll();
      SelectionChanged();
      return true;
    default:
      break;
  }
  const std::vector<GridItem>& items = layout_.items();
  if (items.empty()) return false;
  const std::optional<std::size_t> current = selection_.current();
  const std::size_t from = current.value_or(0);
  std::size_t to = 0;
  switch (key) {
    case GridKey::kLeft:
      // With no current item, an arrow key goes to the first picture instead of moving.
      to = current ? layout_.Neighbour(from, -1, 0) : 0;
      break;
    case GridKey::kRight:
      to = current ? layout_.Neighbour(from, 1, 0) : 0;
      break;
    case GridKey::kUp:
      to = current ? layout_.Neighbour(from, 0, -1) : 0;
      break;
    case GridKey::kDown:
      to = current ? layout_.Neighbour(from, 0, 1) : 0;
      break;
    case GridKey::kPageUp:
    case GridKey::kPageDown: {
      // Row by row until a page of the grid lies between, or the first or last row.
      const int dy = key == GridKey::kPageUp ? -1 : 1;
      const int page = std::max(1, view_->GridHeight());
      to = from;
      // With rows 50 pixels high and a page of 120, the distances 0, 50 and 100 go on and 150
      // stops, three rows away. Neighbour returns the same item at the first or last row, and the
      // break on that is what ends the loop there.
      while (std::abs(items[to].cell.y - items[from].cell.y) < page) {
        const std::size_t next = layout_.Neighbour(to, 0, dy);
        if (next == to) break;
        to = next;
      }
      break;
    }
    case GridKey::kHome:
      to = 0;
      break;
    case GridKey::kEnd:
      to = items.size() - 1;
      break;
    default:
      return false;
  }
  // Shift extends the range from the selection's anchor; without it the target is selected alone.
  selection_.Click(to, false, shift);
  ScrollTo(to);
  SelectionChanged();
  return true;
}

void BrowserController::Wheel(int delta, bool control) {
  if (control) {
    // One zoom step per event, however large the delta.
    if (delta != 0) SetZoom(zoom_ + (delta > 0 ? 1 : -1));
    return;
  }
  // A positive delta scrolls up. With a line of 14 pixels one notch moves 120 * 14 * 3 / 120 = 42
  // pixels. Multiplying before dividing lets part of a notch count: a delta of 30 moves 10.
  Scroll(top_ - delta * LineHeight() * kLinesPerNotch / kWheelNotch);
}

bool BrowserController::AcceptsDrop(int x, int y) const {
  return layout_.HitTest(x + left_, y + top_).has_value();
}

void BrowserController::Drop(int x, int y, const std::filesystem::path& file) {
  const auto hit = layout_.HitTest(x + left_, y + top_);
  if (!hit || file.empty()) return;
  std::vector<std::size_t> targets = selection_.Selected();
  if (!selection_.IsSelected(*hit)) targets = {*hit};
  Run([&] {
    if (ReplacePicturesFrom(browser_, targets, file, *seam_) == Outcome::kCancelled) {
      seam_->SetStatus(front::kCancelledStatus);
    }
  });
}

bool BrowserController::Press(std::string_view name) {
  for (const BrowserButton& button : BrowserButtons()) {
    if (button.name != name) continue;
    const std::vector<std::size_t> selected = selection_.Selected();
    Run([&] {
      // A cancelled action leaves no earlier action's result on the status line.
      if (RunBrowserAction(button.action, browser_, selected, *seam_) == Outcome::kCancelled) {
        seam_->SetStatus(front::kCancelledStatus);
      }
    });
    // True means that the name was found, even if the action was cancelled or exclusive_ refused
    // to run it.
    return true;
  }
  return false;
}

void BrowserController::Follow(const WorkSettings& settings) {
  Run([&] { FollowFullflash(browser_, settings, followed_, *seam_); });
}

void BrowserController::Run(const std::function<void()>& work) {
  // Read before the work, so that a different value afterwards shows that the work put another set
  // of pictures on view.
  const std::size_t generation = browser_.generation();
  if (!exclusive_(work)) return;
  const bool newView = browser_.generation() != generation;
  Reload(newView);
  // The work's own result stays on the status line; a new view shows its count.
  if (newView) seam_->SetStatus(SelectionText(browser_, {}));
}

void BrowserController::Reload(bool newView) {
  if (newView || selection_.Selected().size() > browser_.size()) {
    selection_.Reset(browser_.size());
    top_ = 0;
    left_ = 0;
  }
  // Done for an unchanged view too, since the work may have replaced pictures. The size has to
  // match the browser's, as ForEachShown indexes both alike.
  thumbnails_.assign(browser_.size(), Thumbnail{});
  Relayout();
}

void BrowserController::ForEachShown(const std::function<void(const ShownItem&)>& draw) {
  if (!view_) return;
  const std::vector<GridItem>& items = layout_.items();
  const GridRect visible{left_, top_, view_->GridWidth(), view_->GridHeight()};
  const auto shifted = [this](GridRect r) {
    r.x -= left_;
    r.y -= top_;
    return r;
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].cell.Intersects(visible)) continue;
    const BrowserPicture& picture = browser_[i];
    Thumbnail& thumb = thumbnails_[i];
    // An empty buffer marks a thumbnail not made yet. MakeThumbnail gives at least one pixel, so
    // each is made once until the list is emptied again.
    if (thumb.bgra.empty()) thumb = MakeThumbnail(picture, zoom_);
    ShownItem shown;
    shown.index = i;
    shown.cell = shifted(items[i].cell);
    shown.image = shifted(items[i].image);
    shown.label = shifted(items[i].label);
    // Points into thumbnails_, so it is valid only until that list is next assigned; draw must not
    // keep it.
    shown.thumbnail = &thumb;
    shown.stem = picture.stem + (picture.replaced ? "*" : "");
    shown.selected = selection_.IsSelected(i);
    shown.current = selection_.current() == i;
    shown.replaced = picture.replaced;
    draw(shown);
  }
}

}  // namespace kestrel

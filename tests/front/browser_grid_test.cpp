#include "front/browser_grid.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/codecs.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

// A folder of pictures of the given sizes (8-bit, every pixel red); a size of 0 x 0 stands
// for a picture that does not decode.
PictureBrowser Pictures(const TempDir& dir, const std::vector<std::pair<int, int>>& sizes) {
  for (std::size_t n = 0; n < sizes.size(); ++n) {
    const auto [w, h] = sizes[n];
    Bytes data;  // run packets of red
    for (int rest = w * h; rest > 0; rest -= 127)
      data.insert(data.end(), {static_cast<std::uint8_t>(std::min(rest, 127)), 0xE0});
    const Bytes file = PictureFile(kGpfMagic, static_cast<std::uint8_t>(w),
                                   static_cast<std::uint8_t>(h), w == 0 ? 0x42 : 0x85, data);
    WriteFile(dir.path() / (PictureFileStem(static_cast<std::uint32_t>(n)) + ".gpf"), file);
  }
  PictureBrowser browser;
  browser.OpenFolder(dir.path());
  return browser;
}

constexpr GridMetrics kMetrics{20, 10};
constexpr int kPad = GridLayout::kPadding;

TEST(BrowserGridTest, CellsFollowEachPictureTimesTheZoomAndWrapAtTheWidth) {
  TempDir dir;
  const PictureBrowser browser = Pictures(dir, {{10, 6}, {30, 4}, {0, 0}, {5, 5}});
  ASSERT_EQ(browser.size(), 4u);
  GridLayout grid;
  grid.Lay(browser, 1, 1000, kMetrics);
  ASSERT_EQ(grid.items().size(), 4u);
  // The stem is wider than a 10-pixel picture: the cell takes the stem's width.
  EXPECT_EQ(grid.items()[0].cell.width, 20 + 2 * kPad);
  EXPECT_EQ(grid.items()[0].image.width, 10);
  EXPECT_EQ(grid.items()[1].image.width, 30);
  EXPECT_EQ(grid.items()[2].image.width, GridLayout::kMarkSide);
  EXPECT_EQ(grid.items()[1].cell.x, grid.items()[0].cell.width);

  for (int zoom = 1; zoom <= 4; ++zoom) {
    grid.Lay(browser, zoom, 1000, kMetrics);
    EXPECT_EQ(grid.items()[1].image.width, 30 * zoom);
    EXPECT_EQ(grid.items()[1].image.height, 4 * zoom);
    EXPECT_EQ(grid.items()[1].label.y, grid.items()[1].image.y + 4 * zoom + kPad);
  }
  grid.Lay(browser, 9, 1000, kMetrics);  // beyond 4x stays 4x
  EXPECT_EQ(grid.items()[1].image.width, 120);

  // Narrow: one cell a row, each row as high as its cell.
  grid.Lay(browser, 2, 10, kMetrics);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(grid.items()[i].cell.x, 0) << i;
  EXPECT_EQ(grid.items()[1].cell.y, 12 + 10 + 3 * kPad);
  EXPECT_EQ(grid.height(), grid.items()[3].cell.y + grid.items()[3].cell.height);
}

TEST(BrowserGridTest, HitTestAndArrowKeys) {
  TempDir dir;
  const PictureBrowser browser = Pictures(dir, {{20, 20}, {20, 20}, {20, 20}, {20, 20}, {20, 20}});
  GridLayout grid;
  const int cell = 20 + 2 * kPad;
  grid.Lay(browser, 1, 3 * cell, kMetrics);  // rows of three
  EXPECT_EQ(grid.HitTest(1, 1), 0u);
  EXPECT_EQ(grid.HitTest(cell * 2 + 1, 5), 2u);
  EXPECT_EQ(grid.HitTest(cell + 1, grid.items()[3].cell.y + 1), 4u);
  EXPECT_FALSE(grid.HitTest(cell * 2 + 1, grid.items()[3].cell.y + 1));  // behind the last
  EXPECT_FALSE(grid.HitTest(-1, 0));

  struct Case {
    std::size_t from;
    int dx, dy;
    std::size_t to;
  };
  for (const Case& c : std::vector<Case>{{0, -1, 0, 0},
                                         {2, 1, 0, 3},
                                         {4, 1, 0, 4},
                                         {1, 0, 1, 4},
                                         {2, 0, 1, 4},
                                         {4, 0, -1, 1},
                                         {0, 0, -1, 0},
                                         {3, 0, 1, 3}}) {
    EXPECT_EQ(grid.Neighbour(c.from, c.dx, c.dy), c.to) << c.from << " " << c.dx << " " << c.dy;
  }
}

TEST(BrowserGridTest, ClicksSelectAsInAList) {
  GridSelection selection;
  selection.Reset(6);
  EXPECT_FALSE(selection.current());
  selection.Click(1, false, false);
  selection.Click(4, false, true);
  EXPECT_EQ(selection.Selected(), (std::vector<std::size_t>{1, 2, 3, 4}));
  selection.Click(2, true, false);
  EXPECT_EQ(selection.Selected(), (std::vector<std::size_t>{1, 3, 4}));
  selection.Click(0, false, true);  // from the anchor set by the Ctrl click
  EXPECT_EQ(selection.Selected(), (std::vector<std::size_t>{0, 1, 2}));
  selection.Click(5, false, false);
  EXPECT_EQ(selection.Selected(), (std::vector<std::size_t>{5}));
  EXPECT_EQ(selection.current(), 5u);
  selection.Click(9, false, false);
  EXPECT_EQ(selection.current(), 5u);
  selection.SelectAll();
  EXPECT_EQ(selection.Selected().size(), 6u);
}

// Opaque pixels as they are, transparent ones the checkerboard, half alpha half way; a
// picture without pixels a red cross.
TEST(BrowserGridTest, ThumbnailsDrawTransparencyAsACheckerboard) {
  BrowserPicture picture;
  picture.decoded = true;
  picture.image = {2, 1, Hex("10 20 30 FF  00 00 00 00"), true};
  auto pixel = [](const Thumbnail& t, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * t.width + x) * 4;
    return Bytes(t.bgra.begin() + at, t.bgra.begin() + at + 4);
  };
  Thumbnail t = MakeThumbnail(picture, 4);
  ASSERT_EQ(t.width, 8);
  ASSERT_EQ(t.height, 4);
  EXPECT_EQ(pixel(t, 3, 3), Hex("30 20 10 FF"));
  EXPECT_EQ(pixel(t, 4, 0), Hex("FF FF FF FF"));  // the light square at the origin

  picture.image = {16, 1, Bytes(16 * 4, 0), true};
  picture.image.rgba[8 * 4 + 3] = 0;  // transparent in the second square
  picture.image.rgba[0] = 0xFF;
  picture.image.rgba[3] = 0x80;  // half red over the light square
  t = MakeThumbnail(picture, 1);
  EXPECT_EQ(pixel(t, 8, 0), Hex("CC CC CC FF"));
  EXPECT_EQ(pixel(t, 0, 0), Hex("7F 7F FF FF"));

  picture.decoded = false;
  t = MakeThumbnail(picture, 2);
  EXPECT_EQ(t.width, 2 * GridLayout::kMarkSide);
  EXPECT_EQ(pixel(t, 0, 0), Hex("20 20 D0 FF"));
  EXPECT_EQ(pixel(t, 5, 0), Hex("FF FF FF FF"));
}

}  // namespace
}  // namespace kestrel::testing

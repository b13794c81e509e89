#include "front/browser_controller.h"

#include <gtest/gtest.h>

#include "../flash/flash_test_support.h"
#include "convert/image_codec.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

// A grid of 120 x 90 pixels that records what the controller shows on it.
class FakeView : public BrowserView {
 public:
  int GridWidth() const override { return 120; }
  int GridHeight() const override { return 90; }
  GridMetrics Measure() const override { return {.labelWidth = 24, .labelHeight = 14}; }
  void ShowScroll(int top, int contentHeight, int page, int line) override {
    scrollTop = top;
    scrollHeight = contentHeight;
    (void)page;
    (void)line;
  }
  void ShowHorizontalScroll(int left, int contentWidth, int page) override {
    scrollLeft = left;
    scrollWidth = contentWidth;
    (void)page;
  }
  void Repaint() override { ++repaints; }
  void ShowZoom(int zoom) override { shownZoom = zoom; }

  int scrollTop = -1;
  int scrollLeft = -1;
  int scrollWidth = 0;
  int scrollHeight = 0;
  int repaints = 0;
  int shownZoom = 0;
};

// The controller over a folder of 60 picture files, run one piece of work at a time.
class BrowserControllerTest : public FlashCommandTest {
 protected:
  void SetUp() override {
    controller.Attach(view, seam);
    ff.WritePictureFiles(Folder("картинки"), 59);
    seam.AnswerFolder(dir / "картинки");
    ASSERT_TRUE(controller.Press("BrowseFolder"));
    ASSERT_EQ(controller.browser().size(), 60u);
  }

  const GridRect& Cell(std::size_t i) const { return controller.layout().items()[i].cell; }
  // Where to click or drop on picture i as the grid is scrolled now.
  std::pair<int, int> At(std::size_t i) const {
    return {Cell(i).x + 1, Cell(i).y + 1 - controller.top()};
  }
  std::optional<std::size_t> Current() const { return controller.selection().current(); }
  bool InView(std::size_t i) const {
    return Cell(i).y >= controller.top() &&
           Cell(i).y + Cell(i).height <= controller.top() + view.GridHeight();
  }

  std::filesystem::path Png() {
    const auto path = dir / "новая.png";
    WriteBytes(path, EncodePng(RgbaImage{2, 1, {0, 255, 0, 255, 0, 255, 0, 255}, true}));
    return path;
  }

  FullflashBuilder ff{"C75"};
  FakeView view;
  bool busy = false;
  BrowserController controller{[this](const std::function<void()>& work) {
    if (busy) return false;
    work();
    return true;
  }};
};

TEST_F(BrowserControllerTest, AnActionReloadsTheGridAndANewViewStartsAtTheTop) {
  EXPECT_EQ(controller.layout().items().size(), 60u);
  EXPECT_EQ(view.scrollHeight, controller.layout().height());
  EXPECT_GT(controller.layout().height(), 3 * view.GridHeight());
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Картинок: 60 — " + PathText(dir / "картинки"));
  controller.Key(GridKey::kEnd, false);
  ASSERT_GT(controller.top(), 0);

  // Another folder: the selection goes, the grid is at its top again.
  const auto other = Folder("другие");
  ff.WritePictureFiles(other, 4);
  seam.AnswerFolder(other);
  controller.Press("BrowseFolder");
  EXPECT_EQ(controller.layout().items().size(), 5u);
  EXPECT_EQ(controller.top(), 0);
  EXPECT_EQ(view.scrollTop, 0);
  EXPECT_TRUE(controller.selection().Selected().empty());
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Картинок: 5 — " + PathText(other));

  // While other work runs nothing runs here, and nothing changes.
  busy = true;
  EXPECT_TRUE(controller.Press("BrowseFolder"));
  EXPECT_EQ(controller.browser().size(), 5u);
  EXPECT_FALSE(controller.Press("NoSuchButton"));
}

// An action cancelled in its dialog says so on the status line, in place of the result of the
// action before it.
TEST_F(BrowserControllerTest, ACancelledActionSaysSoOnTheStatusLine) {
  for (const char* button : {"ExportAll", "ReplaceAll", "BrowseFolder"}) {
    SCOPED_TRACE(button);
    seam.SetStatus("заменено 3, оставлено без изменений 57, ошибок 0");
    seam.AnswerFolder({});
    controller.Press(button);
    EXPECT_TRUE(seam.AllAnswered());
    EXPECT_EQ(seam.LastText(Kind::kStatus), "Отменено");
    EXPECT_EQ(controller.browser().size(), 60u);
  }
}

TEST_F(BrowserControllerTest, KeysMoveTheSelectionAndKeepItInView) {
  const auto& items = controller.layout().items();
  // No selection yet: any moving key starts at the first picture.
  ASSERT_TRUE(controller.Key(GridKey::kDown, false));
  EXPECT_EQ(Current(), 0u);
  controller.Key(GridKey::kRight, false);
  EXPECT_EQ(Current(), 1u);
  controller.Key(GridKey::kDown, false);
  EXPECT_GT(Cell(*Current()).y, Cell(1).y);

  controller.Key(GridKey::kEnd, false);
  EXPECT_EQ(Current(), items.size() - 1);
  EXPECT_TRUE(InView(items.size() - 1));
  EXPECT_EQ(controller.top(), controller.layout().height() - view.GridHeight());

  // A page up goes up a page of rows at least, and stays in view.
  const std::size_t from = *Current();
  controller.Key(GridKey::kPageUp, false);
  EXPECT_GE(Cell(from).y - Cell(*Current()).y, view.GridHeight());
  EXPECT_TRUE(InView(*Current()));
  controller.Key(GridKey::kHome, false);
  EXPECT_EQ(Current(), 0u);
  EXPECT_EQ(controller.top(), 0);
  controller.Key(GridKey::kPageDown, false);
  EXPECT_GE(Cell(*Current()).y, view.GridHeight());
  EXPECT_TRUE(InView(*Current()));

  // Shift extends the range from the anchor; the status line counts it.
  controller.Key(GridKey::kHome, false);
  controller.Key(GridKey::kRight, true);
  controller.Key(GridKey::kRight, true);
  EXPECT_EQ(controller.selection().Selected(), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Выбрано картинок: 3");
  controller.Key(GridKey::kSelectAll, false);
  EXPECT_EQ(controller.selection().Selected().size(), 60u);

  // The zoom keys, and Ctrl with the wheel; the current picture stays in view.
  controller.Key(GridKey::kEnd, false);
  controller.Key(GridKey::kZoomIn, false);
  controller.Wheel(120, true);
  EXPECT_EQ(controller.zoom(), 3);
  EXPECT_EQ(view.shownZoom, 3);
  EXPECT_TRUE(InView(items.size() - 1));
  for (int i = 0; i < 5; ++i) controller.Key(GridKey::kZoomOut, false);
  EXPECT_EQ(controller.zoom(), kMinZoom);
  // The wheel alone scrolls by three lines a notch.
  controller.Key(GridKey::kHome, false);
  controller.Wheel(-120, false);
  EXPECT_EQ(controller.top(), 3 * 14);
}

// "Go to" reads hexadecimal digits as a stem, "#" and digits as a number.
TEST_F(BrowserControllerTest, GoToSelectsThePictureAndScrollsToIt) {
  EXPECT_TRUE(controller.GoToTyped(" 3A "));
  EXPECT_EQ(Current(), 58u);
  EXPECT_TRUE(InView(58));
  EXPECT_EQ(controller.selection().Selected(), std::vector<std::size_t>{58});
  const auto& shown = controller.browser();
  EXPECT_EQ(seam.LastText(Kind::kStatus),
            SelectionText(shown, {58}) + " — найдена по имени " + shown[58].stem);
  // A number with "#", and the status line says how the text was read.
  EXPECT_TRUE(controller.GoToTyped("#10"));
  EXPECT_EQ(Current(), 10u);
  EXPECT_EQ(seam.LastText(Kind::kStatus), SelectionText(shown, {10}) + " — найдена по номеру #10");
  EXPECT_FALSE(controller.GoToTyped("   "));
  EXPECT_FALSE(controller.GoToTyped("999"));
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Нет картинки 999");
  EXPECT_EQ(Current(), 10u);
}

// A file dropped on a selected picture replaces the whole selection; dropped on another, that
// picture alone; dropped between pictures, nothing.
TEST_F(BrowserControllerTest, ADropReplacesTheSelectionOrThePictureUnderIt) {
  const auto png = Png();
  const auto [x0, y0] = At(0);
  controller.Click(x0, y0, false, false);
  const auto [x2, y2] = At(2);
  controller.Click(x2, y2, true, false);
  ASSERT_EQ(controller.selection().Selected(), (std::vector<std::size_t>{0, 2}));
  EXPECT_TRUE(controller.AcceptsDrop(x2, y2));
  controller.Drop(x2, y2, png);
  EXPECT_TRUE(controller.browser()[0].replaced);
  EXPECT_FALSE(controller.browser()[1].replaced);
  EXPECT_TRUE(controller.browser()[2].replaced);
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Заменено картинок: 2");
  // The selection stays after an action on the same view.
  EXPECT_EQ(controller.selection().Selected(), (std::vector<std::size_t>{0, 2}));

  const auto [x1, y1] = At(1);
  controller.Drop(x1, y1, png);
  EXPECT_TRUE(controller.browser()[1].replaced);
  EXPECT_FALSE(controller.browser()[3].replaced);
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Заменено картинок: 1");

  const int below = controller.layout().height() + 5 - controller.top();
  EXPECT_FALSE(controller.AcceptsDrop(0, below));
  controller.Drop(0, below, png);
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Заменено картинок: 1");
}

// At zoom 4 a picture wider than the grid scrolls across: the bar spans the widest row, going
// to the picture brings its left part into view, and clicks and drawing follow the scroll.
TEST_F(BrowserControllerTest, AWidePictureScrollsAcrossAtALargeZoom) {
  controller.SetZoom(4);
  std::optional<std::size_t> wide;
  for (std::size_t i = 1; i < controller.browser().size() && !wide; ++i) {
    if (Cell(i).width > view.GridWidth()) wide = i;
  }
  ASSERT_TRUE(wide) << "no picture is wider than the grid at zoom 4";
  EXPECT_EQ(view.scrollWidth, controller.layout().width());
  EXPECT_GT(view.scrollWidth, view.GridWidth());

  // Scrolled across to its right end, it is drawn and clicked where it now stands.
  controller.Scroll(Cell(*wide).y);
  controller.ScrollHorizontally(Cell(*wide).x + Cell(*wide).width - view.GridWidth() / 2);
  const int left = controller.left();
  EXPECT_GT(left, 0);
  EXPECT_EQ(view.scrollLeft, left);
  bool drawn = false;
  controller.ForEachShown([&](const ShownItem& item) {
    if (item.index == *wide) {
      drawn = true;
      EXPECT_EQ(item.cell.x, Cell(*wide).x - left);
    }
  });
  EXPECT_TRUE(drawn);
  const int edge = Cell(*wide).x + Cell(*wide).width - left;  // its right edge on the grid
  const int y = Cell(*wide).y - controller.top() + 1;
  if (edge + 3 < view.GridWidth()) {
    controller.Click(edge + 2, y, false, false);
    EXPECT_NE(Current(), wide) << "a click right of it took it";
  }
  controller.Click(edge - 2, y, false, false);
  EXPECT_EQ(Current(), wide);
  // Going to a picture brings its left edge back into view.
  controller.GoTo(0);
  EXPECT_EQ(controller.left(), 0);
  // Kept within the content.
  controller.ScrollHorizontally(1 << 20);
  EXPECT_EQ(controller.left(), controller.layout().width() - view.GridWidth());
  controller.ScrollHorizontally(-5);
  EXPECT_EQ(controller.left(), 0);
}

}  // namespace
}  // namespace kestrel::testing

#include "qt/picture_browser_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include "convert/image_codec.h"
#include "core/file_io.h"
#include "drawn_pictures.h"
#include "front/picture_browser.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "qt/qt_text.h"
#include "qt_test_support.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

// The main window with the drawn C75 fullflash opened through its menu, and the browser shown
// through its own.
class BrowserWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrawPictures(ff);
    ff.Write(dir / "фулл.bin");
    w.script.AnswerOpen(dir / "фулл.bin");
    w.window.findChild<QAction*>("mnuFileOpen")->trigger();
    w.window.findChild<QAction*>("mnuFilePictures")->trigger();
    browser = w.window.pictureBrowser();
    ASSERT_NE(browser, nullptr);
    grid = &browser->grid();
    status = browser->findChild<QLabel*>("BrowserStatus");
  }

  void Click(std::size_t i, Qt::KeyboardModifiers modifiers = {}) {
    const GridRect& cell = grid->layout().items()[i].cell;
    grid->verticalScrollBar()->setValue(cell.y);  // into view first
    const int top = grid->verticalScrollBar()->value();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                      QPoint(cell.x + cell.width / 2, cell.y + cell.height / 2 - top));
  }

  void Press(const char* button) { browser->findChild<QPushButton*>(button)->click(); }

  std::filesystem::path Png(std::string_view name) { return WriteWhitePng(dir / name); }

  TempDir dir;
  FullflashBuilder ff{"C75"};
  ScriptedWindow w;
  qt::PictureBrowserWindow* browser = nullptr;
  qt::PictureGrid* grid = nullptr;
  QLabel* status = nullptr;
  // The status line's whole text: a long one is shown shortened in its middle, whole in the tip.
  std::string Whole() const {
    return (status->toolTip().isEmpty() ? status->text() : status->toolTip()).toStdString();
  }
};

TEST_F(BrowserWindowTest, TheGridShowsEveryPictureOfTheOpenedFullflash) {
  EXPECT_TRUE(browser->isVisible());
  EXPECT_EQ(browser->windowTitle(), "Картинки");
  EXPECT_EQ(grid->layout().items().size(), 1366u);
  EXPECT_EQ(Whole(), "Картинок: 1366 — " + PathText(dir / "фулл.bin"));
  // Shown again: the same fullflash is not read again.
  const std::size_t reads = w.script.Texts(Kind::kStatus).size();
  w.window.findChild<QAction*>("mnuFilePictures")->trigger();
  EXPECT_EQ(w.script.Texts(Kind::kStatus).size(), reads);
}

// A fullflash with an added table: its pictures after the firmware's own, the status line
// saying how many, a selected one named as the added table's.
TEST_F(BrowserWindowTest, TheAddedTablesPicturesFollowTheFirmwaresOwn) {
  FullflashBuilder added("CX75");
  added.AddedTable(100);
  added.Write(dir / "добавленные.bin");
  w.script.AnswerOpen(dir / "добавленные.bin");
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  ASSERT_EQ(grid->layout().items().size(), 1367u + 100u);
  EXPECT_EQ(Whole(), "Картинок: 1467, из них в добавленной таблице: 100 — " +
                         PathText(dir / "добавленные.bin"));
  EXPECT_EQ(browser->browser()[1367].number, 1367u);
  EXPECT_EQ(browser->browser()[1466].number, 1466u);
  Click(1367);
  EXPECT_TRUE(status->text().startsWith("Картинка 1367 (557): ")) << status->text().toStdString();
  EXPECT_TRUE(status->text().endsWith(", из добавленной таблицы"));
  EXPECT_TRUE(w.script.Messages().empty());
}

TEST_F(BrowserWindowTest, ZoomChangesTheItemSizes) {
  const int width = grid->layout().items()[0].image.width;
  EXPECT_EQ(width, 40);
  auto* zoom = browser->findChild<QComboBox*>("Zoom");
  zoom->setCurrentIndex(2);
  EXPECT_EQ(grid->layout().items()[0].image.width, 120);
  // Ctrl+wheel and the minus key step it, and the control follows.
  QWheelEvent wheel(QPointF(5, 5), grid->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid->viewport(), &wheel);
  EXPECT_EQ(grid->layout().items()[0].image.width, 160);
  EXPECT_EQ(zoom->currentText(), "4x");
  QTest::keyClick(grid, Qt::Key_Minus);
  QTest::keyClick(grid, Qt::Key_Minus);
  EXPECT_EQ(grid->layout().items()[0].image.width, 80);
  EXPECT_EQ(zoom->currentText(), "2x");
}

TEST_F(BrowserWindowTest, TheStatusLineShowsTheSelectionsFields) {
  Click(0);
  PictureBrowser expected;
  expected.OpenFullflash(dir / "фулл.bin", w.window.context().settings.layout);
  EXPECT_EQ(status->text().toStdString(), SelectionText(expected, {0}));
  EXPECT_EQ(status->text().left(32), "Картинка 0 (000): 40×40, тип 85 ");
  Click(3, Qt::ShiftModifier);
  EXPECT_EQ(status->text(), "Выбрано картинок: 4");
  // Go to by number and by stem.
  auto* goTo = browser->findChild<QLineEdit*>("GoTo");
  goTo->setText("#27");
  Press("GoToButton");
  EXPECT_EQ(grid->selection().Selected(), std::vector<std::size_t>{kUnknownPicture});
  EXPECT_TRUE(status->text().endsWith("— не раскодирована — найдена по номеру #27"));
  goTo->setText("6a");
  Press("GoToButton");
  EXPECT_EQ(grid->selection().current(), 106u);
  goTo->setText("9999");
  Press("GoToButton");
  EXPECT_EQ(status->text(), "Нет картинки 9999");
}

// Tab goes along the rows as they stand, the grid last; Enter in "go to" goes there; the page
// keys and Home and End move in the grid.
TEST_F(BrowserWindowTest, TheKeyboardReachesEveryControlAndMovesInTheGrid) {
  browser->activateWindow();
  QWidget* focus = browser->findChild<QPushButton*>("BrowseFolder");
  focus->setFocus();
  for (const char* name : {"Zoom", "GoTo", "GoToButton", "Export", "Replace", "Revert", "ExportAll",
                           "ReplaceAll", "PictureGrid"}) {
    focus = focus->nextInFocusChain();
    while (focus->focusPolicy() == Qt::NoFocus) focus = focus->nextInFocusChain();
    EXPECT_EQ(focus->objectName().toStdString(), name);
  }
  auto* goTo = browser->findChild<QLineEdit*>("GoTo");
  goTo->setText("064");
  QTest::keyClick(goTo, Qt::Key_Return);
  EXPECT_EQ(grid->selection().current(), 100u);
  EXPECT_TRUE(status->text().endsWith(" — найдена по имени 064"));
  QTest::keyClick(grid, Qt::Key_End);
  EXPECT_EQ(grid->selection().current(), 1365u);
  QTest::keyClick(grid, Qt::Key_PageUp);
  EXPECT_LT(*grid->selection().current(), 1365u);
  EXPECT_GT(grid->verticalScrollBar()->value(), 0);
  QTest::keyClick(grid, Qt::Key_Home);
  EXPECT_EQ(grid->selection().current(), 0u);
  EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
  QTest::keyClick(grid, Qt::Key_PageDown);
  EXPECT_GT(*grid->selection().current(), 0u);
}

// Replace-all goes on past a file it cannot import and ends with one summary: on the status
// line, and in a message box that names the file.
TEST_F(BrowserWindowTest, ReplaceAllGoesOnPastABadFileAndEndsWithItsSummary) {
  const auto pngs = dir / "PNG";
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pngs);
  std::filesystem::create_directories(pictures);
  WriteFile(pngs / "000.png", Bytes{'n', 'o', 't', ' ', 'p', 'n', 'g'});
  WriteWhitePng(pngs / "00C.png");
  w.script.AnswerFolder(pngs);
  w.script.AnswerFolder(pictures);  // the picture folder the fullflash goes into first
  Press("ReplaceAll");
  EXPECT_TRUE(w.script.AllAnswered());
  const std::string summary = "заменено 1, оставлено без изменений 1364, ошибок 1";
  EXPECT_EQ(status->text().toStdString(), summary);
  const auto messages = w.script.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(summary + ": Не удалось прочитать изображение 000.png", 0), 0u)
      << messages[0];
  EXPECT_FALSE(browser->browser()[0].replaced);
  EXPECT_TRUE(browser->browser()[12].replaced);
}

TEST_F(BrowserWindowTest, ExportAndReplaceEndToEnd) {
  Click(0);
  Click(12, Qt::ControlModifier);
  const auto out = dir / "PNG";
  std::filesystem::create_directories(out);
  w.script.AnswerFolder(out);
  Press("Export");
  EXPECT_TRUE(std::filesystem::exists(out / "000.png"));
  EXPECT_TRUE(std::filesystem::exists(out / "00C.png"));
  EXPECT_EQ(Whole(), "Сохранено PNG: 2 в " + PathText(out));

  // Replace: the picture folder is asked for once and the fullflash extracted into it.
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pictures);
  w.script.AnswerOpen(Png("белая.png"));
  w.script.AnswerFolder(pictures);
  Press("Replace");
  EXPECT_TRUE(w.script.AllAnswered());
  EXPECT_EQ(status->text(), "Заменено картинок: 2");
  EXPECT_TRUE(browser->browser()[0].replaced);
  EXPECT_EQ(grid->layout().items()[0].image.width, 3);
  const Bytes replaced = ReadWholeFile(pictures / "000.gpf");
  EXPECT_EQ(replaced, browser->browser().FileBytes(0));
  EXPECT_EQ(ReadWholeFile(pictures / "001.gpf"), ff.PictureFile(1));

  Click(0);
  Press("Revert");
  EXPECT_FALSE(browser->browser()[0].replaced);
  EXPECT_EQ(ReadWholeFile(pictures / "000.gpf"), ff.PictureFile(0));
  EXPECT_EQ(grid->layout().items()[0].image.width, 40);
  EXPECT_TRUE(w.script.Messages().empty());
}

// A file dragged in and dropped on a picture outside the selection replaces that picture alone;
// dropped on the selection, every selected one.
TEST_F(BrowserWindowTest, ADroppedFileReplacesThePictureItFallsOn) {
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pictures);
  const auto png = Png("белая.png");
  Click(0);
  Click(1, Qt::ShiftModifier);
  const auto drop = [&](std::size_t i) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(qt::PathToQString(png))});
    const GridRect& cell = grid->layout().items()[i].cell;
    const QPoint at(cell.x + 2, cell.y + 2 - grid->verticalScrollBar()->value());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &enter);
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &event);
  };
  w.script.AnswerFolder(pictures);
  drop(5);
  EXPECT_EQ(status->text(), "Заменено картинок: 1");
  EXPECT_TRUE(browser->browser()[5].replaced);
  EXPECT_FALSE(browser->browser()[0].replaced);
  drop(1);
  EXPECT_EQ(status->text(), "Заменено картинок: 2");
  EXPECT_TRUE(browser->browser()[0].replaced);
  EXPECT_TRUE(w.script.AllAnswered());
}

TEST_F(BrowserWindowTest, AFolderChosenInTheBrowserStaysUntilTheMainWindowOpensAnother) {
  const auto folder = dir / "папка";
  std::filesystem::create_directories(folder);
  ff.WritePictureFiles(folder, 9);
  w.script.AnswerFolder(folder);
  Press("BrowseFolder");
  EXPECT_EQ(grid->layout().items().size(), 10u);
  w.script.AnswerOpen(std::nullopt);  // a command that changes nothing
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  EXPECT_EQ(grid->layout().items().size(), 10u);
  FullflashBuilder e71("E71");
  e71.Write(dir / "e71.bin");
  w.script.AnswerOpen(dir / "e71.bin");
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  EXPECT_EQ(grid->layout().items().size(), 1701u);
  // A fullflash dropped on the main window is followed too.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(qt::PathToQString(dir / "фулл.bin"))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.window, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.window, &drop);
  EXPECT_EQ(grid->layout().items().size(), 1366u);
}

}  // namespace
}  // namespace kestrel::testing

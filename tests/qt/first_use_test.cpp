// What a new user meets in the window: the detail line of a long path, the status outputs after
// opening, where each dialog starts, Ctrl+O, F10 and a fullflash dropped on the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "core/file_io.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "qt/qt_text.h"
#include "qt_test_support.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;
namespace fs = std::filesystem;

QLabel* Label(ScriptedWindow& w, const char* name) { return w.window.findChild<QLabel*>(name); }

TEST(FirstUseWindow, Status2ElidesALongPathInTheMiddleKeepingItsFileName) {
  TempDir dir;
  const fs::path deep = dir / "очень длинное имя папки с прошивками/и ещё одна папка внутри";
  fs::create_directories(deep);
  struct Case {
    fs::path flash;
    bool elided;
  };
  const Case cases[] = {{deep / "Прошивка C75 полная.bin", true}, {fs::path("C75.bin"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(PathText(c.flash));
    if (c.elided) FullflashBuilder("C75").Write(c.flash);
    ScriptedWindow w;
    QLabel* status2 = Label(w, "Status2");
    w.window.seam().SetStatus2(PathText(c.flash));
    const QString shown = status2->text();
    const QString whole = qt::ToQString(PathText(c.flash));
    if (!c.elided) {
      EXPECT_EQ(shown, whole);
      EXPECT_TRUE(status2->toolTip().isEmpty());
      continue;
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/Прошивка C75 полная.bin"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(whole.left(4))) << shown.toStdString();
    EXPECT_TRUE(TextShownWhole(*status2, shown)) << shown.toStdString();
    EXPECT_EQ(status2->toolTip(), whole);
    // A click shows the whole path.
    QTest::mouseClick(status2, Qt::LeftButton);
    EXPECT_EQ(w.script.Messages(), std::vector<std::string>{PathText(c.flash)});
  }
}

TEST(FirstUseWindow, OpeningResetsStatusAndShowsOnlyWhatTheFileHolds) {
  TempDir dir;
  const fs::path shortFile = dir / "короткий.bin";
  FullflashBuilder("C75").FileSize(0x8FC72).Write(shortFile);
  ScriptedWindow w;
  w.window.seam().SetStatus(" 96% completed");
  w.window.seam().SetMobile("X99");
  w.script.AnswerOpen(shortFile);
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  // The command was refused: no earlier progress, no tag, no fullflash open.
  EXPECT_EQ(Label(w, "Status")->text(), "Не выполнено");
  EXPECT_EQ(Label(w, "Mobile")->text(), "");
  EXPECT_EQ(w.script.Messages().size(), 1u);  // that the file has no tag
}

TEST(FirstUseWindow, EachDialogStartsInTheFolderOfTheLastChoice) {
  TempDir dir;
  const fs::path flashes = dir / "Прошивки";
  const fs::path pictures = dir / "Картинки";
  fs::create_directories(flashes);
  fs::create_directories(pictures);
  const fs::path flash = flashes / "C75.bin";
  FullflashBuilder("C75").Write(flash);
  const fs::path picture = pictures / "00C.gpf";
  WriteFile(picture, PictureFile(kGpfMagic, 1, 1, 0x85, Hex("00 1C")));

  ScriptedWindow w;
  // Before any choice the platform chooses: the default name alone.
  w.script.AnswerOpen(flash);
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  // After opening a fullflash the folder browser starts in its folder.
  w.script.AnswerFolder({});
  QTest::mouseClick(w.window.findChild<QWidget*>("Make"), Qt::LeftButton);
  // A converter's dialogs: the open dialog still there, its save dialog in the picture's folder
  // with the picture's own stem.
  w.script.AnswerOpen(picture);
  w.script.AnswerSave(std::nullopt);
  w.window.findChild<QAction*>("mnuConvertBMP")->trigger();
  EXPECT_TRUE(w.script.AllAnswered());

  const auto opens = w.script.EventsOf(Kind::kOpenDialog);
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].fileName, "fullflash.bin");
  EXPECT_EQ(opens[1].fileName, PathText(FolderOf(flash) / "xxx"));
  ASSERT_EQ(w.dialogs.browserStarts.size(), 1u);
  EXPECT_EQ(w.dialogs.browserStarts[0], FolderOf(flash));
  const auto saves = w.script.EventsOf(Kind::kSaveDialog);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].fileName, PathText(FolderOf(picture) / "00C.bmp"));
}

TEST(FirstUseWindow, CtrlOOpensAFullflashAndF10ReachesTheMenuBar) {
  ScriptedWindow w;
  w.window.show();
  w.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  w.script.AnswerOpen(std::nullopt);
  QTest::keyClick(&w.window, Qt::Key_O, Qt::ControlModifier);
  const auto opens = w.script.EventsOf(Kind::kOpenDialog);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].text, "Выбирете файл fullflash:");

  QTest::keyClick(&w.window, Qt::Key_F10);
  QAction* active = w.window.menuBar()->activeAction();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->objectName(), "mnuFile");
}

TEST(FirstUseWindow, AFullflashDroppedOnTheWindowOpensWithoutTheDialog) {
  TempDir dir;
  const fs::path flash = dir / "Прошивки" / "брошенный C75.bin";
  fs::create_directories(flash.parent_path());
  FullflashBuilder("C75").Write(flash);
  ScriptedWindow w;
  auto drop = [&](const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w.window, &dropped);
    return true;
  };
  const QUrl url = QUrl::fromLocalFile(qt::ToQString(PathText(flash)));
  // Two files, or something that is not a local file, are not taken.
  EXPECT_FALSE(drop({url, url}));
  EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.invalid/C75.bin"))}));
  EXPECT_TRUE(w.script.events().empty());

  ASSERT_TRUE(drop({url}));
  EXPECT_TRUE(w.script.EventsOf(Kind::kOpenDialog).empty());
  EXPECT_EQ(w.window.context().settings.ffName, flash);
  EXPECT_EQ(w.window.context().settings.mn, "C75");
  EXPECT_EQ(Label(w, "Mobile")->text(), "C75");
  // The next open dialog proposes the dropped fullflash, in its folder.
  w.script.AnswerOpen(std::nullopt);
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  const auto opens = w.script.EventsOf(Kind::kOpenDialog);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].fileName, PathText(flash));
}

}  // namespace
}  // namespace kestrel::testing

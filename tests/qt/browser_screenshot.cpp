// Makes a screenshot of the windows, from the drawn C75 fullflash of the fixture builder:
//   browser_screenshot OUTPUT.png         the browser at 2x with a picture selected
//   browser_screenshot OUTPUT.png zoom4   the browser at 4x on a picture wider than the grid,
//                                         scrolled across
//   browser_screenshot OUTPUT.png long    the main window during a long extraction, with the
//                                         progress bar
//   browser_screenshot OUTPUT.png model   the model dialog as it opens, its focus on E71
//   browser_screenshot OUTPUT.png busy    the main window during work that gives no
//                                         percentage, its bar moving: OUTPUT.png and, a few
//                                         steps on, OUTPUT-2.png
//   browser_screenshot OUTPUT.png refused the main window, with its frame (a window manager
//                                         draws it), after a file too short for a fullflash
//                                         was refused: the title names the one still open
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/file_io.h"
#include "drawn_pictures.h"
#include "fullflash_builder.h"
#include "qt/model_dialog.h"
#include "qt/picture_browser_window.h"
#include "qt_test_support.h"
#include "temp_dir.h"

int main(int argc, char** argv) {
  using namespace kestrel;
  if (argc < 2) {
    std::fprintf(stderr, "usage: browser_screenshot OUTPUT.png [zoom4|long|model|busy|refused]\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  const std::string mode = argc > 2 ? argv[2] : "";
  QApplication app(argc, argv);
  testing::TempDir dir;
  testing::WriteDrawnFullflash(dir / "fullflash.bin");

  testing::ScriptedWindow w;
  w.script.AnswerOpen(dir / "fullflash.bin");
  w.window.show();
  if (!QTest::qWaitForWindowExposed(&w.window)) {
    std::fputs("browser_screenshot: the window was not shown\n", stderr);
    return 1;
  }
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  if (mode == "long") {
    // The state a command shows once it has run past the time the bar waits for, through the
    // window's own seam and progress.
    w.window.progress().SetBarAfter(std::chrono::milliseconds(0));
    w.window.progress().Begin();
    w.window.seam().SetStatus(" 49% completed");
    w.window.seam().SetStatus2("Picture:  682  File: 2AA.gpf");
    for (int i = 0; i < 20; ++i) app.processEvents();
    return w.window.grab().save(output) ? 0 : 1;
  }
  if (mode == "busy") {
    // Work that reads its files and sets no status, past the time the bar waits for.
    w.window.progress().SetBarAfter(std::chrono::milliseconds(0));
    bool saved = true;
    w.window.progress().Run([&] {
      for (int i = 0; i < 12; ++i) {
        QTest::qSleep(60);
        ReadWholeFile(dir / "fullflash.bin");
        if (i == 3) saved = saved && w.window.grab().save(output);
        if (i == 11) {
          QString second = output;
          second.replace(".png", "-2.png");
          saved = saved && w.window.grab().save(second);
        }
      }
    });
    return saved ? 0 : 1;
  }
  if (mode == "refused") {
    const auto shortFile = dir / "short.bin";
    testing::FullflashBuilder("C75").FileSize(0x8FC72).Write(shortFile);
    w.script.AnswerOpen(shortFile);
    w.window.findChild<QAction*>("mnuFileOpen")->trigger();
    // Time for the window manager to frame the window.
    for (int i = 0; i < 20; ++i) QTest::qWait(50);
    const QRect frame = w.window.frameGeometry();
    return w.window.screen()
                   ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                   .save(output)
               ? 0
               : 1;
  }
  if (mode == "model") {
    bool saved = false;
    QTimer::singleShot(300, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal) {
        saved = modal->grab().save(output);
        modal->close();
      }
    });
    AppContext& ctx = w.window.context();
    w.window.seam().ShowModelDialog(ctx);
    return saved ? 0 : 1;
  }
  w.window.findChild<QAction*>("mnuFilePictures")->trigger();
  qt::PictureBrowserWindow* browser = w.window.pictureBrowser();
  browser->resize(900, 640);
  browser->findChild<QComboBox*>("Zoom")->setCurrentIndex(mode == "zoom4" ? 3 : 1);
  browser->grid().GoTo(4);
  if (mode == "zoom4") {
    const auto& items = browser->grid().layout().items();
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].cell.width <= browser->grid().GridWidth()) continue;
      browser->grid().GoTo(i);
      browser->grid().ScrollHorizontally(items[i].cell.width / 4);
      break;
    }
  }
  browser->grid().setFocus();
  for (int i = 0; i < 20; ++i) app.processEvents();
  if (!browser->grab().save(output)) {
    std::fprintf(stderr, "browser_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

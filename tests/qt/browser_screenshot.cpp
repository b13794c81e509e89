// Makes the browser's screenshot: the drawn C75 fullflash opened in the main window, the
// browser at 2x with a picture selected, the browser window saved as a PNG.
//   browser_screenshot OUTPUT.png
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <cstdio>
#include <memory>

#include "drawn_pictures.h"
#include "fullflash_builder.h"
#include "qt/picture_browser_window.h"
#include "qt_test_support.h"
#include "temp_dir.h"

int main(int argc, char** argv) {
  using namespace kestrel;
  if (argc != 2) {
    std::fprintf(stderr, "usage: browser_screenshot OUTPUT.png\n");
    return 2;
  }
  const QString output = QString::fromLocal8Bit(argv[1]);
  QApplication app(argc, argv);
  testing::TempDir dir;
  testing::FullflashBuilder ff("C75");
  testing::DrawPictures(ff);
  ff.Write(dir / "fullflash.bin");

  testing::ScriptedWindow w;
  w.script.AnswerOpen(dir / "fullflash.bin");
  w.window.show();
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  w.window.findChild<QAction*>("mnuFilePictures")->trigger();
  qt::PictureBrowserWindow* browser = w.window.pictureBrowser();
  browser->resize(900, 640);
  browser->findChild<QComboBox*>("Zoom")->setCurrentIndex(1);
  browser->grid().GoTo(4);
  browser->grid().setFocus();
  for (int i = 0; i < 20; ++i) app.processEvents();
  if (!browser->grab().save(output)) {
    std::fprintf(stderr, "browser_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

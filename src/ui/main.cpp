/*
 * Starts Qt, shows the main window and returns the event loop's exit code; the QApplication must
 * exist before any widget.
 */
#include <QApplication>

#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrel"));
  QApplication::setDesktopFileName(QStringLiteral("kestrel"));
  kestrel::ui::MainWindow window;
  window.show();
  return app.exec();
}

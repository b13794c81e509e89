#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "qt/main_window.h"
#include "qt/qt_settings.h"

int main(int argc, char* argv[]) {
  kestrel::qt::PreparePlatform();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kestrel"));
  QApplication::setDesktopFileName(QStringLiteral("kestrel"));
  // Every text of the program is Russian, so Qt's own texts (file dialogs, buttons) are too.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts);
  }
  kestrel::qt::MainWindow window(nullptr, std::make_unique<kestrel::qt::QtSettingsStore>());
  window.show();
  return app.exec();
}

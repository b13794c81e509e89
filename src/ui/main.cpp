#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setObjectName("Kestrel");
  window.setWindowTitle("Kestrel 2.4 alpha");
  window.show();
  return app.exec();
}

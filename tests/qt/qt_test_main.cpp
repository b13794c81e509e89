#include <gtest/gtest.h>

#include <QApplication>

// The UI tests share one QApplication. Its platform is the one QT_QPA_PLATFORM names (CTest
// sets offscreen for the plain run and xcb for the run under Xvfb); offscreen when none is set.
int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

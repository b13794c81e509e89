/*
 * Checks that a plain QWidget, once shown, reports itself visible.
 */
#include <gtest/gtest.h>

#include <QWidget>

TEST(WindowSmoke, QtRuns) {
  QWidget widget;
  widget.show();
  EXPECT_TRUE(widget.isVisible());
}

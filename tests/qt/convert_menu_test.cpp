#include <gtest/gtest.h>

#include <QAction>

#include "numbered_patch_fixture.h"
#include "qt_test_support.h"

namespace kestrel::testing {
namespace {

// "SPC3патч в GPFки" from the Convert menu of the real window: with the model of the opened
// fullflash in force the pictures are named by their entries' places in its table, with no
// fullflash by the patch's markers.
TEST(ConvertMenuTest, Spc3PatchNamesPicturesByTheModelInForce) {
  for (const bool model : {false, true}) {
    SCOPED_TRACE(model ? "C75 fullflash opened" : "no model");
    const NumberedPatchFixture fixture;
    ScriptedWindow w;
    w.window.show();
    if (model) {
      w.script.AnswerOpen(fixture.flash);
      w.window.findChild<QAction*>("mnuFileOpen")->trigger();
    }
    w.script.AnswerOpen(fixture.patch);
    w.script.AnswerSave(fixture.saveAnswer);
    w.window.findChild<QAction*>("mnuConvertSPC3patch")->trigger();
    EXPECT_TRUE(w.script.AllAnswered());
    EXPECT_EQ(w.script.Messages(), fixture.Messages(model));
    fixture.ExpectFiles(model);
  }
}

}  // namespace
}  // namespace kestrel::testing

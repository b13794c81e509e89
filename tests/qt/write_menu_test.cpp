#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>

#include "core/file_io.h"
#include "qt_test_support.h"
#include "write_back_fixture.h"

namespace kestrel::testing {
namespace {

// "Записать картинки в Fullflash..." from the File menu of the real window, its dialogs
// answered by the script: the changed picture into a new fullflash, and the patch beside it.
TEST(WriteMenuTest, WritesTheChangedPictureIntoANewFullflashAndItsPatch) {
  const WriteBackFixture fixture;
  ScriptedWindow w;
  w.window.show();
  w.script.AnswerOpen(fixture.flash);
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();

  // Cancelled in the folder browser: nothing happens.
  QAction* write = w.window.findChild<QAction*>("mnuFileWritePictures");
  ASSERT_NE(write, nullptr);
  w.script.AnswerFolder({});
  write->trigger();
  EXPECT_TRUE(w.script.Messages().empty());

  w.script.AnswerFolder(fixture.pictures);
  w.script.AnswerSave(fixture.output);
  write->trigger();
  EXPECT_TRUE(w.script.AllAnswered());
  ASSERT_EQ(w.script.Messages().size(), 1u);
  EXPECT_TRUE(w.script.Messages()[0].starts_with(
      "Типа всё гуд;)\rНовый fullflash: " + PathText(fixture.output) +
      "\rПатч: " + PathText(fixture.dir / "Прошивка_new.vkp") +
      "\rКартинок изменено на своих местах: 1\rПеренесено в свободную память: 0\r"))
      << w.script.Messages()[0];
  const auto saves = w.script.EventsOf(ScriptedSeam::Kind::kSaveDialog);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].text, "Выберите имя нового fullflash:");
  EXPECT_EQ(saves[0].fileName, PathText(fixture.output));
  EXPECT_EQ(w.window.status2Text(), PathText(fixture.flash));
  fixture.ExpectWritten();
}

}  // namespace
}  // namespace kestrel::testing

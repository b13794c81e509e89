#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "core/file_io.h"
#include "fullflash_builder.h"
#include "qt_test_support.h"
#include "temp_dir.h"
#include "vkp_applier.h"

namespace kestrel::testing {
namespace {

// "Записать картинки в Fullflash..." from the File menu of the real window, its dialogs
// answered by the script: extract, change a picture, write, and the patch gives the new file.
TEST(WriteMenuTest, WritesTheChangedPictureIntoANewFullflashAndItsPatch) {
  TempDir dir;
  const FullflashBuilder ff("S65");
  const auto flash = dir / "Прошивка.bin";
  ff.Write(flash);
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pictures);
  ScriptedWindow w;
  w.window.show();

  w.script.AnswerOpen(flash);
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  w.script.AnswerSave(pictures / "xxx.gpf");
  w.window.findChild<QPushButton*>("SaveGPFs")->click();
  Bytes file = ReadWholeFile(pictures / "00C.gpf");
  std::reverse(file.begin() + 32, file.begin() + 64);
  {
    OutputFile out(pictures / "00C.gpf");
    out.Write(file);
    out.Commit();
  }

  // Cancelled in the folder browser: nothing happens.
  QAction* write = w.window.findChild<QAction*>("mnuFileWritePictures");
  ASSERT_NE(write, nullptr);
  const std::size_t before = w.script.Messages().size();
  w.script.AnswerFolder({});
  write->trigger();
  EXPECT_EQ(w.script.Messages().size(), before);

  const auto output = dir / "Прошивка_new.bin";
  w.script.AnswerFolder(pictures);
  w.script.AnswerSave(output);
  write->trigger();
  EXPECT_TRUE(w.script.AllAnswered());
  EXPECT_EQ(w.script.Messages().back(), "Типа всё гуд;)");
  const auto saves = w.script.EventsOf(ScriptedSeam::Kind::kSaveDialog);
  EXPECT_EQ(saves.back().text, "Выберите имя нового fullflash:");
  EXPECT_EQ(saves.back().fileName, PathText(output));
  EXPECT_EQ(w.window.findChild<QLabel*>("Status2")->text().toStdString(),
            "Picture:  1240  File: 4D8.gpf");

  Bytes patched = ReadWholeFile(flash);
  const PatchApplied applied =
      ApplyPatchText(ToText(ReadWholeFile(dir / "Прошивка_new.vkp")), patched);
  EXPECT_EQ(applied.mismatched, 0u);
  EXPECT_TRUE(patched == ReadWholeFile(output));
  const auto at = patched.begin() + static_cast<std::ptrdiff_t>(ff.picture(12).offset);
  EXPECT_TRUE(std::equal(file.begin() + 32, file.begin() + 64, at));
}

}  // namespace
}  // namespace kestrel::testing

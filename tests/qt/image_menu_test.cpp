#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/file_io.h"
#include "formats/gpf_header.h"
#include "formats/picture_type.h"
#include "front/forms.h"
#include "qt/form_widgets.h"
#include "qt/qt_text.h"
#include "qt/user_dialogs.h"
#include "qt_test_support.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

// A 2x1 picture of type 0x88: the marker, then blue.
Bytes PictureFileBytes() {
  GpfHeader header{std::string(kGpfMagic), 2, 1, {kType16Bit, 0}};
  const auto head = EncodeGpfHeader(header);
  Bytes file(head.begin(), head.end());
  const Bytes data = {0xFE, 0x00, 0xE0, 0x1F, 0x00};
  file.insert(file.end(), data.begin(), data.end());
  file.resize(48, 0);
  return file;
}

// The round trip through the converter menu is a scenario of every window; here what Qt itself
// makes of it: the exported PNG as QImage reads it, and the file dialogs' filters as Qt shows
// them.
TEST(ImageMenuTest, TheExportedPngReadsInQtAndEachFilterShowsItsPatternsOnce) {
  TempDir dir;
  const auto gpf = dir / "Картинка.gpf";
  {
    OutputFile out(gpf);
    out.Write(PictureFileBytes());
    out.Commit();
  }
  const auto png = dir / "Картинка.png";
  ScriptedWindow w;
  w.script.AnswerOpen(gpf);
  w.script.AnswerSave(png);
  w.window.findChild<QAction*>("mnuConvertPNG")->trigger();
  QImage image(qt::ToQString(PathText(png)));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(image.pixel(1, 0), qRgba(0, 0, 255, 255));

  w.script.AnswerOpen(png);
  w.script.AnswerSave(dir / "Обратно.gpf2");
  w.script.AnswerOption(1);
  w.window.findChild<QAction*>("mnuConvertImage")->trigger();
  EXPECT_TRUE(w.script.AllAnswered());
  // One pair of parentheses an entry.
  for (const auto kind : {ScriptedSeam::Kind::kOpenDialog, ScriptedSeam::Kind::kSaveDialog}) {
    for (const auto& event : w.script.EventsOf(kind)) {
      const QString shown = qt::QtFilterText(event.filter);
      EXPECT_EQ(shown.count(QLatin1Char('(')), shown.count(QStringLiteral(";;")) + 1)
          << shown.toStdString();
    }
  }
}

TEST(ImageMenuTest, TypeDialogOffersThreeOptionsAndCancels) {
  QWidget owner;
  qt::QtDialogs dialogs(&owner);
  const std::vector<std::string_view> options = {"8 бит", "16 бит", "32 бита"};
  struct Case {
    std::size_t initial;  // the option checked when the dialog opens
    const char* pick;     // object name of the option clicked, or nullptr
    bool ok;
    std::optional<std::size_t> result;
  };
  const Case cases[] = {{0, nullptr, true, 0},
                        {1, nullptr, true, 1},
                        {1, "Option3", true, 2},
                        {2, "Option2", false, std::nullopt}};
  for (const Case& c : cases) {
    WhenModal([&](QWidget* modal) {
      const auto buttons = modal->findChildren<QRadioButton*>();
      ASSERT_EQ(buttons.size(), 3);
      EXPECT_EQ(buttons[2]->text(), "32 бита");
      EXPECT_TRUE(buttons[static_cast<qsizetype>(c.initial)]->isChecked());
      EXPECT_EQ(modal->windowTitle(), "Тип картинки:");
      // The title fits beside a title bar's icon and buttons.
      EXPECT_TRUE(TitleShownWhole(*modal));
      auto* box = modal->findChild<QDialogButtonBox*>();
      EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), "Отмена");
      if (c.pick) modal->findChild<QRadioButton*>(c.pick)->click();
      box->button(c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(dialogs.ChooseOption("Тип картинки:", options, c.initial), c.result);
  }
}

// From the keyboard alone: the checked option has the focus, the arrows move it and the check
// among the options only, Enter is OK.
TEST(ImageMenuTest, TypeDialogKeysStayWithinTheOptions) {
  QWidget owner;
  qt::QtDialogs dialogs(&owner);
  const std::vector<std::string_view> options = {"8 бит", "16 бит", "32 бита"};
  struct Case {
    std::size_t initial;
    std::vector<Qt::Key> keys;
    std::size_t result;
  };
  const Case cases[] = {{1, {}, 1},
                        {1, {Qt::Key_Down}, 2},
                        {0, {Qt::Key_Up, Qt::Key_Left}, 0},
                        {2, {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Up}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    WhenModal([&](QWidget* modal) {
      EXPECT_EQ(modal->focusWidget(),
                modal->findChild<QRadioButton*>(qt::ToQString(front::OptionName(c.initial))));
      for (const Qt::Key key : c.keys) {
        QTest::keyClick(modal->focusWidget(), key);
        const auto* option = qobject_cast<QRadioButton*>(modal->focusWidget());
        ASSERT_NE(option, nullptr) << "the focus left the options";
        EXPECT_TRUE(option->isChecked());
      }
      QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(dialogs.ChooseOption("Тип картинки:", options, c.initial), c.result);
  }
}

}  // namespace
}  // namespace kestrel::testing

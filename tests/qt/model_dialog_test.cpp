/*
 * Drives the model dialog through a real main window and checks its layout, its lifetime and what
 * a pick does. Loading the selection creates the dialog hidden, selecting a row moves its check,
 * and unloading makes it go away. Settings and the Mobile label are checked alongside, as they
 * must follow the pick and outlast the dialog. The modal tests hand their steps to WhenModal first
 * and only then show the dialog, because showing it returns after it has been closed.
 */
#include "qt/model_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/file_io.h"
#include "core/model_profile.h"
#include "fullflash_builder.h"
#include "qt_test_support.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

// Message lists are compared for equality, so this must match the shown notice to the letter.
constexpr char kS75Notice[] = "Создание PIT таблицы для этой модели пока не поддерживается";

// kind is compared with the meta-object's class name, namespace included, so a control of a base
// or derived class with its own meta-object does not pass. The place is in twips and goes through
// PixelsOf with the window's scale before it is compared.
struct ControlRow {
  const char* name;
  const char* kind;
  const char* caption;
  QRect twips;
};

// The options stand 240 twips apart in model order: Option4 is at 3 * 240 = 720. OKButton and
// CancelButton start at 4680, far beyond the form's width of 1170, and are still expected to
// exist.
const ControlRow kControls[] = {
    {"Ok", "kestrel::qt::CaptionButton", "OK", QRect(0, 0, 375, 1575)},
    {"Option1", "QRadioButton", "C75", QRect(480, 0, 735, 195)},
    {"Option2", "QRadioButton", "CX70", QRect(480, 240, 735, 195)},
    {"Option3", "QRadioButton", "CX75", QRect(480, 480, 735, 195)},
    {"Option4", "QRadioButton", "E71", QRect(480, 720, 735, 195)},
    {"Option5", "QRadioButton", "EL71", QRect(480, 960, 735, 195)},
    {"Option6", "QRadioButton", "S65", QRect(480, 1200, 735, 195)},
    {"Option7", "QRadioButton", "S75", QRect(480, 1440, 735, 195)},
    {"OKButton", "kestrel::qt::CaptionButton", "OK", QRect(4680, 120, 1215, 375)},
    {"CancelButton", "kestrel::qt::CaptionButton", "Cancel", QRect(4680, 600, 1215, 375)},
};

// The model must be in the model table, as the row found is dereferenced unchecked.
QRadioButton* Option(const qt::ModelDialog* dialog, std::string_view model) {
  return dialog->option(*FindModelRow(model));
}

// With no option checked the result is kModelCount, which is no valid row, so a comparison with a
// model's row fails.
std::size_t CheckedRow(const qt::ModelDialog* dialog) {
  for (std::size_t row = 0; row < kModelCount; ++row) {
    if (dialog->option(row)->isChecked()) return row;
  }
  return kModelCount;
}

// Each test gets its own window and settings. The dialog is asked for anew on each call, because
// it comes and goes with the selection: a pointer kept across an unload would dangle.
class ModelDialogTest : public ::testing::Test {
 protected:
  AppContext& ctx() { return w.window.context(); }
  qt::ModelDialog* dialog() { return w.window.modelDialogs().dialog(); }
  QString Mobile() { return w.window.findChild<QLabel*>("Mobile")->text(); }
  // Blocks until the dialog is closed, so WhenModal has to be called before it.
  void ShowModal() { w.window.seam().ShowModelDialog(ctx()); }
  ScriptedWindow w;
};

TEST(ModelDialogLayout, ControlsStandAtTheirPlacesAtTheWindowsScale) {
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large font" : "platform font");
    QFont font = QApplication::font();
    if (large) font.setPointSize(20);
    // Set before the window is built, since the layout scale is taken from the window afterwards;
    // the dialog must use that same scale.
    AppFont appFont(font);
    ScriptedWindow w;
    AppContext& ctx = w.window.context();
    ctx.selection.Load(ctx.settings, ctx.seam);
    const qt::ModelDialog* dialog = w.window.modelDialogs().dialog();
    ASSERT_NE(dialog, nullptr);
    const double scale = w.window.layoutScale();

    EXPECT_EQ(dialog->objectName(), "frmSelModel");
    EXPECT_EQ(dialog->windowTitle(), "Модель:");
    EXPECT_EQ(dialog->parentWidget(), &w.window);
    const Qt::WindowFlags flags = dialog->windowFlags();
    // Window types share bits: Qt::Tool contains those of Qt::Dialog, so the type is masked out
    // and compared whole instead of tested with a plain "&".
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Fixed, of the form's height, and as wide as the form or as its whole title needs.
    const QSize client = PixelsOf(QRect(0, 0, 1170, 1650), scale).size();
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->height(), client.height());
    EXPECT_GE(dialog->width(), client.width());
    EXPECT_TRUE(TitleShownWhole(*dialog)) << dialog->width();

    for (const ControlRow& row : kControls) {
      SCOPED_TRACE(row.name);
      const auto* control = dialog->findChild<QAbstractButton*>(row.name);
      ASSERT_NE(control, nullptr);
      EXPECT_STREQ(control->metaObject()->className(), row.kind);
      EXPECT_EQ(control->text(), QString::fromUtf8(row.caption));
      EXPECT_EQ(control->geometry(), PixelsOf(row.twips, scale));
    }
    // The two buttons of the focus start lie outside the visible client area.
    for (const char* hidden : {"OKButton", "CancelButton"}) {
      EXPECT_GE(dialog->findChild<QWidget*>(hidden)->x(), dialog->width()) << hidden;
    }
  }
}

TEST_F(ModelDialogTest, ExistsExactlyWhileTheSelectionIsLoaded) {
  EXPECT_EQ(dialog(), nullptr);
  ctx().selection.Load(ctx().settings, ctx().seam);
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(dialog()->isVisible());
  // E71 is the model in force in fresh settings, so the other tests pick or open something else to
  // see a change.
  EXPECT_EQ(CheckedRow(dialog()), *FindModelRow("E71"));
  EXPECT_EQ(Mobile(), "E71");
  EXPECT_EQ(ctx().settings.mn, "E71");

  ctx().selection.Select(*FindModelRow("CX75"), ctx().settings, ctx().seam);
  EXPECT_EQ(CheckedRow(dialog()), *FindModelRow("CX75"));
  EXPECT_EQ(Mobile(), "CX75");

  ctx().selection.Unload();
  EXPECT_EQ(dialog(), nullptr);
  // No event loop runs here to carry out deferred deletions, so they are delivered by hand before
  // the window's children are searched.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(w.window.findChild<qt::ModelDialog*>(), nullptr);
  EXPECT_EQ(ctx().settings.mn, "CX75");
}

enum class CloseBy { kOk, kCloseBox, kEscape };

// Closing by Ok, by the close box or by Escape gives the same result: the last pick stays in
// force, as none of them takes it back.
TEST_F(ModelDialogTest, ShownModalOverTheWindowEachPickAppliesAtOnceAndClosingUnloads) {
  struct Case {
    const char* name;
    std::vector<std::string> picks;
    CloseBy closeBy;
    const char* inForce;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"Ok at once", {}, CloseBy::kOk, "E71", {}},
      {"CX70 then S65, close box", {"CX70", "S65"}, CloseBy::kCloseBox, "S65", {}},
      {"S75 then E71", {"S75", "E71"}, CloseBy::kOk, "E71", {kS75Notice}},
      {"C75, Escape", {"C75"}, CloseBy::kEscape, "C75", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow w;
    AppContext& ctx = w.window.context();
    auto* mobile = w.window.findChild<QLabel*>("Mobile");
    w.window.show();
    // The S75 notice comes while the previous model is still in force.
    std::vector<std::string> inForceAtMessages;
    // Records the label's text at the moment of each message. In the S75 case it must be the
    // initial E71, as the notice comes with the first pick, before the label changes to S75.
    w.script.onEvent = [&](const ScriptedSeam::Event& event) {
      if (event.kind == Kind::kMessage) inForceAtMessages.push_back(mobile->text().toStdString());
    };
    // Shows that the steps ran at all; otherwise the checks inside them could be skipped
    // unnoticed.
    bool ran = false;
    WhenModal([&](QWidget* modal) {
      ran = true;
      auto* dialog = w.window.modelDialogs().dialog();
      ASSERT_EQ(modal, dialog);
      EXPECT_TRUE(dialog->isModal());
      EXPECT_EQ(dialog->parentWidget(), &w.window);
      // On X without a window manager no window has a frame, and QDialog then places itself
      // as if it had a usual one: 10 by 40 pixels off the centre.
      const bool unframedX = QGuiApplication::platformName() == "xcb" &&
                             w.window.frameGeometry() == w.window.geometry();
      // The 2 pixels allow for rounding of the two centres, one in each direction; unframed on X
      // the limit is 2 + 10 + 40 = 52.
      EXPECT_LE(
          (dialog->frameGeometry().center() - w.window.frameGeometry().center()).manhattanLength(),
          unframedX ? 2 + 10 + 40 : 2);
      EXPECT_EQ(CheckedRow(dialog), *FindModelRow("E71"));
      EXPECT_EQ(ctx.settings.mn, "E71");
      for (const std::string& pick : c.picks) {
        // Checked after each click with the dialog still open. S75 comes into force too, its
        // notice notwithstanding.
        QTest::mouseClick(Option(dialog, pick), Qt::LeftButton);
        EXPECT_EQ(ctx.settings.mn, pick);
        EXPECT_EQ(mobile->text().toStdString(), pick);
      }
      switch (c.closeBy) {
        case CloseBy::kOk:
          QTest::mouseClick(dialog->findChild<QPushButton*>("Ok"), Qt::LeftButton);
          break;
        case CloseBy::kCloseBox:
          dialog->close();
          break;
        case CloseBy::kEscape:
          QTest::keyClick(dialog, Qt::Key_Escape);
          break;
      }
    });
    w.window.seam().ShowModelDialog(ctx);
    EXPECT_TRUE(ran);
    EXPECT_EQ(w.window.modelDialogs().dialog(), nullptr);
    EXPECT_FALSE(ctx.selection.loaded());
    EXPECT_EQ(ctx.settings.mn, c.inForce);
    EXPECT_EQ(mobile->text().toStdString(), c.inForce);
    EXPECT_EQ(w.script.Messages(), c.messages);
    if (!c.messages.empty()) {
      EXPECT_EQ(inForceAtMessages, std::vector<std::string>{"E71"});
    }
  }
}

// Down from E71 reaches the next row, EL71, and checks it. endPB is compared as well, to show that
// a pick brings the model's other settings along with its name.
TEST_F(ModelDialogTest, KeyboardPicksApplyToo) {
  WhenModal([&](QWidget* modal) {
    QRadioButton* e71 = Option(dialog(), "E71");
    e71->setFocus();
    QTest::keyClick(e71, Qt::Key_Down);
    EXPECT_TRUE(Option(dialog(), "EL71")->isChecked());
    EXPECT_EQ(ctx().settings.mn, "EL71");
    EXPECT_EQ(ctx().settings.endPB, "1FEBA47");
    modal->close();
  });
  ShowModal();
  EXPECT_EQ(ctx().settings.mn, "EL71");
}

// The first use ends with the dialog unloaded, so the second one builds it afresh and must take
// its row from the settings, not fall back to E71.
TEST_F(ModelDialogTest, SecondUseKeepsTheModelInForceChecked) {
  WhenModal([&](QWidget* modal) {
    Option(dialog(), "C75")->click();
    modal->close();
  });
  ShowModal();
  ASSERT_EQ(ctx().settings.mn, "C75");

  WhenModal([&](QWidget* modal) {
    EXPECT_EQ(CheckedRow(dialog()), *FindModelRow("C75"));
    EXPECT_EQ(ctx().settings.mn, "C75");
    EXPECT_EQ(ctx().settings.startPIT, "0F80024");
    EXPECT_EQ(Mobile(), "C75");
    modal->close();
  });
  ShowModal();
  EXPECT_EQ(ctx().settings.mn, "C75");
}

// Opening a file loads the selection without showing the dialog. Showing it afterwards must use
// that same dialog, and closing it must unload it just as if it had been created for the showing.
TEST_F(ModelDialogTest, RecognisedFullflashPreselectsItsRowInTheHiddenDialog) {
  TempDir dir;
  const auto path = dir / "фулл флеш C75.bin";
  FullflashBuilder("C75").Write(path);
  w.script.AnswerOpen(path);
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();

  // The whole path: the text, or the tool tip when the label shows it elided.
  const QLabel* status2 = w.window.findChild<QLabel*>("Status2");
  EXPECT_EQ((status2->toolTip().isEmpty() ? status2->text() : status2->toolTip()).toStdString(),
            PathText(path));
  EXPECT_EQ(Mobile(), "C75");
  ASSERT_NE(dialog(), nullptr);
  EXPECT_FALSE(dialog()->isVisible());
  EXPECT_EQ(CheckedRow(dialog()), *FindModelRow("C75"));

  WhenModal([&](QWidget* modal) {
    EXPECT_EQ(modal, dialog());
    EXPECT_EQ(CheckedRow(dialog()), *FindModelRow("C75"));
    QTest::mouseClick(dialog()->findChild<QPushButton*>("Ok"), Qt::LeftButton);
  });
  ShowModal();
  EXPECT_EQ(ctx().settings.mn, "C75");
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(w.script.Messages().empty());

  // A second use finds C75 still in force and checked, so the open file still extracts.
  WhenModal([&](QWidget* modal) {
    EXPECT_EQ(CheckedRow(dialog()), *FindModelRow("C75"));
    EXPECT_EQ(Mobile(), "C75");
    modal->close();
  });
  ShowModal();
  EXPECT_EQ(ctx().settings.mn, "C75");
  // The answer is only queued here; the folder has to exist by the time SaveGPFs is clicked.
  w.script.AnswerSave(dir / "Картинки" / "x.gpf");
  std::filesystem::create_directory(dir / "Картинки");
  w.window.findChild<QPushButton*>("SaveGPFs")->click();
  EXPECT_EQ(w.script.Messages().back(), "Типа всё гуд;)");
}

}  // namespace
}  // namespace kestrel::testing

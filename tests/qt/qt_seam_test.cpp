/*
 * Checks the conversion of filter and message texts, and then the message boxes, file dialogs and
 * folder chooser as Qt really opens them. A dialog call does not return until its dialog is
 * closed, so the tests queue their answer with WhenModal first and make the call afterwards. The
 * queued steps run inside the dialog's event loop, look at its widgets and then click, accept,
 * reject or close it. What the call returned is checked once it is back. The steps capture locals
 * of the test by reference, which the blocking call keeps alive.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "core/file_io.h"
#include "qt/qt_text.h"
#include "qt/user_dialogs.h"
#include "qt_test_support.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

// The run under Xvfb must really draw on X: the platform asked for is the one in use.
TEST(QtPlatform, IsThePlatformTheRunAskedFor) {
  // main sets the variable to offscreen when it is missing, so the right side names a platform on
  // a plain run too.
  EXPECT_EQ(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM"));
}

TEST(QtFilterText, FilterPairsBecomeQtNameFilters) {
  struct Case {
    const char* filter;
    const char* qt;
  };
  // The input alternates captions and patterns between bars; Qt wants entries joined by two
  // semicolons with the pattern in parentheses. A caption that already ends in its own pattern
  // stays as it is, one without gets the pattern appended, and "*.png;*.bmp" becomes "*.png
  // *.bmp". The pattern *.* turns into *, which also matches names without a dot.
  const Case cases[] = {
      {"Fullflash files (*.bin)|*.bin", "Fullflash files (*.bin)"},
      {"Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2",
       "Graphic Patch File (*.gpf);;Graphic Patch File 2(*.gpf2)"},
      {"SiemensPictureChange3 patch(*.vkp)|*.vkp", "SiemensPictureChange3 patch(*.vkp)"},
      // Parentheses in a choice's caption are no pattern list; the real pattern follows.
      {"Graphic Patch File (*.gpf or *.gpf2)|*.*", "Graphic Patch File (*.gpf or *.gpf2) (*)"},
      {"Все файлы (*.*)|*.*", "Все файлы (*)"},
      {"Картинки|*.png;*.bmp", "Картинки (*.png *.bmp)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qt::QtFilterText(c.filter), QString::fromUtf8(c.qt)) << c.filter;
  }
}

TEST(QtFilterText, QtFileDialogFiltersByThePatternOfTheFilter) {
  struct Case {
    const char* filter;
    QStringList patterns;
  };
  const Case cases[] = {
      {"Fullflash files (*.bin)|*.bin", {"*.bin"}},
      {"Graphic Patch File (*.gpf or *.gpf2)|*.*", {"*"}},
      {"Graphic Patch File 2(*.gpf2)|*.gpf2", {"*.gpf2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    QFileDialog dialog;
    // Qt's own widget dialog has the file system model as a child to look into; a native dialog
    // would leave nothing to find.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(qt::QtFilterText(c.filter));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The model holds the patterns Qt parsed out of the text, so this shows that the last
    // parentheses win: "(*.gpf or *.gpf2) (*)" gives just "*".
    EXPECT_EQ(model->nameFilters(), c.patterns);
  }
}

TEST(MessageText, CarriageReturnStartsANewLine) {
  // A carriage return followed by a line feed is one break, while two carriage returns are two,
  // which leaves an empty line between the words.
  EXPECT_EQ(qt::MessageText("один\rдва"), "один\nдва");
  EXPECT_EQ(qt::MessageText("один\r\nдва"), "один\nдва");
  EXPECT_EQ(qt::MessageText("один\r\rдва"), "один\n\nдва");
  EXPECT_EQ(qt::MessageText("без перевода"), "без перевода");
}

TEST(QtDialogs, MessageBoxHasOneOkButtonNoIconAndTheTitle) {
  qt::MainWindow window;  // the real dialogs
  window.show();
  struct Case {
    const char* title;  // nullptr: the seam's default
    const char* shown;
  };
  for (const Case c : {Case{nullptr, "Kestrel"}, Case{"about Kestrel 2.4 alpha", nullptr}}) {
    const QString expectedTitle = QString::fromUtf8(c.title ? c.title : c.shown);
    // Set inside the steps. If the call returned without opening a box, the steps would not have
    // run and none of their expectations could have failed.
    bool seen = false;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // An ASSERT here leaves the steps, not the test. WhenModal then finds the box still open,
      // reports it and closes it, so the blocked call can return.
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->windowTitle(), expectedTitle);
      EXPECT_TRUE(TitleShownWhole(*box)) << box->width();
      EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
      // The angle brackets and the ampersand must come through as typed, not as markup, and the
      // two carriage returns make one blank line.
      EXPECT_EQ(box->text(), "Файл <a&b>.bin\n\nготов");
      ASSERT_EQ(box->buttons().size(), 1);
      EXPECT_EQ(box->standardButton(box->buttons()[0]), QMessageBox::Ok);
      box->buttons()[0]->click();
    });
    // The default title applies when the argument is left out, so the case without a title needs a
    // call of its own; passing the null pointer would not select it.
    if (c.title) {
      window.seam().ShowMessage("Файл <a&b>.bin\r\rготов", c.title);
    } else {
      window.seam().ShowMessage("Файл <a&b>.bin\r\rготов");
    }
    EXPECT_TRUE(seen);
  }
}

// Every overwrite warning: the text as given, OK and "Отмена"; Escape and the close box are
// "Отмена", so nothing is overwritten by a box dismissed without a choice.
TEST(QtDialogs, OverwriteWarningHasOkAndOtmenaAndEscapeOrCloseCancel) {
  qt::MainWindow window;  // the real dialogs
  window.show();
  const struct {
    const char* name;
    // Takes the open box and must close it, since WarnOverwrite waits for that.
    std::function<void(QMessageBox&)> answer;
    bool ok;
  } cases[] = {
      {"OK", [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }, true},
      {"Отмена", [](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); }, false},
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
      {"close box", [](QMessageBox& box) { box.close(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool seen = false;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->windowTitle(), "Kestrel");
      EXPECT_EQ(box->text(), "Файл 004.gpf уже существует и будет перезаписан");
      ASSERT_EQ(box->buttons().size(), 2);
      EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), "Отмена");
      c.answer(*box);
    });
    EXPECT_EQ(window.seam().WarnOverwrite("Файл 004.gpf уже существует и будет перезаписан"), c.ok);
    EXPECT_TRUE(seen);
  }
}

TEST(QtDialogs, FileDialogOpensExistingFilesSavesNewNamesAndCancels) {
  TempDir dir;
  // The space and the Cyrillic letters make the path conversions in both directions part of the
  // test.
  const auto existing = dir / "фулл флеш.bin";
  { OutputFile(existing).Commit(); }
  const auto fresh = dir / "новый файл.gpf";
  qt::MainWindow window;
  qt::QtDialogs dialogs(&window);

  struct Case {
    const char* name;
    DialogType type;
    std::filesystem::path answer;  // empty: cancel
  };
  const Case cases[] = {
      {"open", DialogType::kOpen, existing},
      {"open cancelled", DialogType::kOpen, {}},
      {"save of a new name", DialogType::kSave, fresh},
      {"save cancelled", DialogType::kSave, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Заголовок:");
      EXPECT_EQ(dialog->nameFilters(), QStringList{"Fullflash files (*.bin)"});
      if (c.type == DialogType::kSave) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // Qt must not ask about replacing a file here; the program's own question is
        // WarnOverwrite, and the user would otherwise be asked twice.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
      } else {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
      }
      // The default name stands in the name field.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->text(), "xxx.bin");
      if (c.answer.empty()) {
        dialog->reject();
      } else {
        // The folder is set before the name because the name is the last part of the path and is
        // resolved against the dialog's folder.
        dialog->setDirectory(qt::PathToQString(c.answer.parent_path()));
        name->setText(qt::PathToQString(c.answer.filename()));  // as the user types it
        // QFileDialog declares accept() protected, while it is public in QDialog. The call through
        // the base is virtual and still runs QFileDialog's version.
        static_cast<QDialog*>(dialog)->accept();                // as the Open or Save button does
      }
    });
    const auto chosen =
        dialogs.OSdialog(c.type, "Заголовок:", "Fullflash files (*.bin)|*.bin", "xxx.bin");
    if (c.answer.empty()) {
      // Cancelling gives no value at all, rather than an empty path.
      EXPECT_FALSE(chosen.has_value());
    } else {
      ASSERT_TRUE(chosen.has_value());
      EXPECT_EQ(*chosen, c.answer);
    }
  }
}

// A name typed without an extension takes the one of the chosen filter, so the kind of a picture
// file follows the filter; a typed extension stays.
TEST(QtDialogs, SaveDialogAddsTheChosenFiltersExtension) {
  TempDir dir;
  qt::MainWindow window;
  qt::QtDialogs dialogs(&window);
  struct Case {
    const char* typed;
    int filter;  // index of the entry chosen
    const char* saved;
  };
  // The first two cases type the same name under different filters, so the ending can come neither
  // from the default name xxx.gpf nor from the first filter. In the third, .gpf stays although the
  // .gpf2 filter is chosen.
  const Case cases[] = {
      {"картинка", 1, "картинка.gpf2"},
      {"картинка", 0, "картинка.gpf"},
      {"картинка.gpf", 1, "картинка.gpf"},
      {"картинка.bmp", 1, "картинка.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      dialog->setDirectory(qt::PathToQString(dir.path()));
      // The entry is picked from the dialog's own list, so the text matches exactly; index 1 is
      // the .gpf2 entry.
      dialog->selectNameFilter(dialog->nameFilters().at(c.filter));
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromUtf8(c.typed));
      static_cast<QDialog*>(dialog)->accept();
    });
    const auto chosen = dialogs.OSdialog(
        DialogType::kSave,
        "Заголовок:", "Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2",
        "xxx.gpf");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, dir / c.saved);
  }
  // A filter of every file adds nothing.
  WhenModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(qt::PathToQString(dir.path()));
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("папка");
    static_cast<QDialog*>(dialog)->accept();
  });
  // The caption mentions *.gpf, but the pattern is *.*, which names no extension, so the typed
  // name comes back unchanged.
  EXPECT_EQ(dialogs.OSdialog(DialogType::kSave,
                             "Заголовок:", "Graphic Patch File (*.gpf or *.gpf2)|*.*", "xxx.gpf"),
            dir / "папка");
}

TEST(QtDialogs, FolderBrowserStartsWhereToldAndGivesTheChosenFolderOrNothing) {
  TempDir dir;
  const auto folder = dir / "Картинки";
  std::filesystem::create_directories(folder);
  qt::MainWindow window;
  qt::QtDialogs dialogs(&window);
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "chosen");
    // The two passes start in different folders: the first has to move from the parent into the
    // chosen folder, the second already stands in that folder, so returning the start folder on
    // cancel would be noticed.
    const std::filesystem::path start = cancel ? folder : dir.path();
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->windowTitle(), "Выберите папку:");
      EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
      // It can make a new folder.
      const auto* newFolder = dialog->findChild<QToolButton*>("newFolderButton");
      ASSERT_NE(newFolder, nullptr);
      EXPECT_TRUE(newFolder->isVisible() && newFolder->isEnabled());
      EXPECT_EQ(qt::ToPath(dialog->directory().absolutePath()), start);
      if (cancel) {
        dialog->reject();
      } else {
        // Inside the folder with no name typed, as a user who opened it and pressed the
        // button; a typed name can be cleared by the folder's listing arriving late.
        dialog->setDirectory(qt::PathToQString(folder));
        dialog->findChild<QLineEdit*>("fileNameEdit")->clear();
        static_cast<QDialog*>(dialog)->accept();  // as the Open or Save button does
      }
    });
    const auto chosen = dialogs.fBrowseForFolder("Выберите папку:", start);
    // Unlike OSdialog, this call reports cancelling with an empty path.
    EXPECT_EQ(chosen, cancel ? std::filesystem::path() : folder);
  }
}

}  // namespace
}  // namespace kestrel::testing

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <optional>

#include "core/codecs.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "front/kept_settings.h"
#include "fullflash_builder.h"
#include "qt/form_widgets.h"
#include "qt/model_dialog.h"
#include "qt/picture_browser_window.h"
#include "qt/qt_settings.h"
#include "qt/qt_text.h"
#include "qt_test_support.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

struct FontCase {
  const char* name;
  std::optional<QFont> font;  // nullopt: the platform default
};

QFont PixelFont(int pixels) {
  QFont font = QApplication::font();
  font.setPixelSize(pixels);
  return font;
}
QFont PointFont(int points) {
  QFont font = QApplication::font();
  font.setPointSize(points);
  return font;
}

class WindowFonts : public ::testing::TestWithParam<FontCase> {
 protected:
  void SetUp() override {
    if (GetParam().font) font_.emplace(*GetParam().font);
  }
  std::optional<AppFont> font_;
};

INSTANTIATE_TEST_SUITE_P(Fonts, WindowFonts,
                         ::testing::Values(FontCase{"small", PixelFont(7)},
                                           FontCase{"platform", std::nullopt},
                                           FontCase{"large", PointFont(20)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ControlRow {
  const char* name;
  const char* kind;  // class name
  const char* caption;
  QRect twips;
};

const ControlRow kControls[] = {
    {"Label1", "QLabel", "Работа с Fullflash:", QRect(0, 120, 1455, 255)},
    {"Label2", "QLabel", "Работа с файлами:", QRect(1680, 120, 1455, 255)},
    {"Line1", "kestrel::qt::InvertedLine", "", QRect(1560, 0, 15, 2880)},
    {"SaveGPFs", "kestrel::qt::CaptionButton", "Сохранить GPFки", QRect(120, 480, 1215, 495)},
    {"PITextact", "kestrel::qt::CaptionButton", "Сохранить  PIT и PB", QRect(120, 1080, 1215, 495)},
    {"Make", "kestrel::qt::CaptionButton", "Слепить GPFки", QRect(1920, 480, 1335, 495)},
    {"Status", "QLabel", "", QRect(0, 3000, 1215, 255)},
    {"Mobile", "QLabel", "", QRect(3000, 3000, 405, 255)},
    {"Status2", "kestrel::qt::ClickableLabel", "", QRect(0, 3360, 3495, 255)},
};

// The caption as shown: a button's access key is underlined, its "&" not drawn.
QString CaptionOf(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return QString(button->text()).remove('&');
  }
  return QString();
}

TEST_P(WindowFonts, ControlsStandAtTheirPlacesWithTheirCaptions) {
  ScriptedWindow w;
  const double scale = w.window.layoutScale();
  if (std::string(GetParam().name) == "small") {
    EXPECT_EQ(scale, 1.0);
  }
  if (std::string(GetParam().name) == "large") {
    EXPECT_GT(scale, 1.5);
  }

  const QWidget* client = w.window.centralWidget();
  // The form's client area and a row for the progress bar under the status lines.
  EXPECT_EQ(client->size(), PixelsOf(QRect(0, 0, 3465, 3570 + 345), scale).size());
  EXPECT_TRUE(TitleShownWhole(w.window));
  EXPECT_EQ(w.window.minimumSize(), w.window.maximumSize());
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    const auto* widget = client->findChild<QWidget*>(row.name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), client);
    EXPECT_STREQ(widget->metaObject()->className(), row.kind);
    EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(row.caption));
    EXPECT_EQ(widget->geometry(), PixelsOf(row.twips, scale));
  }
}

TEST_P(WindowFonts, EveryTextIsShownWhole) {
  ScriptedWindow w;
  w.window.show();
  const QWidget* client = w.window.centralWidget();

  QStringList models;
  for (const auto& model : ModelTable()) models << QString::fromUtf8(model.name.data());
  const std::pair<const char*, QStringList> texts[] = {
      {"Label1", {"Работа с Fullflash:"}},
      {"Label2", {"Работа с файлами:"}},
      {"SaveGPFs", {"Сохранить GPFки"}},
      {"PITextact", {"Сохранить  PIT и PB"}},
      {"Make", {"Слепить GPFки"}},
      {"Status", {" 0% completed", " 100% completed"}},
      {"Mobile", models},
      {"Status2", {"Picture:  1364  File: 554.gpf", "Picture:  1700  File: 6A4.gpf2"}},
  };
  for (const auto& [name, samples] : texts) {
    const auto* control = client->findChild<QWidget*>(name);
    ASSERT_NE(control, nullptr) << name;
    for (const QString& text : samples) {
      EXPECT_TRUE(TextShownWhole(*control, text)) << name << ": " << text.toStdString();
    }
  }

  // The menu bar holds all its items in one row, none pushed into an overflow.
  QMenuBar* bar = w.window.menuBar();
  for (QAction* action : bar->actions()) {
    const QRect place = bar->actionGeometry(action);
    EXPECT_FALSE(place.isEmpty()) << action->text().toStdString();
    EXPECT_LE(place.right(), bar->width()) << action->text().toStdString();
    EXPECT_LE(place.bottom(), bar->height()) << action->text().toStdString();
  }

  // The title beside the title bar's icon and buttons.
  EXPECT_TRUE(TitleShownWhole(w.window));

  // The model dialog shares the layout factor, and its title is shown whole too.
  w.window.context().selection.Load(w.window.context().settings, w.window.seam());
  const qt::ModelDialog* dialog = w.window.modelDialogs().dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(TitleShownWhole(*dialog)) << dialog->width();
  for (const auto& model : ModelTable()) {
    const auto* ok = dialog->findChild<QWidget*>("Ok");
    EXPECT_TRUE(TextShownWhole(*ok, "OK"));
    const std::size_t row = *FindModelRow(model.name);
    EXPECT_TRUE(TextShownWhole(*dialog->option(row), QString::fromUtf8(model.name.data())))
        << model.name;
  }
}

// Alt with a menu's access key, then an item's letter in the open menu, as a user who keeps the
// hands on the keyboard, does what choosing the item does. (The buttons' access keys and the
// shortcuts are scenarios of every window.)
TEST(MainWindow, MenuAccessKeysReachTheirItems) {
  struct Case {
    const char* name;  // of the menu item the keys reach
    char32_t menu;     // the menu's access key with Alt
    char32_t item;     // the item's letter in the open menu
  };
  const Case cases[] = {{"mnuFileOpen", U'ф', U'о'}, {"mnuConvertBMP", U'к', U'b'}};
  const auto events = [](ScriptedWindow& w) {
    std::vector<std::pair<Kind, std::string>> seen;
    for (const auto& event : w.script.events()) seen.emplace_back(event.kind, event.text);
    return seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow clicked;
    clicked.script.AnswerOpen(std::nullopt);
    clicked.window.findChild<QAction*>(c.name)->trigger();
    ASSERT_FALSE(clicked.script.events().empty());

    ScriptedWindow w;
    w.script.AnswerOpen(std::nullopt);
    w.window.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    for (const auto& [letter, modifiers] :
         {std::pair{c.menu, Qt::KeyboardModifiers(Qt::AltModifier)},
          std::pair{c.item, Qt::KeyboardModifiers()}}) {
      const QString text = QString::fromUcs4(&letter, 1);
      QWidget* target = QApplication::activePopupWidget();
      if (!target) target = &w.window;
      QTest::sendKeyEvent(QTest::Click, target,
                          static_cast<Qt::Key>(text.toUpper().front().unicode()), text, modifiers);
      QApplication::processEvents();
    }
    EXPECT_EQ(events(w), events(clicked));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

// F10 takes the keyboard to the menu bar.
TEST(MainWindow, F10ReachesTheMenuBar) {
  ScriptedWindow w;
  w.window.show();
  w.window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  QTest::keyClick(&w.window, Qt::Key_F10);
  QAction* active = w.window.menuBar()->activeAction();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->objectName(), "mnuFile");
}

// What is dropped on the window is taken only as one local file: a web address is not.
TEST(MainWindow, ADroppedAddressThatIsNoLocalFileIsNotTaken) {
  ScriptedWindow w;
  EXPECT_FALSE(DropUrls(w.window, {QUrl(QStringLiteral("https://example.invalid/C75.bin"))}));
  EXPECT_TRUE(w.script.events().empty());
  EXPECT_TRUE(w.window.context().settings.ffName.empty());
}

// A Status2 text shown whole has no tooltip.
TEST(MainWindow, AShortStatus2HasNoTooltip) {
  ScriptedWindow w;
  auto* status2 = w.window.findChild<QLabel*>("Status2");
  w.window.seam().SetStatus2("C75.bin");
  EXPECT_EQ(status2->text(), "C75.bin");
  EXPECT_TRUE(status2->toolTip().isEmpty());
}

// Opened for the first time, the browser stands beside the main window and in front of it.
TEST(MainWindow, TheBrowserOpensBesideTheMainWindowInFrontOfIt) {
  ScriptedWindow w;
  w.window.show();
  w.window.findChild<QAction*>("mnuFilePictures")->trigger();
  qt::PictureBrowserWindow* browser = w.window.pictureBrowser();
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(browser->parentWidget(), &w.window);  // a window of its own, kept above its owner
  EXPECT_TRUE(browser->isWindow());
  const QRect main = w.window.frameGeometry();
  const QRect area = w.window.screen()->availableGeometry();
  const QRect frame(browser->pos(), browser->size());
  EXPECT_FALSE(frame.intersects(main) && area.width() >= main.width() + frame.width())
      << "the browser covers the main window";
  // Its size grows with the layout's scale, within the screen.
  EXPECT_EQ(browser->width(),
            std::min(static_cast<int>(820 * w.window.layoutScale()), area.width()));
}

// The title, the start state and the rest of what every window shows are scenarios of every
// window; the title bar's buttons and the icon are the toolkit's.
TEST(MainWindow, BorderAndIcon) {
  ScriptedWindow w;
  EXPECT_EQ(w.window.objectName(), "Kestrel");
  const Qt::WindowFlags flags = w.window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(w.window.windowIcon().isNull());
}

}  // namespace
}  // namespace kestrel::testing

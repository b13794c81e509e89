#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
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
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "core/codecs.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "front/kept_settings.h"
#include "fullflash_builder.h"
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

struct MenuRow {
  const char* menu;  // "" for an item of the menu bar itself
  const char* name;
  const char* caption;  // with "&" before its access key
};

const MenuRow kMenu[] = {
    {"", "mnuFile", "&Файл"},
    {"mnuFile", "mnuFileOpen", "&Открыть Fullflash"},
    {"mnuFile", "mnuFileRecent", "Пос&ледние файлы"},
    {"mnuFile", "mnuFilePictures", "&Просмотр картинок..."},
    {"mnuFile", "mnuFileWritePictures", "&Записать картинки в Fullflash..."},
    {"mnuFile", "mnuFileExit", "&Выход"},
    {"", "mnuConvert", "&Конвертер"},
    {"mnuConvert", "mnuConvertSPC3patch", "&SPC3патч в GPFки"},
    {"mnuConvert", "mnuConvertGPF2", "&GPF<->GPF2"},
    {"mnuConvert", "mnuConvertBMP", "GPF-->&BMP"},
    {"mnuConvert", "mnuConvertPNG", "GPF-->P&NG"},
    {"mnuConvert", "mnuConvertImage", "&PNG/BMP-->GPF"},
    {"", "mnuAbout", "&О проге.."},
};

TEST(MainWindow, MenuBarHoldsItsItemsInOrderCtrlOTheOnlyShortcut) {
  ScriptedWindow w;
  // The bar and its submenus, walked in order.
  std::vector<std::tuple<std::string, std::string, QString>> actual;
  for (QAction* top : w.window.menuBar()->actions()) {
    EXPECT_TRUE(top->shortcut().isEmpty()) << top->text().toStdString();
    actual.emplace_back("", top->objectName().toStdString(), top->text());
    if (QMenu* menu = top->menu()) {
      EXPECT_EQ(menu->objectName(), top->objectName());
      for (QAction* item : menu->actions()) {
        EXPECT_EQ(item->shortcut(), item->objectName() == "mnuFileOpen"
                                        ? QKeySequence(Qt::CTRL | Qt::Key_O)
                                        : QKeySequence())
            << item->text().toStdString();
        actual.emplace_back(top->objectName().toStdString(), item->objectName().toStdString(),
                            item->text());
      }
    }
  }
  ASSERT_EQ(actual.size(), std::size(kMenu));
  for (std::size_t i = 0; i < actual.size(); ++i) {
    SCOPED_TRACE(kMenu[i].name);
    EXPECT_EQ(std::get<0>(actual[i]), kMenu[i].menu);
    EXPECT_EQ(std::get<1>(actual[i]), kMenu[i].name);
    EXPECT_EQ(std::get<2>(actual[i]), QString::fromUtf8(kMenu[i].caption));
  }
  EXPECT_EQ(w.window.findChild<QAction*>("mnuAbout")->menu(), nullptr);
}

// Alt with a button's or a menu's access key, then an item's letter in the open menu, as a user
// who keeps the hands on the keyboard; Ctrl+O as the open item shows it. Each does what a click
// on its control does.
TEST(MainWindow, AccessKeysAndCtrlOReachTheirCommands) {
  struct Key {
    char32_t letter;  // a letter key (its upper case is the key's code)
    Qt::KeyboardModifiers modifiers;
  };
  struct Case {
    const char* name;  // of the button or menu item the keys reach
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"SaveGPFs", {{U'g', Qt::AltModifier}}},
      {"PITextact", {{U'p', Qt::AltModifier}}},
      {"mnuFileOpen", {{U'ф', Qt::AltModifier}, {U'о', {}}}},
      {"mnuFileOpen", {{U'o', Qt::ControlModifier}}},
      {"mnuConvertBMP", {{U'к', Qt::AltModifier}, {U'b', {}}}},
  };
  const auto events = [](ScriptedWindow& w) {
    std::vector<std::pair<Kind, std::string>> seen;
    for (const auto& event : w.script.events()) seen.emplace_back(event.kind, event.text);
    return seen;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow clicked;
    clicked.script.AnswerOpen(std::nullopt);
    clicked.script.AnswerSave(std::nullopt);
    if (auto* button = clicked.window.findChild<QPushButton*>(c.name)) {
      button->click();
    } else {
      clicked.window.findChild<QAction*>(c.name)->trigger();
    }
    ASSERT_FALSE(clicked.script.events().empty());

    ScriptedWindow w;
    w.script.AnswerOpen(std::nullopt);
    w.script.AnswerSave(std::nullopt);
    w.window.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    for (const Key& key : c.keys) {
      const QString text = QString::fromUcs4(&key.letter, 1);
      QWidget* target = QApplication::activePopupWidget();
      if (!target) target = &w.window;
      QTest::sendKeyEvent(QTest::Click, target,
                          static_cast<Qt::Key>(text.toUpper().front().unicode()), text,
                          key.modifiers);
      QApplication::processEvents();
    }
    // A button pressed by its key is drawn pressed for a moment first.
    for (int waited = 0; w.script.events().empty() && waited < 2000; waited += 20) QTest::qWait(20);
    EXPECT_EQ(events(w), events(clicked));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
}

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Runs `seen` each time a label is painted.
class StatusWatch : public QObject {
 public:
  StatusWatch(QLabel& label, std::function<void()> seen) : seen_(std::move(seen)) {
    label.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) seen_();
    return false;
  }

 private:
  std::function<void()> seen_;
};

// While a command runs the whole window keeps painting (not only the status labels), and a long
// one shows the bar under the status lines following its percentages; input still waits.
TEST(MainWindow, ALongCommandKeepsPaintingAndShowsItsProgressBar) {
  TempDir dir;
  FullflashBuilder("C75").Write(dir / "фулл.bin");
  std::filesystem::create_directories(dir / "Картинки");
  ScriptedWindow w;
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.script.AnswerOpen(dir / "фулл.bin");
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  auto* bar = w.window.findChild<QProgressBar*>("Progress");
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  // Under the status lines, within the client area.
  const QWidget* status2 = w.window.findChild<QLabel*>("Status2");
  EXPECT_GE(bar->y(), status2->geometry().bottom());
  EXPECT_LE(bar->geometry().bottom(), bar->parentWidget()->height());

  // Every command counts as long here, so that the bar shows at once.
  w.window.progress().SetBarAfter(std::chrono::milliseconds(0));
  PaintCounter heading;
  w.window.findChild<QLabel*>("Label1")->installEventFilter(&heading);
  std::vector<int> shown;  // the bar's value at each percentage the status showed
  int headingPaints = 0;
  auto* status = w.window.findChild<QLabel*>("Status");
  // Each status text is painted before the command goes on.
  StatusWatch watch(*status, [&] {
    if (!status->text().endsWith("% completed")) return;
    EXPECT_TRUE(bar->isVisible()) << status->text().toStdString();
    shown.push_back(bar->value());
    // Time passes after the first picture: the window is painted whole at the next.
    if (shown.size() == 1) QTest::qSleep(60);
    headingPaints = heading.paints;
  });
  w.script.AnswerSave(dir / "Картинки" / "xxx.gpf");
  w.window.findChild<QPushButton*>("SaveGPFs")->click();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 100);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_GT(headingPaints, 0) << "only the status labels were painted";
  EXPECT_FALSE(bar->isVisible());
}

// What one run keeps, the next reads back from QSettings: the recent fullflashes in the File
// menu (the open dialog proposes the last), the dialogs' folders, the browser's zoom and place.
TEST(MainWindow, SettingsAreReadBackAfterARestart) {
  TempDir dir;
  const auto flash = dir / "Прошивки" / "C75.bin";
  std::filesystem::create_directories(flash.parent_path());
  FullflashBuilder("C75").Write(flash);
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pictures);
  const QString ini = qt::PathToQString(dir / "kestrel.ini");
  const auto store = [&ini] {
    return std::make_unique<qt::QtSettingsStore>(
        std::make_unique<QSettings>(ini, QSettings::IniFormat));
  };
  {
    ScriptedWindow w(store());
    w.window.show();
    EXPECT_FALSE(w.window.recentMenu()->isEnabled());
    w.script.AnswerOpen(flash);
    w.window.findChild<QAction*>("mnuFileOpen")->trigger();
    w.script.AnswerSave(pictures / "xxx.gpf");
    w.window.findChild<QPushButton*>("SaveGPFs")->click();
    w.window.findChild<QAction*>("mnuFilePictures")->trigger();
    qt::PictureBrowserWindow* browser = w.window.pictureBrowser();
    ASSERT_NE(browser, nullptr);
    browser->findChild<QComboBox*>("Zoom")->setCurrentIndex(3);
    browser->move(40, 50);
    browser->resize(700, 520);
    w.window.close();
  }
  ScriptedWindow w(store());
  w.window.show();
  // Nothing is opened at start; the list offers the fullflash.
  EXPECT_TRUE(w.window.context().settings.ffName.empty());
  QMenu* recent = w.window.recentMenu();
  ASSERT_TRUE(recent->isEnabled());
  ASSERT_EQ(recent->actions().size(), 1);
  EXPECT_EQ(recent->actions().front()->text(), qt::ToQString(front::RecentCaption(0, flash)));
  recent->actions().front()->trigger();
  EXPECT_EQ(w.window.context().settings.ffName, flash);
  EXPECT_EQ(w.window.findChild<QLabel*>("Mobile")->text(), "C75");
  // The dialogs start where they were left.
  w.script.AnswerOpen(std::nullopt);
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  w.script.AnswerSave(std::nullopt);
  w.window.findChild<QPushButton*>("SaveGPFs")->click();
  const auto opens = w.script.EventsOf(Kind::kOpenDialog);
  const auto saves = w.script.EventsOf(Kind::kSaveDialog);
  ASSERT_EQ(opens.size(), 1u);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(opens[0].fileName, PathText(flash));
  EXPECT_EQ(saves[0].fileName, PathText(FolderOf(pictures / "xxx.gpf") / "xxx.gpf"));
  w.window.findChild<QAction*>("mnuFilePictures")->trigger();
  qt::PictureBrowserWindow* browser = w.window.pictureBrowser();
  EXPECT_EQ(browser->grid().zoom(), 4);
  EXPECT_EQ(browser->findChild<QComboBox*>("Zoom")->currentIndex(), 3);
  EXPECT_EQ(browser->pos(), QPoint(40, 50));
  EXPECT_EQ(browser->size(), QSize(700, 520));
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

TEST(MainWindow, CaptionBorderIconAndStartState) {
  ScriptedWindow w;
  EXPECT_EQ(w.window.objectName(), "Kestrel");
  EXPECT_EQ(w.window.windowTitle(), "Kestrel 2.4 alpha");
  const Qt::WindowFlags flags = w.window.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(w.window.windowIcon().isNull());

  // Nothing happens at start: empty status labels, no model, no selection, no dialog.
  for (const char* name : {"Status", "Status2", "Mobile"}) {
    EXPECT_EQ(w.window.findChild<QLabel*>(name)->text(), "") << name;
  }
  EXPECT_FALSE(w.window.context().selection.loaded());
  EXPECT_EQ(w.window.modelDialogs().dialog(), nullptr);
  EXPECT_EQ(w.window.context().settings.mn, "");
  EXPECT_TRUE(w.script.events().empty());
}

TEST(MainWindow, MakeHasTheFocusAndTabGoesOnToSaveGPFsAndPITextact) {
  ScriptedWindow w;
  w.window.show();
  QApplication::setActiveWindow(&w.window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
  const char* order[] = {"Make", "SaveGPFs", "PITextact", "Make"};
  for (const char* name : order) {
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
}

TEST(MainWindow, AboutShowsTheCreditsUnderItsOwnTitle) {
  ScriptedWindow w;
  w.window.findChild<QAction*>("mnuAbout")->trigger();
  const auto messages = w.script.EventsOf(Kind::kMessage);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, "about Kestrel 2.4 alpha");
  const std::string& text = messages[0].text;
  const auto gap = text.find("\r\r");
  ASSERT_NE(gap, std::string::npos);
  EXPECT_GT(gap, 0u);
  EXPECT_LT(gap + 2, text.size());
  EXPECT_EQ(text.find('\r', gap + 2), std::string::npos) << "two credit lines";
}

TEST(MainWindow, ClickOnStatus2ShowsItsWholeText) {
  ScriptedWindow w;
  w.window.show();
  auto* status2 = w.window.findChild<QLabel*>("Status2");
  QTest::mouseClick(status2, Qt::LeftButton);
  const std::string path = "/a/very/long/path/Картинки/fullflash of my phone.bin";
  w.window.seam().SetStatus2(path);
  QTest::mouseClick(status2, Qt::LeftButton);

  const auto messages = w.script.EventsOf(Kind::kMessage);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "");
  EXPECT_EQ(messages[0].title, "Kestrel");
  EXPECT_EQ(messages[1].text, path);
  EXPECT_EQ(messages[1].title, "Kestrel");
}

// Counts the paint events a widget receives.

TEST(MainWindow, StatusOutputsAreOnTheScreenBeforeTheCallerGoesOn) {
  ScriptedWindow w;
  w.window.show();
  QApplication::processEvents();
  using Setter = void (UserSeam::*)(std::string_view);
  const std::pair<const char*, Setter> outputs[] = {
      {"Status", &UserSeam::SetStatus},
      {"Status2", &UserSeam::SetStatus2},
      {"Mobile", &UserSeam::SetMobile},
  };
  for (const auto& [name, set] : outputs) {
    SCOPED_TRACE(name);
    auto* label = w.window.findChild<QLabel*>(name);
    PaintCounter counter;
    label->installEventFilter(&counter);
    // No event is processed in between: each text is painted as it is set.
    (w.window.seam().*set)(" 1% completed");
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(label->text(), " 1% completed");
    (w.window.seam().*set)("Картинка");
    EXPECT_EQ(counter.paints, 2);
    EXPECT_EQ(label->text(), "Картинка");
    label->removeEventFilter(&counter);
  }
}

TEST(MainWindow, EachButtonAndMenuItemRunsItsCommand) {
  struct Case {
    const char* control;
    std::vector<std::pair<Kind, std::string>> start;  // the command's first events
  };
  const Case cases[] = {
      {"mnuFileOpen", {{Kind::kOpenDialog, "Выбирете файл fullflash:"}}},
      {"SaveGPFs", {{Kind::kMessage, "Выберите файл fullflash!"}}},
      {"PITextact", {{Kind::kMessage, "Выберите файл fullflash!"}}},
      {"Make", {{Kind::kFolder, "Выбирете папку слдержащую GPFки"}}},
      {"mnuConvertSPC3patch", {{Kind::kOpenDialog, "Выбирете патч для конвертирования:"}}},
      {"mnuConvertGPF2", {{Kind::kOpenDialog, "Выбирете файл GPF для конвертирования:"}}},
      {"mnuConvertBMP",
       {{Kind::kMessage,
         "Умеет конвертировать только 8bit, 16bit GPFки\r24bit - косяк с полупрозрачностью"},
        {Kind::kOpenDialog, "Выбирете файл GPF для конвертирования:"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    ScriptedWindow w;
    // Every dialog is cancelled.
    for (const auto& [kind, text] : c.start) {
      if (kind == Kind::kOpenDialog) w.script.AnswerOpen(std::nullopt);
      if (kind == Kind::kFolder) w.script.AnswerFolder({});
    }
    if (auto* button = w.window.findChild<QPushButton*>(c.control)) {
      button->click();
    } else {
      QAction* action = w.window.findChild<QAction*>(c.control);
      ASSERT_NE(action, nullptr);
      action->trigger();
    }
    std::vector<std::pair<Kind, std::string>> seen;
    for (const auto& event : w.script.events()) seen.emplace_back(event.kind, event.text);
    EXPECT_EQ(seen, c.start);
    EXPECT_TRUE(w.script.AllAnswered());
  }
}

// After a fullflash is opened from the menu, each button runs its command to the end: the
// dialogs answered by the script, the model dialog the real one, the labels the real ones.
TEST(MainWindow, ButtonsRunTheirCommandsToTheEndOnAnOpenedFullflash) {
  TempDir dir;
  const FullflashBuilder ff("C75");
  const auto flash = dir / "фулл флеш.bin";
  ff.Write(flash);
  const auto pictures = dir / "Картинки";
  const auto blocks = dir / "Блоки";
  std::filesystem::create_directories(pictures);
  std::filesystem::create_directories(blocks);
  ScriptedWindow w;
  w.window.show();
  auto label = [&](const char* name) {
    return w.window.findChild<QLabel*>(name)->text().toStdString();
  };

  w.script.AnswerOpen(flash);
  w.window.findChild<QAction*>("mnuFileOpen")->trigger();
  EXPECT_EQ(label("Mobile"), "C75");
  w.script.AnswerSave(pictures / "xxx.gpf");
  w.window.findChild<QPushButton*>("SaveGPFs")->click();
  // Status2 names the fullflash again once the command has ended.
  EXPECT_EQ(w.window.status2Text(), PathText(flash));
  w.script.AnswerSave(blocks / "xxx.bin");
  w.window.findChild<QPushButton*>("PITextact")->click();

  // The hidden dialog of the opened fullflash is shown with C75 selected; Ok keeps it.
  w.script.AnswerFolder(pictures);
  w.script.AnswerSave(blocks / "xxx.bin");
  bool shown = false;
  WhenModal([&](QWidget* modal) {
    shown = true;
    EXPECT_EQ(modal->objectName(), "frmSelModel");
    EXPECT_TRUE(modal->findChild<QRadioButton*>("Option1")->isChecked());
    QTest::mouseClick(modal->findChild<QPushButton*>("Ok"), Qt::LeftButton);
  });
  w.window.findChild<QPushButton*>("Make")->click();
  EXPECT_TRUE(shown);
  // The picture folder is asked for where the pictures were extracted, not where PIT and PB
  // went last.
  EXPECT_EQ(w.dialogs.browserStarts, std::vector{FolderOf(pictures / "xxx.gpf")});

  EXPECT_TRUE(w.script.AllAnswered());
  EXPECT_EQ(
      w.script.Messages(),
      (std::vector<std::string>{"Типа всё гуд;)", "Видимо вы работали с чистым фулом..Всё гуд;)",
                                "Типа всё гуд;)"}));
  EXPECT_EQ(RegularFileSize(pictures / "555.gpf"), 2448u);
  EXPECT_EQ(RegularFileSize(blocks / "PB_C75.bin"), 928576u);
  EXPECT_EQ(ReadWholeFile(blocks / "00F80024.bin"), ff.PitBytes());
  EXPECT_EQ(ReadWholeFile(blocks / "00F82B6C.bin"), ff.PbBytes());
  EXPECT_EQ(label("Status"), " 100% completed");
  EXPECT_EQ(w.window.status2Text(), PathText(flash));
  EXPECT_EQ(label("Mobile"), "C75");
  EXPECT_FALSE(w.window.context().selection.loaded());
}

// Exit and the close box both end the program, also with the model dialog loaded but hidden.
// After each command the status lines and the title say what is true: this command's progress,
// "Отменено" or "Не выполнено", never an earlier command's; Status2 the open fullflash's path and
// Mobile its model, also after a file that is not opened.
TEST(MainWindow, StatusLinesAndTitleSayWhatIsTrueAfterEachCommand) {
  TempDir dir;
  const auto flash = dir / "Прошивка C75.bin";
  FullflashBuilder("C75").Write(flash);
  const auto shortFile = dir / "короткий.bin";
  FullflashBuilder("C75").FileSize(0x8FC72).Write(shortFile);
  const auto unknown = dir / "без метки.bin";
  FullflashBuilder("S65").Tag("ABCD").Write(unknown);
  const auto pictures = dir / "Картинки";
  std::filesystem::create_directories(pictures);
  ScriptedWindow w;
  w.window.show();
  const auto trigger = [&](const char* name) { w.window.findChild<QAction*>(name)->trigger(); };
  const auto click = [&](const char* name) { w.window.findChild<QPushButton*>(name)->click(); };

  struct Step {
    const char* what;
    std::function<void()> run;
    const char* status;
    std::filesystem::path open;  // the fullflash Status2 and the title name
    const char* mobile;
    const char* message;  // the end of the step's last message ("" for none)
  };
  const std::string kept = "Открытым остаётся fullflash " + PathText(flash) + ".";
  const Step steps[] = {
      {"opened", [&] { w.script.AnswerOpen(flash), trigger("mnuFileOpen"); }, "", flash, "C75", ""},
      {"extracted", [&] { w.script.AnswerSave(pictures / "xxx.gpf"), click("SaveGPFs"); },
       " 100% completed", flash, "C75", "Типа всё гуд;)"},
      {"a dialog cancelled", [&] { w.script.AnswerOpen(std::nullopt), trigger("mnuConvertGPF2"); },
       "Отменено", flash, "C75", ""},
      {"the overwrite warning answered Отмена",
       [&] {
         w.script.AnswerSave(pictures / "xxx.gpf");
         w.script.AnswerQuestion(false);
         click("SaveGPFs");
       },
       "Отменено", flash, "C75", ""},
      {"a file too short", [&] { w.script.AnswerOpen(shortFile), trigger("mnuFileOpen"); },
       "Не выполнено", flash, "C75", kept.c_str()},
      {"an unknown tag, the offer answered Отмена",
       [&] {
         w.script.AnswerOpen(unknown);
         w.script.AnswerQuestion(false);
         trigger("mnuFileOpen");
       },
       "Отменено", flash, "C75", ""},
      {"an unknown tag, the offer taken",
       [&] {
         w.script.AnswerOpen(unknown);
         w.script.AnswerQuestion(true);
         WhenModal([&](QWidget* modal) {
           // The model whose table the file holds is checked.
           EXPECT_TRUE(modal->findChild<QRadioButton*>("Option6")->isChecked());
           QTest::mouseClick(modal->findChild<QPushButton*>("Ok"), Qt::LeftButton);
         });
         trigger("mnuFileOpen");
       },
       "", unknown, "S65", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const std::size_t before = w.script.Messages().size();
    step.run();
    EXPECT_TRUE(w.script.AllAnswered());
    EXPECT_EQ(w.window.findChild<QLabel*>("Status")->text().toStdString(), step.status);
    EXPECT_EQ(w.window.status2Text(), PathText(step.open));
    EXPECT_EQ(w.window.findChild<QLabel*>("Mobile")->text().toStdString(), step.mobile);
    EXPECT_EQ(w.window.windowTitle().toStdString(),
              PathText(step.open.filename()) + " - Kestrel 2.4 alpha");
    const auto messages = w.script.Messages();
    const std::string last = messages.size() > before ? messages.back() : "";
    EXPECT_TRUE(last.ends_with(step.message)) << last;
  }
}

TEST(MainWindow, ExitAndTheCloseBoxEndTheProgramAndTheHiddenModelDialog) {
  for (const bool byMenu : {true, false}) {
    SCOPED_TRACE(byMenu ? "Выход" : "close box");
    ScriptedWindow w;
    AppContext& ctx = w.window.context();
    ctx.selection.Select(*FindModelRow("C75"), ctx.settings, ctx.seam);
    ASSERT_NE(w.window.modelDialogs().dialog(), nullptr);
    EXPECT_FALSE(w.window.modelDialogs().dialog()->isVisible());
    w.window.show();

    bool ended = false;
    QTimer::singleShot(0, [&] {
      if (byMenu) {
        w.window.findChild<QAction*>("mnuFileExit")->trigger();
      } else {
        w.window.close();
      }
    });
    QTimer::singleShot(5000, [] { QApplication::exit(1); });
    ended = QApplication::exec() == 0;

    EXPECT_TRUE(ended) << "the event loop did not end";
    EXPECT_FALSE(w.window.isVisible());
    EXPECT_EQ(w.window.modelDialogs().dialog(), nullptr);
    EXPECT_FALSE(ctx.selection.loaded());
    EXPECT_EQ(ctx.settings.mn, "C75");
    EXPECT_TRUE(w.script.Messages().empty());
  }
}

}  // namespace
}  // namespace kestrel::testing

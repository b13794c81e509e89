// The Qt main window and picture browser as the shared window scenarios drive them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include "core/model_profile.h"
#include "front/forms.h"
#include "qt/model_dialog.h"
#include "qt/picture_browser_window.h"
#include "qt/qt_seam.h"
#include "qt/qt_settings.h"
#include "qt/qt_text.h"
#include "qt_test_support.h"
#include "window_under_test.h"

namespace kestrel::testing {
namespace {

// Answers the shared scenarios from the modal model dialog that is open now. It holds a plain
// reference, so it is made inside the steps of WhileModelDialogShown and goes when they end.
class QtModelDialogUnderTest : public ModelDialogUnderTest {
 public:
  explicit QtModelDialogUnderTest(QWidget& modal) : modal_(modal) {}

  std::optional<std::size_t> Checked() override {
    // The bound is inclusive, so kModelCount + 1 rows are tried; a row without a button is
    // skipped.
    for (std::size_t row = 0; row <= kModelCount; ++row) {
      if (const QRadioButton* option = Option(row); option && option->isChecked()) return row;
    }
    return std::nullopt;
  }
  std::string Caption(std::size_t option) override {
    const QRadioButton* button = Option(option);
    return button ? button->text().toStdString() : std::string();
  }
  std::string Focused() override {
    const QWidget* focus = modal_.focusWidget();
    return focus ? focus->objectName().toStdString() : std::string();
  }
  void PressKey(Key key) override {
    // Indexed by the value of Key, so the order here must follow the order of that enum.
    const Qt::Key keys[] = {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return};
    QWidget* focus = modal_.focusWidget();
    // With no focus widget the key goes to the dialog itself.
    QTest::keyClick(focus ? focus : &modal_, keys[static_cast<int>(key)]);
  }
  void Pick(std::size_t option) override {
    // Leaves the method before a null button could be clicked.
    ASSERT_NE(Option(option), nullptr) << option;
    QTest::mouseClick(Option(option), Qt::LeftButton);
  }
  void PressOk() override {
    QTest::mouseClick(modal_.findChild<QPushButton*>(qt::ToQString(front::kModelOkName)),
                      Qt::LeftButton);
  }
  void CloseBox() override { modal_.close(); }
  bool HiddenButtonsTakeFocus() override {
    for (const char* hidden : {"OKButton", "CancelButton"}) {
      // One button that can take the focus, by Tab or by mouse, is enough for true.
      if (modal_.findChild<QWidget*>(hidden)->focusPolicy() != Qt::NoFocus) return true;
    }
    return false;
  }

 private:
  // Looks the button up by its object name at each call; null when the dialog has none for the
  // row.
  QRadioButton* Option(std::size_t row) {
    return modal_.findChild<QRadioButton*>(qt::ToQString(front::OptionName(row)));
  }
  QWidget& modal_;
};

front::PixelRect ToPixelRect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// Drives the picture browser through its real widgets: clicks, keys, wheel and drops go in as Qt
// events, and the answers are read back from labels, grid and scroll bar. Controls are found by
// object name. It owns nothing and must not outlive the browser window.
class QtBrowserUnderTest : public BrowserUnderTest {
 public:
  explicit QtBrowserUnderTest(qt::PictureBrowserWindow& browser, QWidget& owner)
      : browser_(browser), owner_(owner), grid_(browser.grid()) {}

  bool Shown() override { return browser_.isVisible(); }
  std::string Title() override { return browser_.windowTitle().toStdString(); }
  const PictureBrowser& browser() override { return browser_.browser(); }
  const std::vector<GridItem>& Items() override { return grid_.layout().items(); }
  GridSelection& selection() override { return grid_.selection(); }
  std::string Status() override { return StatusLabel()->text().toStdString(); }
  std::string StatusWhole() override {
    const QLabel* status = StatusLabel();
    // A tooltip, when there is one, is taken as the whole text; without one the label's own text
    // is whole.
    return (status->toolTip().isEmpty() ? status->text() : status->toolTip()).toStdString();
  }
  std::optional<std::string> Caption(std::string_view name) override {
    const auto* control = browser_.findChild<QWidget*>(qt::ToQString(name));
    // No value means there is no such control, while an empty string can also mean a control that
    // is neither button nor label, such as the zoom list.
    if (!control) return std::nullopt;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
      return button->text().toStdString();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      return label->text().toStdString();
    }
    return std::string();
  }
  void Click(std::size_t i, Modifier modifier) override {
    const GridRect& cell = Items()[i].cell;
    grid_.verticalScrollBar()->setValue(cell.y);  // into view first
    // The scroll bar limits the value it is given, so the real position is read back. For a cell
    // at 500 with height 100 and a scroll range ending at 420, the click goes to 500 + 50 - 420 =
    // 130 in the viewport.
    const int top = grid_.verticalScrollBar()->value();
    QTest::mouseClick(grid_.viewport(), Qt::LeftButton, Modifiers(modifier),
                      QPoint(cell.x + cell.width / 2, cell.y + cell.height / 2 - top));
  }
  void Press(std::string_view name) override {
    auto* button = browser_.findChild<QPushButton*>(qt::ToQString(name));
    ASSERT_NE(button, nullptr) << name;
    // click() does nothing on a disabled button, just as a user's click would.
    button->click();
  }
  void TypeGoTo(std::string_view text) override { GoTo()->setText(qt::ToQString(text)); }
  void EnterInGoTo() override { QTest::keyClick(GoTo(), Qt::Key_Return); }
  int ZoomChoice() override { return ZoomList()->currentIndex(); }
  void ChooseZoom(int index) override { ZoomList()->setCurrentIndex(index); }
  int Zoom() override { return grid_.zoom(); }
  void CtrlWheelUp() override {
    // An angle delta of 120 is one notch of a usual wheel, and a positive value turns it away from
    // the user. The event goes to the viewport, where a scroll area receives its wheel events.
    QWheelEvent wheel(QPointF(5, 5), grid_.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid_.viewport(), &wheel);
  }
  void PressKey(Key key) override {
    // The order must follow the enum Key, whose value is the index.
    const Qt::Key keys[] = {Qt::Key_Minus, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp,
                            Qt::Key_PageDown};
    QTest::keyClick(&grid_, keys[static_cast<int>(key)]);
  }
  int ScrollTop() override { return grid_.verticalScrollBar()->value(); }
  // Walks Qt's focus chain from the named control without sending Tab keys. The start is not part
  // of the result, and since the chain is a ring, a large count comes round to it again.
  std::vector<std::string> TabOrderFrom(std::string_view from, std::size_t count) override {
    browser_.activateWindow();
    QWidget* focus = browser_.findChild<QWidget*>(qt::ToQString(from));
    // ASSERT cannot be used in a method that returns a value, so the failure is recorded here and
    // the empty list returned below.
    EXPECT_NE(focus, nullptr) << from;
    if (!focus) return {};
    focus->setFocus();
    std::vector<std::string> order;
    for (std::size_t i = 0; i < count; ++i) {
      focus = focus->nextInFocusChain();
      while (focus->focusPolicy() == Qt::NoFocus) focus = focus->nextInFocusChain();
      order.push_back(focus->objectName().toStdString());
    }
    return order;
  }
  std::string Focused() override {
    // Asks the window, not the application, so the answer holds even while the browser is not the
    // active window.
    const QWidget* focus = browser_.focusWidget();
    return focus ? focus->objectName().toStdString() : std::string();
  }
  void PressAccessKey(std::string_view letter) override {
    browser_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&browser_));
    const QString text = qt::ToQString(letter).toLower();
    // The key code of a letter is the character code of its capital, while the text carries the
    // small letter: "o" is sent as Qt::Key_O with the text "o" and Alt held.
    QTest::sendKeyEvent(QTest::Click, &browser_,
                        static_cast<Qt::Key>(text.toUpper().front().unicode()), text,
                        Qt::AltModifier);
    QApplication::processEvents();
  }
  // Sends a drag enter and then a drop, as a file manager would. Unlike Click it does not scroll,
  // so the cell must already be in view; the point lies 2 pixels inside its top left corner.
  void DropOn(std::size_t i, const std::filesystem::path& file) override {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(qt::PathToQString(file))});
    const GridRect& cell = Items()[i].cell;
    const QPoint at(cell.x + 2, cell.y + 2 - grid_.verticalScrollBar()->value());
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid_.viewport(), &enter);
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid_.viewport(), &event);
  }
  WindowPlace Place() override {
    // Position with the window frame and size without it, the same pair that move() and resize()
    // take, so a place read here can be given back to MoveTo.
    return {browser_.pos().x(), browser_.pos().y(), browser_.width(), browser_.height()};
  }
  void MoveTo(const WindowPlace& place) override {
    browser_.move(place.x, place.y);
    browser_.resize(place.width, place.height);
  }
  bool OwnedByTheMainWindow() override {
    // Both halves are needed: a widget with this parent but without a window of its own would be
    // embedded in the main window.
    return browser_.parentWidget() == &owner_ && browser_.isWindow();
  }

 private:
  static Qt::KeyboardModifiers Modifiers(Modifier modifier) {
    switch (modifier) {
      case Modifier::kShift:
        return Qt::ShiftModifier;
      case Modifier::kControl:
        return Qt::ControlModifier;
      case Modifier::kNone:
        break;
    }
    // Reached for kNone: no modifier is held.
    return {};
  }
  QLabel* StatusLabel() { return browser_.findChild<QLabel*>("BrowserStatus"); }
  QLineEdit* GoTo() { return browser_.findChild<QLineEdit*>("GoTo"); }
  QComboBox* ZoomList() { return browser_.findChild<QComboBox*>("Zoom"); }

  qt::PictureBrowserWindow& browser_;
  QWidget& owner_;
  qt::PictureGrid& grid_;
};

// Lets the shared window scenarios drive a real main window whose dialogs are scripted. Actions go
// through the window's own buttons, menu actions, shortcuts and events, and results are read from
// the widgets or from the script's event list. Methods that depend on the active window call
// Activate first, and those that watch painting wait until the window is exposed. The model dialog
// and the picture browser belong to the window and are asked for anew, since either may not exist
// yet.
class QtWindowUnderTest : public WindowUnderTest {
 public:
  explicit QtWindowUnderTest(std::unique_ptr<front::SettingsStore> settings)
      : w_(std::move(settings)) {
    w_.window.show();
  }

  ScriptedSeam& script() override { return w_.script; }
  ScriptedDialogs& dialogs() override { return w_.dialogs; }
  AppContext& context() override { return w_.window.context(); }
  UserSeam& seam() override { return w_.window.seam(); }

  std::string Title() override { return w_.window.windowTitle().toStdString(); }
  std::string Text(std::string_view name) override {
    const QLabel* label = Label(name);
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text().toStdString() : std::string();
  }
  std::string Status2Whole() override {
    // Read from the seam and not from the label, which may show less of the text.
    return static_cast<qt::QtSeam&>(w_.window.seam()).status2Text();
  }
  std::string Status2Tip() override { return Label("Status2")->toolTip().toStdString(); }
  bool Status2ShownWhole() override {
    const QLabel* status2 = Label("Status2");
    return TextShownWhole(*status2, status2->text());
  }
  void Click(std::string_view name) override {
    const QString object = qt::ToQString(name);
    // The order matters. A push button is a QWidget too, and a submenu shares its name with its
    // menu bar entry, so the general widget lookup comes last.
    if (auto* button = w_.window.findChild<QPushButton*>(object)) {
      button->click();
    } else if (auto* action = w_.window.findChild<QAction*>(object)) {
      action->trigger();
    } else if (auto* widget = w_.window.findChild<QWidget*>(object)) {
      QTest::mouseClick(widget, Qt::LeftButton);
    } else {
      ADD_FAILURE() << "no control or menu item " << name;
    }
  }
  // Queues the steps, then runs `open`, which is expected to show the dialog and block until the
  // steps have closed it. The result is false when no modal dialog came up.
  bool WhileModelDialogShown(const std::function<void()>& open,
                             const std::function<void(ModelDialogUnderTest&)>& steps) override {
    bool shown = false;
    WhenModal([&](QWidget* modal) {
      shown = true;
      EXPECT_EQ(modal->objectName(), qt::ToQString(front::ModelForm().name));
      // The modal window must be the very dialog the main window keeps, not another one of the
      // same name.
      EXPECT_EQ(modal, w_.window.modelDialogs().dialog());
      QtModelDialogUnderTest dialog(*modal);
      steps(dialog);
    });
    open();
    return shown;
  }
  void PressKeys(std::string_view keys) override {
    Activate();
    // The text is in Qt's portable form, such as "Ctrl+O".
    QTest::keySequence(&w_.window, QKeySequence::fromString(qt::ToQString(keys)));
  }
  void PressAccessKey(std::string_view letter) override {
    Activate();
    const QString text = qt::ToQString(letter).toLower();
    // The number of events so far tells when the key has taken effect: the loop below ends with
    // the first new event, or after 100 waits of 20 ms, which is 2 seconds.
    const std::size_t before = w_.script.events().size();
    QTest::sendKeyEvent(QTest::Click, &w_.window,
                        static_cast<Qt::Key>(text.toUpper().front().unicode()), text,
                        Qt::AltModifier);
    QApplication::processEvents();
    // A button pressed by its key is drawn pressed for a moment first.
    for (int waited = 0; w_.script.events().size() == before && waited < 2000; waited += 20) {
      QTest::qWait(20);
    }
    // An open menu here would mean that the letter reached the menu bar, and it would swallow the
    // keys that follow.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
  std::string Focused() override {
    // The application has no focus widget while none of its windows is active.
    Activate();
    const QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string();
  }
  void PressTab() override {
    // Goes to whatever has the focus now, and does nothing without one; it does not activate the
    // window itself.
    if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Tab);
  }
  // Flattens the menu bar into one list: an entry of the bar with an empty first field, followed
  // by its items, which carry the caption of that entry there. It goes one level deep; an item
  // with a submenu of its own is marked by the last field, but its contents are not listed.
  std::vector<ShownMenuItem> MenuBar() override {
    std::vector<ShownMenuItem> items;
    const auto shortcut = [](const QAction* action) {
      return action->shortcut().toString(QKeySequence::PortableText).toStdString();
    };
    for (const QAction* top : w_.window.menuBar()->actions()) {
      const QMenu* menu = top->menu();
      // A submenu carries the name of its entry on the bar.
      if (menu) {
        EXPECT_EQ(menu->objectName(), top->objectName());
      }
      items.push_back({"", top->text().toStdString(), top->objectName().toStdString(),
                       shortcut(top), menu != nullptr});
      if (!menu) continue;
      for (const QAction* item : menu->actions()) {
        items.push_back({top->text().toStdString(), item->text().toStdString(),
                         item->objectName().toStdString(), shortcut(item), item->menu() != nullptr});
      }
    }
    return items;
  }
  bool RecentEnabled() override { return w_.window.recentMenu()->isEnabled(); }
  std::vector<std::string> RecentCaptions() override {
    std::vector<std::string> captions;
    for (const QAction* action : w_.window.recentMenu()->actions()) {
      captions.push_back(action->text().toStdString());
    }
    return captions;
  }
  void ChooseRecent(std::size_t i) override {
    const auto actions = w_.window.recentMenu()->actions();
    // An index past the end fails the test here instead of reading outside the list.
    ASSERT_LT(i, static_cast<std::size_t>(actions.size()));
    actions[static_cast<qsizetype>(i)]->trigger();
  }
  void Drop(const std::vector<std::filesystem::path>& files) override {
    QList<QUrl> urls;
    for (const auto& file : files) urls << QUrl::fromLocalFile(qt::PathToQString(file));
    DropUrls(w_.window, urls);
  }
  // Ends the program from inside its own event loop and tells whether the loop ended by itself. A
  // normal end returns 0 from exec(), while the watchdog ends it with 1, which gives false.
  bool EndProgram(bool byMenu) override {
    // Queued rather than called, because closing before exec() has started would not end the loop.
    QTimer::singleShot(0, [&] {
      if (byMenu) {
        w_.window.findChild<QAction*>("mnuFileExit")->trigger();
      } else {
        w_.window.close();
      }
    });
    // A loop that does not end stops after 5 s. The timer goes with this call: one left running
    // would end the event loop of whatever later test is running when it fires, and every
    // dialog opened after it at once, without an answer.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(1); });
    watchdog.start(5000);
    return QApplication::exec() == 0;
  }
  void Close() override { w_.window.close(); }
  bool Closed() override { return !w_.window.isVisible(); }
  // Starts counting the paints of one label. Paints still waiting are worked off first and the
  // count is set to zero last, so what PaintedOnce sees was caused by the test.
  void WatchPaints(std::string_view name) override {
    // Only a window on the screen paints: on xcb the first exposure can come after show().
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w_.window));
    QApplication::processEvents();
    // The counter is shared, so it must leave the previous label, or the paints of both would add
    // up.
    if (watched_) watched_->removeEventFilter(&paints_);
    watched_ = Label(name);
    watched_->installEventFilter(&paints_);
    paints_.count = 0;
  }
  bool PaintedOnce(std::string_view) override {
    // No events are processed here, so a paint still in the queue does not count. Zero paints and
    // two paints both give false, and the reset lets the next call count from this point.
    const bool once = paints_.count == 1;
    paints_.count = 0;
    return once;
  }
  BrowserUnderTest* Browser() override {
    qt::PictureBrowserWindow* browser = w_.window.pictureBrowser();
    // Null until the window has a browser.
    if (!browser) return nullptr;
    // Made at the first request and kept, so pointers handed out earlier stay valid.
    if (!browser_) browser_ = std::make_unique<QtBrowserUnderTest>(*browser, w_.window);
    return browser_.get();
  }
  bool ModelDialogExists() override { return w_.window.modelDialogs().dialog() != nullptr; }
  bool ModelDialogShown() override {
    return ModelDialogExists() && w_.window.modelDialogs().dialog()->isVisible();
  }
  // Reads the dialog without it being modal or even visible; no value means that it does not exist
  // or that no option is checked.
  std::optional<std::size_t> ModelDialogChecked() override {
    const qt::ModelDialog* dialog = w_.window.modelDialogs().dialog();
    if (!dialog) return std::nullopt;
    for (std::size_t row = 0; row <= kModelCount; ++row) {
      if (const QRadioButton* option = dialog->option(row); option && option->isChecked()) {
        return row;
      }
    }
    return std::nullopt;
  }
  front::PixelRect ModelDialogControl(std::string_view name) override {
    const qt::ModelDialog* dialog = w_.window.modelDialogs().dialog();
    const QWidget* control = dialog ? dialog->findChild<QWidget*>(qt::ToQString(name)) : nullptr;
    // A missing dialog and a missing control both fail here, and the caller gets a rectangle of
    // zeros.
    EXPECT_NE(control, nullptr) << name;
    return control ? ToPixelRect(control->geometry()) : front::PixelRect{};
  }
  int ModelDialogClientHeight() override {
    const qt::ModelDialog* dialog = w_.window.modelDialogs().dialog();
    return dialog ? dialog->height() : 0;
  }
  front::PixelRect ControlPlace(std::string_view name) override {
    const auto* control = w_.window.centralWidget()->findChild<QWidget*>(qt::ToQString(name));
    EXPECT_NE(control, nullptr) << name;
    return control ? ToPixelRect(control->geometry()) : front::PixelRect{};
  }
  int ClientHeight() override { return w_.window.centralWidget()->height(); }
  bool ProgressShown() override { return Bar() && Bar()->isVisible(); }
  // -1 stands for a missing bar, which Bar() has already reported as a failure.
  int ProgressValue() override { return Bar() ? Bar()->value() : -1; }
  // Qt shows a bar whose minimum and maximum are both 0 as busy, without a percentage; the maximum
  // is what is tested.
  bool ProgressBusy() override { return Bar() && Bar()->maximum() == 0; }
  std::vector<std::uint32_t> ProgressPicture() override {
    if (!Bar()) return {};
    // Converted to one fixed format of 32 bits a pixel, so that pictures can be compared whatever
    // format the platform draws in.
    const QImage image = Bar()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
      // Rows follow each other without gaps: the pixel at x, y is element y * width + x.
      pixels.insert(pixels.end(), row, row + image.width());
    }
    return pixels;
  }
  front::CommandProgress& progress() override { return w_.window.progress(); }
  // Runs `seen` at each paint of the status label until it is called with an empty function, which
  // takes the filter off again.
  void OnStatusShown(std::function<void()> seen) override {
    statusWatch_.seen = std::move(seen);
    if (statusWatch_.seen) {
      // Only a window on the screen paints.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&w_.window));
      // Installing the same filter a second time does not make it run twice; Qt just moves it to
      // the front.
      Label("Status")->installEventFilter(&statusWatch_);
    } else {
      Label("Status")->removeEventFilter(&statusWatch_);
    }
  }
  // Asks for a repaint as if the control had been covered and shown again. update() merely queues
  // the paint, so the event loop must run before PaintedSinceCovered can see it.
  void Cover(std::string_view name) override {
    QWidget* control = w_.window.findChild<QWidget*>(qt::ToQString(name));
    control->installEventFilter(&covered_);
    covered_.count = 0;
    control->update();
  }
  bool PaintedSinceCovered(std::string_view name) override {
    // Ends the watch that Cover began, so a second question needs a new Cover.
    w_.window.findChild<QWidget*>(qt::ToQString(name))->removeEventFilter(&covered_);
    return covered_.count > 0;
  }
  front::PixelRect Pixels(const front::TwipsRect& twips) override {
    // The window's own scale is used, so the result can be compared with ControlPlace.
    return ToPixelRect(PixelsOf(QRect(twips.left, twips.top, twips.width, twips.height),
                                w_.window.layoutScale()));
  }

 private:
  // Keys go to the active window.
  void Activate() {
    if (QApplication::activeWindow() == &w_.window) return;
    w_.window.activateWindow();
    // Sets the active window within Qt as well, since the call above is a request to the window
    // system.
    QApplication::setActiveWindow(&w_.window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w_.window));
  }

  QLabel* Label(std::string_view name) { return w_.window.findChild<QLabel*>(qt::ToQString(name)); }
  QProgressBar* Bar() {
    auto* bar = w_.window.findChild<QProgressBar*>("Progress");
    // Reports the missing bar but still returns null, so the callers test the pointer before they
    // use it.
    EXPECT_NE(bar, nullptr);
    return bar;
  }

  // Counts the paint events of the label it watches.
  struct PaintCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++count;
      // False passes the event on, so the label is still painted.
      return false;
    }
  };

  // Runs `seen` each time the label it watches is painted.
  struct PaintWatch : QObject {
    std::function<void()> seen;
    bool eventFilter(QObject*, QEvent* event) override {
      // The filter runs before the label handles the event, so `seen` is called just ahead of the
      // drawing.
      if (event->type() == QEvent::Paint && seen) seen();
      return false;
    }
  };

  // Declared first and therefore destroyed last: the browser wrapper refers into this window, and
  // the filters below are gone before its labels are.
  ScriptedWindow w_;
  PaintCounter paints_;
  PaintCounter covered_;
  PaintWatch statusWatch_;
  QLabel* watched_ = nullptr;
  std::unique_ptr<QtBrowserUnderTest> browser_;
};

// Settings in an INI file of the test's folder.
class IniPlace : public KeptSettingsPlace {
 public:
  explicit IniPlace(const std::filesystem::path& dir) : ini_(qt::PathToQString(dir / "kestrel.ini")) {}
  std::unique_ptr<front::SettingsStore> Open() override {
    // A new store on the same file at each call, so a window opened later can read what an earlier
    // one saved.
    return std::make_unique<qt::QtSettingsStore>(
        std::make_unique<QSettings>(ini_, QSettings::IniFormat));
  }

 private:
  QString ini_;
};

}  // namespace

bool DropUrls(QWidget& window, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  // A window that refuses the drag gets no drop, as with a real file manager.
  if (!enter.isAccepted()) return false;
  QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &dropped);
  return true;
}

// The window is already shown when this returns, because the constructor does that.
std::unique_ptr<WindowUnderTest> OpenTestWindow(std::unique_ptr<front::SettingsStore> settings) {
  return std::make_unique<QtWindowUnderTest>(std::move(settings));
}

// Keeps the file's path and opens nothing until Open is called.
std::unique_ptr<KeptSettingsPlace> NewKeptSettingsPlace(const std::filesystem::path& dir) {
  return std::make_unique<IniPlace>(dir);
}

}  // namespace kestrel::testing

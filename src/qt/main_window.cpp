#include "qt/main_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>
#include <QUrl>
#include <map>
#include <string_view>

#include "flash/flash_commands.h"
#include "front/commands.h"
#include "front/dialog_text.h"
#include "front/forms.h"
#include "qt/model_dialog.h"
#include "qt/picture_browser_window.h"
#include "qt/qt_seam.h"
#include "qt/qt_text.h"

// The icon lives in a resource of this static library; Q_INIT_RESOURCE must stand outside
// any namespace.
static void InitResources() { Q_INIT_RESOURCE(kestrel); }

namespace kestrel::qt {

namespace {

// The browser's size when it first opens, at layout scale 1.
constexpr QSize kBrowserSize(820, 600);

}  // namespace

void PreparePlatform() {
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

MainWindow::MainWindow(std::unique_ptr<UserDialogs> dialogs,
                       std::unique_ptr<front::SettingsStore> settings)
    : dialogs_(std::move(dialogs)), store_(std::move(settings)) {
  const front::Form& form = front::MainForm();
  setObjectName(ToQString(form.name));
  setWindowTitle(ToQString(form.caption));
  InitResources();
  setWindowIcon(QIcon(QStringLiteral(":/kestrel.svg")));
  // Fixed single border: minimise and close boxes, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  if (!dialogs_) dialogs_ = std::make_unique<QtDialogs>(this);
  if (!store_) store_ = std::make_unique<front::MemoryStore>();
  kept_.Load(*store_, dialogs_->folders());

  auto* client = new QWidget(this);
  client->setObjectName("client");
  setCentralWidget(client);
  widgets_ = std::make_unique<FormWidgets>(form, client);

  seam_ =
      std::make_unique<QtSeam>(*dialogs_, *widgets_->Get<QLabel>("Status"),
                               *widgets_->Get<QLabel>("Status2"), *widgets_->Get<QLabel>("Mobile"));
  ctx_ = std::make_unique<AppContext>(*seam_);
  progress_ =
      std::make_unique<front::CommandProgress>(static_cast<front::CommandProgress::View&>(*this));
  seam_->SetProgress(progress_.get());

  for (const front::Control& control : form.controls) {
    if (control.runs.Empty()) continue;
    const front::Runs runs = control.runs;
    QWidget* widget = widgets_->Find(control.name);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      connect(button, &QPushButton::clicked, this, [this, runs] { Run(runs); });
    } else if (auto* label = qobject_cast<ClickableLabel*>(widget)) {
      connect(label, &ClickableLabel::clicked, this, [this, runs] { Run(runs); });
    }
  }

  BuildMenus();
  // F10 takes the keyboard to the menu bar, as on Windows.
  auto* menuKey = new QShortcut(QKeySequence(ToQString(front::kMenuBarKey)), this);
  connect(menuKey, &QShortcut::activated, this, [this] {
    if (!menuBar()->actions().isEmpty()) menuBar()->setActiveAction(menuBar()->actions().front());
  });
  setAcceptDrops(true);

  // The layout was drawn for a small narrow font; it grows as a whole until every text of
  // both windows fits the font in use.
  const ModelDialog probe(nullptr, 1.0, front::ModelForm());
  scale_ = LayoutScale({widgets_.get(), &probe.widgets()}, menuBar()->sizeHint().width());
  widgets_->Place(scale_);
  const QSize clientSize = FittedClientSize(form, scale_);
  client->setFixedSize(clientSize);
  setFixedSize(clientSize.width(), clientSize.height() + menuBar()->sizeHint().height());

  modelDialogs_ = std::make_unique<ModelDialogHost>(*ctx_, this, scale_);
  seam_->SetModelDialogHost(modelDialogs_.get());
  seam_->SetPictureBrowserHost([this] { ShowPictureBrowser(); });

  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  widgets_->SetFocusOrder();
}

MainWindow::~MainWindow() {
  browser_.reset();
  seam_->SetProgress(nullptr);
  // The host detaches from the selection before the context goes.
  modelDialogs_.reset();
}

UserSeam& MainWindow::seam() { return *seam_; }
const std::string& MainWindow::status2Text() const { return seam_->status2Text(); }

void MainWindow::BuildMenus() {
  std::map<std::string_view, QMenu*> menus;
  for (const front::MenuItem& item : front::MenuBar()) {
    QAction* action = nullptr;
    const QString caption = ToQString(front::WithAccessKey(item.caption, item.accessKey));
    if (item.menu == front::kBar && item.runs.Empty()) {
      QMenu* menu = menuBar()->addMenu(caption);
      menu->setObjectName(ToQString(item.name));
      menus[item.name] = menu;
      action = menu->menuAction();
    } else if (item.menu == front::kBar) {
      action = menuBar()->addAction(caption);
    } else if (QMenu* menu = menus[item.menu]) {
      action = menu->addAction(caption);
    } else {
      continue;  // a menu that is not on the bar (yet)
    }
    action->setObjectName(ToQString(item.name));
    if (!item.shortcut.empty()) action->setShortcut(QKeySequence(ToQString(item.shortcut)));
    if (item.name == front::kRecentAfter && item.menu != front::kBar) {
      recentMenu_ = menus[item.menu]->addMenu(
          ToQString(front::WithAccessKey(front::kRecentMenuCaption, front::kRecentMenuKey)));
      recentMenu_->setObjectName(ToQString(front::kRecentMenuName));
      recentMenu_->menuAction()->setObjectName(ToQString(front::kRecentMenuName));
      RebuildRecentMenu();
    }
    if (item.runs.Empty()) continue;
    const front::Runs runs = item.runs;
    connect(action, &QAction::triggered, this, [this, runs] { Run(runs); });
  }
}

void MainWindow::Run(const front::Runs& runs) {
  switch (runs.action) {
    case front::WindowAction::kClose:
      close();
      return;
    case front::WindowAction::kShowStatus2:
      seam_->ShowMessage(seam_->status2Text());
      return;
    case front::WindowAction::kCloseDialog:
    case front::WindowAction::kNone:
      break;
  }
  if (!runs.command) return;
  // Each command catches its own failures (RunCommand inside it).
  if (!Exclusive([this, &runs] { front::RunWindowCommand(*ctx_, runs.command); })) return;
  AfterCommand();
}

void MainWindow::RebuildRecentMenu() {
  if (!recentMenu_) return;
  recentMenu_->clear();
  const auto& files = kept_.recent.files();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::filesystem::path file = files[i];
    QAction* action = recentMenu_->addAction(ToQString(front::RecentCaption(i, file)));
    connect(action, &QAction::triggered, this, [this, file] { OpenRecent(file); });
  }
  recentMenu_->setEnabled(!files.empty());
}

void MainWindow::OpenRecent(const std::filesystem::path& file) {
  // A fullflash gone since leaves the list; opening it says why it cannot be read.
  if (kept_.recent.ForgetIfGone(file)) RebuildRecentMenu();
  dialogs_->folders().ChoseFullflash(file);
  OpenGiven(file);
}

void MainWindow::Remember() {
  if (kept_.recent.Opened(ctx_->settings.ffName)) RebuildRecentMenu();
  SaveKept();
}

void MainWindow::SaveKept() {
  if (browser_) {
    kept_.browser.zoom = browser_->grid().zoom();
    kept_.browser.frame =
        front::ScreenFrame{browser_->x(), browser_->y(), browser_->width(), browser_->height()};
  }
  kept_.Save(*store_, dialogs_->folders());
}

void MainWindow::OpenGiven(const std::filesystem::path& file) {
  const auto open = [&file](AppContext& ctx) { return OpenFullflashFile(ctx, file); };
  if (Exclusive([this, &open] { front::RunWindowCommand(*ctx_, open); })) AfterCommand();
}

void MainWindow::AfterCommand() {
  setWindowTitle(ToQString(front::MainWindowTitle(*ctx_)));
  // The browser follows the fullflash this window has open.
  if (browser_ && browser_->isVisible()) browser_->Follow(ctx_->settings);
}

bool MainWindow::Exclusive(const std::function<void()>& work) {
  return RunExclusively(running_, [this, &work] {
    progress_->Run(work);
    Remember();
  });
}

void MainWindow::PaintPending() {
  // Painted and shown at once, without taking any event: what a closed dialog covered and
  // whatever changed since.
  repaint();
  if (browser_ && browser_->isVisible()) browser_->repaint();
}

void MainWindow::ShowBar(std::optional<int> percent) {
  auto* bar = widgets_->Get<ProgressBar>(front::kProgressName);
  if (percent) {
    bar->setRange(0, 100);
    bar->setValue(*percent);
  } else {
    bar->setRange(0, 0);  // moving, with no part known
  }
  bar->show();
  bar->repaint();
}

void MainWindow::StepBusyBar() { widgets_->Get<ProgressBar>(front::kProgressName)->Step(); }

void MainWindow::HideBar() {
  auto* bar = widgets_->Get<QProgressBar>(front::kProgressName);
  bar->hide();
  bar->reset();
}

void MainWindow::ShowPictureBrowser() {
  if (!browser_) {
    browser_ = std::make_unique<PictureBrowserWindow>(
        *dialogs_, scale_, [this](const std::function<void()>& work) { return Exclusive(work); },
        this);
    browser_->setWindowIcon(windowIcon());
    browser_->SetProgress(progress_.get());
    browser_->grid().SetZoom(kept_.browser.zoom);
    // Where it was left, else beside this window; its size grows with the layout's scale.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect own = frameGeometry();
    const front::ScreenFrame frame =
        front::BrowserFrame(kept_.browser, {own.x(), own.y(), own.width(), own.height()},
                            {static_cast<int>(kBrowserSize.width() * scale_),
                             static_cast<int>(kBrowserSize.height() * scale_)},
                            {area.x(), area.y(), area.width(), area.height()});
    browser_->resize(frame[2], frame[3]);
    browser_->move(frame[0], frame[1]);
  }
  browser_->show();
  browser_->raise();
  browser_->activateWindow();
}

namespace {

// The one local file of a drop; empty for anything else (several files, a web link, text).
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!running_ && !DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString file = DroppedFile(event->mimeData());
  if (running_ || file.isEmpty()) return;
  event->acceptProposedAction();
  const std::filesystem::path path = ToPath(file);
  // As a file chosen in the open dialog: the next dialogs start in its folder.
  dialogs_->folders().DroppedFullflash(path);
  OpenGiven(path);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  SaveKept();
  // A model dialog still loaded but hidden goes with the window.
  modelDialogs_->Close();
  if (browser_) browser_->close();
  event->accept();
}

}  // namespace kestrel::qt

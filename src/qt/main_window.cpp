#include "qt/main_window.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <string>
#include <string_view>

#include "front/version.h"
#include "qt/command_table.h"
#include "qt/model_dialog.h"
#include "qt/qt_seam.h"
#include "qt/qt_text.h"

// The icon lives in a resource of this static library; Q_INIT_RESOURCE must stand outside
// any namespace.
static void InitResources() { Q_INIT_RESOURCE(kestrel); }

namespace kestrel::qt {

namespace {

const std::string kCaption = "Kestrel " + std::string(kVersion);
constexpr char kAboutTitlePrefix[] = "about ";
constexpr char kAboutText[] =
    "Kestrel: картинки прошивок телефонов Siemens, из fullflash и обратно.\r\r"
    "Сделано командой разработчиков Kestrel.";
constexpr char kExitCaption[] = "Выход";
constexpr char kAboutCaption[] = "О проге..";
constexpr QSize kClientTwips(3465, 3570);

// The longest texts the status labels are given, so the layout leaves room for them.
const QStringList kStatusSamples = {QStringLiteral(" 100% completed")};
const QStringList kStatus2Samples = {
    QStringLiteral("Picture:  1754  File: 6DA.gpf"),
    QStringLiteral("Picture:  1700  File: 6A4.gpf2  Adress: 1FA3957"),
};

QStringList ModelNames() {
  QStringList names;
  for (const auto& model : ModelTable()) names << ToQString(model.name);
  return names;
}

QLabel* NewLabel(const char* name, const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

}  // namespace

void PreparePlatform() {
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

QSize MainWindow::ClientTwips() { return kClientTwips; }

MainWindow::MainWindow(std::unique_ptr<UserDialogs> dialogs) : dialogs_(std::move(dialogs)) {
  setObjectName("Kestrel");
  setWindowTitle(ToQString(kCaption));
  InitResources();
  setWindowIcon(QIcon(QStringLiteral(":/kestrel.svg")));
  // Fixed single border: minimise and close boxes, no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  if (!dialogs_) dialogs_ = std::make_unique<QtDialogs>(this);

  auto* client = new QWidget(this);
  client->setObjectName("client");
  setCentralWidget(client);

  placements_.push_back({NewLabel("Label1", QStringLiteral("Работа с Fullflash:"), client),
                         QRect(0, 120, 1455, 255)});
  placements_.push_back({NewLabel("Label2", QStringLiteral("Работа с файлами:"), client),
                         QRect(1680, 120, 1455, 255)});
  auto* line = new InvertedLine(client);
  line->setObjectName("Line1");
  placements_.push_back({line, QRect(1560, 0, 15, 2880)});

  QWidget* firstButton = nullptr;
  QWidget* previousButton = nullptr;
  for (const ButtonCommand& entry : ButtonCommands()) {
    auto* button = new CaptionButton(QString::fromUtf8(entry.caption), client);
    button->setObjectName(entry.objectName);
    button->setAutoDefault(false);
    placements_.push_back({button, entry.twips});
    const CommandFunction command = entry.command;
    connect(button, &QPushButton::clicked, this, [this, command] { Run(command); });
    if (previousButton) setTabOrder(previousButton, button);
    if (!firstButton) firstButton = button;
    previousButton = button;
  }

  status_ = NewLabel("Status", QString(), client);
  mobile_ = NewLabel("Mobile", QString(), client);
  auto* status2 = new ClickableLabel(client);
  status2->setObjectName("Status2");
  status2->setTextFormat(Qt::PlainText);
  status2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  status2_ = status2;
  placements_.push_back({status_, QRect(0, 3000, 1215, 255), kStatusSamples});
  placements_.push_back({mobile_, QRect(3000, 3000, 405, 255), ModelNames()});
  placements_.push_back({status2_, QRect(0, 3360, 3495, 255), kStatus2Samples});

  seam_ = std::make_unique<QtSeam>(*dialogs_, *status_, *status2_, *mobile_);
  ctx_ = std::make_unique<AppContext>(*seam_);
  connect(status2, &ClickableLabel::clicked, this,
          [this] { seam_->ShowMessage(ToUtf8(status2_->text())); });

  BuildMenus();

  // The layout was drawn for a small narrow font; it grows as a whole until every text of
  // both windows fits the font in use.
  const ModelDialog probe(nullptr, 1.0);
  scale_ = SmallestFittingScale([this, &probe](double scale) {
    return Fits(scale) && AllFit(probe.placements(), scale, qt::ModelDialog::ClientTwips());
  });
  Place(placements_, scale_);
  const QSize clientSize = ScaledRect(QRect(QPoint(0, 0), kClientTwips), scale_).size();
  client->setFixedSize(clientSize);
  setFixedSize(clientSize.width(), clientSize.height() + menuBar()->sizeHint().height());

  modelDialogs_ = std::make_unique<ModelDialogHost>(*ctx_, this, scale_);
  seam_->SetModelDialogHost(modelDialogs_.get());

  if (const QScreen* screen = this->screen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  if (firstButton) firstButton->setFocus();
}

MainWindow::~MainWindow() {
  // The host detaches from the selection before the context goes.
  modelDialogs_.reset();
}

UserSeam& MainWindow::seam() { return *seam_; }

void MainWindow::BuildMenus() {
  for (const MenuEntry& entry : Menus()) {
    QMenu* menu = menuBar()->addMenu(QString::fromUtf8(entry.caption));
    menu->setObjectName(entry.objectName);
    menu->menuAction()->setObjectName(entry.objectName);
    for (const MenuCommand& item : MenuCommands()) {
      if (std::string_view(item.menu) != entry.objectName) continue;
      QAction* action = menu->addAction(QString::fromUtf8(item.caption));
      action->setObjectName(item.objectName);
      const CommandFunction command = item.command;
      connect(action, &QAction::triggered, this, [this, command] { Run(command); });
    }
    if (std::string_view(entry.objectName) == "mnuFile") {
      QAction* exit = menu->addAction(QString::fromUtf8(kExitCaption));
      exit->setObjectName("mnuFileExit");
      connect(exit, &QAction::triggered, this, &QWidget::close);
    }
  }
  QAction* about = menuBar()->addAction(QString::fromUtf8(kAboutCaption));
  about->setObjectName("mnuAbout");
  connect(about, &QAction::triggered, this, &MainWindow::ShowAbout);
}

bool MainWindow::Fits(double scale) const {
  const int clientWidth = ScaledRect(QRect(QPoint(0, 0), kClientTwips), scale).width();
  return AllFit(placements_, scale, kClientTwips) && menuBar()->sizeHint().width() <= clientWidth;
}

void MainWindow::Run(CommandFunction command) {
  // One command at a time: a nested dialog's event loop must not start a second one.
  if (running_) return;
  running_ = true;
  RunCommand(*ctx_, [this, command] { return command(*ctx_); });
  running_ = false;
}

void MainWindow::ShowAbout() {
  seam_->ShowMessage(kAboutText, std::string(kAboutTitlePrefix) + kCaption);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A model dialog still loaded but hidden goes with the window.
  modelDialogs_->Close();
  event->accept();
}

}  // namespace kestrel::qt

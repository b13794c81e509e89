#include "qt/model_dialog.h"

#include <QRadioButton>
#include <QSignalBlocker>

#include "core/app_context.h"

namespace kestrel::qt {

namespace {

constexpr char kCaption[] = "Модель:";
constexpr char kOkCaption[] = "OK";
constexpr char kCancelCaption[] = "Cancel";
constexpr QSize kClientTwips(1170, 1650);

constexpr int kOptionLeft = 480;
constexpr int kOptionPitch = 240;
constexpr int kOptionWidth = 735;
constexpr int kOptionHeight = 195;

}  // namespace

QSize ModelDialog::ClientTwips() { return kClientTwips; }

ModelDialog::ModelDialog(QWidget* owner, double scale) : QDialog(owner) {
  setObjectName("frmSelModel");
  setWindowTitle(QString::fromUtf8(kCaption));
  // A tool window: narrow title bar with a close box alone, not in the taskbar.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);

  // Two buttons outside the visible area: they hold the focus at first and do nothing.
  auto* okButton = new CaptionButton(kOkCaption, this);
  okButton->setObjectName("OKButton");
  auto* cancelButton = new CaptionButton(kCancelCaption, this);
  cancelButton->setObjectName("CancelButton");
  placements_.push_back({okButton, QRect(4680, 120, 1215, 375), {}, false});
  placements_.push_back({cancelButton, QRect(4680, 600, 1215, 375), {}, false});

  for (std::size_t row = 0; row < kModelCount; ++row) {
    const auto& model = ModelTable()[row];
    auto* option = new QRadioButton(
        QString::fromUtf8(model.name.data(), static_cast<qsizetype>(model.name.size())), this);
    option->setObjectName(QStringLiteral("Option%1").arg(row + 1));
    options_[row] = option;
    placements_.push_back({option, QRect(kOptionLeft, static_cast<int>(row) * kOptionPitch,
                                         kOptionWidth, kOptionHeight)});
    connect(option, &QRadioButton::toggled, this, [this, row](bool on) {
      if (on) emit picked(row);
    });
  }
  options_[kDefaultModelRow]->setChecked(true);

  auto* ok = new CaptionButton(kOkCaption, this);
  ok->setObjectName("Ok");
  ok->setAutoDefault(false);
  placements_.push_back({ok, QRect(0, 0, 375, 1575)});
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  Place(placements_, scale);
  setFixedSize(ScaledRect(QRect(QPoint(0, 0), kClientTwips), scale).size());

  setTabOrder(okButton, cancelButton);
  QWidget* previous = cancelButton;
  for (QRadioButton* option : options_) {
    setTabOrder(previous, option);
    previous = option;
  }
  setTabOrder(previous, ok);
  okButton->setFocus();
}

void ModelDialog::ShowSelected(std::size_t row) {
  if (row >= options_.size() || options_[row]->isChecked()) return;
  const QSignalBlocker blocker(options_[row]);
  options_[row]->setChecked(true);
}

ModelDialogHost::ModelDialogHost(AppContext& ctx, QWidget* owner, double scale)
    : ctx_(ctx), owner_(owner), scale_(scale) {
  ctx_.selection.onChange = [this] { Follow(); };
}

ModelDialogHost::~ModelDialogHost() { ctx_.selection.onChange = nullptr; }

void ModelDialogHost::Follow() {
  if (ctx_.selection.loaded()) {
    if (!dialog_) {
      dialog_ = new ModelDialog(owner_, scale_);
      QObject::connect(dialog_, &ModelDialog::picked, dialog_, [this](std::size_t row) {
        ctx_.selection.Select(row, ctx_.settings, ctx_.seam);
      });
      // Ok, the close box and Escape all end in finished(): the selection is unloaded.
      QObject::connect(dialog_, &QDialog::finished, dialog_, [this] { ctx_.selection.Unload(); });
    }
    dialog_->ShowSelected(ctx_.selection.selected());
  } else if (dialog_) {
    ModelDialog* closed = dialog_;
    dialog_ = nullptr;
    closed->hide();
    closed->deleteLater();
  }
}

void ModelDialogHost::ShowModal() {
  if (!ctx_.selection.loaded()) ctx_.selection.Load(ctx_.settings, ctx_.seam);
  if (!dialog_) return;
  // Never moved by us, the dialog is centred on its owner by QDialog when it is shown.
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->exec();
}

void ModelDialogHost::Close() {
  if (dialog_) dialog_->done(QDialog::Accepted);
}

}  // namespace kestrel::qt

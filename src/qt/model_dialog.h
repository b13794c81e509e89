#pragma once

#include <QDialog>
#include <QPointer>
#include <array>
#include <cstddef>
#include <vector>

#include "core/model_profile.h"
#include "qt/form_widgets.h"

class QRadioButton;

namespace kestrel {
struct AppContext;
}

namespace kestrel::qt {

// The model selection dialog "frmSelModel": the button Ok along the left edge and one option
// per row of the model table. It is only a view; ModelDialogHost binds it to the selection.
class ModelDialog : public QDialog {
  Q_OBJECT
 public:
  ModelDialog(QWidget* owner, double scale);

  // Every control at its place in twips, for the layout and for the caption check.
  const std::vector<Placement>& placements() const { return placements_; }
  static QSize ClientTwips();

  // Checks the option of `row` without reporting it as a pick.
  void ShowSelected(std::size_t row);
  QRadioButton* option(std::size_t row) const { return options_[row]; }

 signals:
  // The user picked the option of this row (0-based).
  void picked(std::size_t row);

 private:
  std::array<QRadioButton*, kModelCount> options_{};
  std::vector<Placement> placements_;
};

// Keeps the dialog the view of ctx.selection: the dialog exists exactly while the selection is
// loaded (created hidden when it loads), shows the selected row, applies each pick through
// ctx.selection.Select, and unloads the selection when it is closed in any way.
class ModelDialogHost {
 public:
  ModelDialogHost(AppContext& ctx, QWidget* owner, double scale);
  ~ModelDialogHost();
  ModelDialogHost(const ModelDialogHost&) = delete;
  ModelDialogHost& operator=(const ModelDialogHost&) = delete;

  ModelDialog* dialog() const { return dialog_; }

  // Loads the selection if needed, then shows the dialog modal and centred over the owner and
  // returns when it has been closed.
  void ShowModal();
  // Closes the dialog, shown or hidden, if it exists; that unloads the selection.
  void Close();

 private:
  void Follow();

  AppContext& ctx_;
  QWidget* owner_;
  double scale_;
  QPointer<ModelDialog> dialog_;
};

}  // namespace kestrel::qt

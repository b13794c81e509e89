#include "front/model_dialog_lifecycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/model_profile.h"
#include "scripted_seam.h"

namespace kestrel::front {
namespace {

using testing::ScriptedSeam;

std::size_t Row(std::string_view name) { return *FindModelRow(name); }

// A window's dialog as a log of what the lifecycle asked of it.
class LoggedView : public ModelDialogView {
 public:
  using ModelDialogView::ModelDialogView;
  std::vector<std::string> log;
  std::function<void()> whileShown;  // the user's picks and closing

 private:
  void Make() override { log.push_back("make"); }
  void Destroy() override { log.push_back("destroy"); }
  void ShowSelected(std::size_t row) override {
    log.push_back("select " + std::string(ModelTable()[row].name));
  }
  void RunModal() override {
    log.push_back("modal");
    if (whileShown) whileShown();
    log.push_back("closed");
  }
};

struct Fixture {
  ScriptedSeam seam;
  AppContext ctx{seam};
  LoggedView view{ctx};
};

TEST(ModelDialogViewTest, MadeHiddenWhenTheSelectionLoadsAndDestroyedWhenItUnloads) {
  Fixture f;
  f.ctx.selection.Select(Row("C75"), f.ctx.settings, f.ctx.seam);  // as a C75 fullflash opens
  EXPECT_EQ(f.view.log, (std::vector<std::string>{"make", "select E71", "select C75"}));
  EXPECT_EQ(f.ctx.settings.mn, "C75");

  f.view.log.clear();
  f.view.whileShown = [&] {
    f.view.Picked(Row("CX70"));
    f.view.Picked(Row("S65"));
  };
  f.view.ShowModal();  // the same dialog, C75 selected, then the picks, then closed
  EXPECT_EQ(f.view.log,
            (std::vector<std::string>{"modal", "select CX70", "select S65", "closed", "destroy"}));
  EXPECT_FALSE(f.ctx.selection.loaded());
  EXPECT_EQ(f.ctx.settings.mn, "S65");

  // Shown again: made anew with the model in force checked and kept.
  f.view.log.clear();
  f.view.whileShown = nullptr;
  f.view.ShowModal();
  EXPECT_EQ(f.view.log,
            (std::vector<std::string>{"make", "select S65", "modal", "closed", "destroy"}));
  EXPECT_EQ(f.ctx.settings.mn, "S65");
  EXPECT_EQ(f.seam.LastText(ScriptedSeam::Kind::kMobile), "S65");
}

TEST(ModelDialogViewTest, ClosedByTheWindowWhileShownOrHidden) {
  Fixture f;
  // Closed from inside (Ok, close box, Escape): destroyed once, nothing left to close after.
  f.view.whileShown = [&] { f.view.Closed(); };
  f.view.ShowModal();
  EXPECT_EQ(f.view.log,
            (std::vector<std::string>{"make", "select E71", "modal", "destroy", "closed"}));
  // Loaded by opening a fullflash, closed hidden with the main window.
  f.view.log.clear();
  f.ctx.selection.Load(f.ctx.settings, f.ctx.seam);
  f.view.Closed();
  f.view.Closed();
  EXPECT_EQ(f.view.log, (std::vector<std::string>{"make", "select E71", "destroy"}));
  EXPECT_FALSE(f.ctx.selection.loaded());
}

TEST(AnswerModelDialogTest, PicksApplyInTurnAndTheDialogCloses) {
  const struct {
    const char* name;
    std::vector<std::string_view> before;  // models selected before, without showing
    std::vector<std::string_view> picks;
    const char* inForce;
    std::vector<std::string> mobile;
  } cases[] = {
      {"closed at once", {}, {}, "E71", {"E71"}},
      {"opened C75 kept", {"C75"}, {}, "C75", {"E71", "C75"}},
      {"picks", {}, {"CX70", "S65"}, "S65", {"E71", "CX70", "S65"}},
      {"repick of the selected row applies nothing", {}, {"E71"}, "E71", {"E71"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedSeam seam;
    AppContext ctx(seam);
    for (std::string_view model : c.before) ctx.selection.Select(Row(model), ctx.settings, seam);
    std::vector<std::size_t> rows;
    for (std::string_view model : c.picks) rows.push_back(Row(model));
    AnswerModelDialog(ctx, rows);
    EXPECT_FALSE(ctx.selection.loaded());
    EXPECT_EQ(ctx.settings.mn, c.inForce);
    EXPECT_EQ(seam.Texts(ScriptedSeam::Kind::kMobile), c.mobile);
  }
}

}  // namespace
}  // namespace kestrel::front

/*
 * Checks the tables from which a front end builds its windows: the menu bar, the forms with their
 * controls, and the command table that binds names to what they run. Controls, menu items and
 * bindings refer to each other by name only, so the tests look for names that are missing, used
 * twice or bound to something else. The form that TypeForm builds at run time is checked for its
 * geometry as well.
 */
#include "front/forms.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "convert/convert_commands.h"
#include "core/model_profile.h"
#include "flash/flash_commands.h"
#include "front/commands.h"

namespace kestrel::front {
namespace {

// Edges may touch: a control that ends exactly at the client area's border is still inside.
bool Inside(const TwipsRect& rect, const Form& form) {
  return rect.left >= 0 && rect.top >= 0 && rect.left + rect.width <= form.clientWidth &&
         rect.top + rect.height <= form.clientHeight;
}

// A front end builds the bar from the table alone: an item whose menu is not a submenu of the
// bar, or a name used twice, would be lost or bound twice.
TEST(MenuBarTest, EveryItemHasItsMenuOnTheBarAndRunsSomething) {
  std::set<std::string_view> submenus;
  std::set<std::string_view> names;
  for (const MenuItem& item : MenuBar()) {
    SCOPED_TRACE(item.name);
    EXPECT_TRUE(names.insert(item.name).second);
    if (item.menu == kBar) {
      // An item on the bar that runs something itself is no submenu, so nothing may name it as its
      // menu.
      if (item.runs.Empty()) submenus.insert(item.name);
    } else {
      // Submenus are collected in the same pass, so a submenu has to stand in the table before its
      // items.
      EXPECT_TRUE(submenus.contains(item.menu));
      EXPECT_FALSE(item.runs.Empty());
    }
  }
  // The main form's controls go into the same set as the menu items, because the command table
  // finds both by name alone.
  for (const Control& control : MainForm().controls) {
    EXPECT_TRUE(names.insert(control.name).second) << control.name;
  }
}

// An access key not in its caption would never show, one used twice in a window or menu
// reaches one control only.
TEST(MenuBarTest, AccessKeysAreInTheirCaptionsAndUniqueWhereTheyAct) {
  std::map<std::string, std::set<std::string>> used;  // the window or menu -> its keys
  const auto take = [&used](const std::string& where, std::string_view caption,
                            std::string_view key) {
    SCOPED_TRACE(std::string(caption));
    // A failed ASSERT leaves only this lambda, so the remaining captions are still checked.
    ASSERT_FALSE(key.empty());
    EXPECT_NE(caption.find(key), std::string_view::npos);
    // Either letter case presses it (Latin letters folded here; the Cyrillic ones differ).
    std::string upper(key);
    if (upper.size() == 1) upper[0] = static_cast<char>(std::toupper(upper[0]));
    EXPECT_TRUE(used[where].insert(upper).second) << "used twice in " << where;
  };
  for (const MenuItem& item : MenuBar()) {
    // Keys are grouped by where they act: items on the bar share one group and each submenu has
    // its own, so items of two different submenus may use the same key.
    take(item.menu == kBar ? "Kestrel" : std::string(item.menu), item.caption, item.accessKey);
  }
  for (const Form* form : {&MainForm(), &BrowserForm()}) {
    for (const Control& control : form->controls) {
      if (control.kind == ControlKind::kButton) {
        take(std::string(form->name), control.caption, control.accessKey);
      }
    }
  }
}

TEST(CommandTableTest, BindsTheButtonsAndMenuItems) {
  const struct {
    const char* name;
    Runs runs;
  } expected[] = {
      {"mnuFileOpen", Command(&OpenFullflash)},
      {"mnuFileExit", Action(WindowAction::kClose)},
      {"mnuConvertSPC3patch", Command(&ConvertSpc3Patch)},
      {"mnuAbout", Command(&ShowAbout)},
      {"SaveGPFs", Command(&ExtractPictures)},
      {"PITextact", Command(&SavePitAndPb)},
      {"Make", Command(&BuildPitAndPb)},
      {"Status2", Action(WindowAction::kShowStatus2)},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    // The loop runs through the whole table instead of stopping at the first match, so a missing
    // binding gives 0, a doubled one 2, and both fail.
    int found = 0;
    for (const Binding& binding : CommandTable()) {
      if (binding.name != e.name) continue;
      ++found;
      // Command and action are both compared, so a binding that runs the right command but also
      // carries an action fails.
      EXPECT_EQ(binding.runs.command, e.runs.command);
      EXPECT_EQ(binding.runs.action, e.runs.action);
    }
    EXPECT_EQ(found, 1);
  }
}

TEST(FormsTest, FocusOrdersNameTheFormsControls) {
  const Form type = TypeForm("Тип картинки:", {"8 бит", "16 бит", "32 бита"});
  for (const Form* form : {&MainForm(), &ModelForm(), &BrowserForm(), &type}) {
    SCOPED_TRACE(form->name);
    ASSERT_FALSE(form->focusOrder.empty());
    // A focus order holds plain names; one that matches no control of its form makes Find return
    // null.
    for (const std::string& name : form->focusOrder) EXPECT_NE(form->Find(name), nullptr) << name;
  }
  EXPECT_EQ(MainForm().focusOrder.front(), "Make");
  EXPECT_EQ(ModelForm().focusOrder.front(), "Option1");
  EXPECT_EQ(MainForm().caption, "Kestrel 2.4 alpha");
  EXPECT_EQ(AboutTitle(), "about Kestrel 2.4 alpha");
}

TEST(FormsTest, TypeFormStacksItsOptionsAboveItsButtonsWithinTheClientArea) {
  for (const std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{9}}) {
    SCOPED_TRACE(count);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < count; ++i) texts.push_back("вариант " + std::to_string(i));
    // The options are views into texts, so they are made only once texts is complete: a push_back
    // that reallocates would leave earlier views dangling.
    const std::vector<std::string_view> options(texts.begin(), texts.end());
    const Form form = TypeForm("Тип картинки:", options);
    EXPECT_EQ(form.caption, "Тип картинки:");
    // The lower edge of the option before. Each option has to start at or below it, which rules
    // out overlap and a wrong order; after the loop it is the edge the buttons must stay under.
    int bottom = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const Control* option = form.Find(OptionName(i));
      ASSERT_NE(option, nullptr);
      EXPECT_EQ(option->kind, ControlKind::kOption);
      EXPECT_EQ(option->caption, texts[i]);
      EXPECT_GE(option->twips.top, bottom);
      EXPECT_TRUE(Inside(option->twips, form));
      bottom = option->twips.top + option->twips.height;
    }
    for (std::string_view name : {kTypeOkName, kTypeCancelName}) {
      const Control* button = form.Find(name);
      ASSERT_NE(button, nullptr);
      EXPECT_GE(button->twips.top, bottom);
      EXPECT_TRUE(Inside(button->twips, form));
    }
  }
}

TEST(FormsTest, ModelFormHasOneOptionPerModelInTableOrder) {
  const Form& form = ModelForm();
  for (std::size_t row = 0; row < kModelCount; ++row) {
    const Control* option = form.Find(OptionName(row));
    ASSERT_NE(option, nullptr);
    // The option's index is the model's row in the table, so a model added or moved there has to
    // move its option too.
    EXPECT_EQ(option->caption, ModelTable()[row].name);
    // Rows are 240 twips apart and 195 high: row 2 starts at 480 and ends at 675, 45 above row 3.
    EXPECT_EQ(option->twips, (TwipsRect{480, static_cast<int>(row) * 240, 735, 195}));
  }
  // The two buttons of the focus start lie outside the client area and are not checked.
  for (const char* name : {"OKButton", "CancelButton"}) {
    EXPECT_GE(form.Find(name)->twips.left, form.clientWidth);
    EXPECT_FALSE(form.Find(name)->seen);
  }
}

}  // namespace
}  // namespace kestrel::front

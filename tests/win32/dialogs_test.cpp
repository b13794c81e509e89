// The real modal windows, answered from inside the process: the message box, the model dialog,
// the option dialog, the file dialogs and the folder browser.
#include <windows.h>
// Windows' own headers after windows.h.
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/model_profile.h"
#include "flash/flash_commands.h"
#include "front/forms.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "temp_dir.h"
#include "win32/layout.h"
#include "win32/model_dialog.h"
#include "win32/win32_text.h"
#include "win32/window_util.h"
#include "win32_test_support.h"

namespace kestrel::testing {
namespace {

constexpr char kS75Notice[] = "Создание PIT таблицы для этой модели пока не поддерживается";

// The text of a message box: its one static control without an icon.
std::string MessageBoxText(HWND box) {
  std::string text;
  int statics = 0;
  // The callback captures nothing, so it can serve as a C function pointer; the string reaches it
  // through lParam instead.
  EnumChildWindows(
      box,
      [](HWND child, LPARAM lParam) -> BOOL {
        if (ClassOf(child) == "Static" && !(GetWindowLongPtrW(child, GWL_STYLE) & SS_ICON)) {
          *reinterpret_cast<std::string*>(lParam) = win32::WindowText(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  (void)statics;
  return text;
}

bool HasIcon(HWND box) {
  bool icon = false;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM lParam) -> BOOL {
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        // The type bits are compared under SS_TYPEMASK, and a static that is hidden or holds no
        // icon handle does not count, so an icon control without a picture still gives false.
        if (ClassOf(child) == "Static" && (style & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0)) {
          *reinterpret_cast<bool*>(lParam) = true;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&icon));
  return icon;
}

// Runs each row through the seam's real message box; the step given to ModalScript looks at the
// box while ShowMessage is still waiting, then presses OK to let it return.
TEST(RealDialogs, MessageBoxHasOkAloneNoIconAndBreaksAtCarriageReturns) {
  struct Case {
    const char* text;
    std::optional<const char*> title;  // nullopt: the seam's default
    const char* shownText;
    const char* shownTitle;
  };
  // Each carriage return becomes a CR LF pair: the two in the second row show as an empty line
  // between the texts. The empty text of the last row must still open a box.
  const Case cases[] = {
      {"Типа всё гуд;)", std::nullopt, "Типа всё гуд;)", "Kestrel"},
      {"Первая строка\r\rвторая", "about Kestrel 2.4 alpha", "Первая строка\r\n\r\nвторая",
       "about Kestrel 2.4 alpha"},
      {"", std::nullopt, "", "Kestrel"},
  };
  TestWindow w(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownText);
    bool answered = false;
    {
      // The step has to be in place before ShowMessage is called, because that call comes back
      // only when the box has closed.
      ModalScript modal(w.window.hwnd());
      modal.Then([&](HWND box) {
        answered = true;
        EXPECT_EQ(win32::WindowText(box), c.shownTitle);
        EXPECT_EQ(MessageBoxText(box), c.shownText);
        EXPECT_EQ(ChildTexts(box, L"Button"), std::vector<std::string>{"OK"});
        EXPECT_FALSE(HasIcon(box));
        // The owner and its disabled state are what make the box modal to the main window; after
        // the call it must be enabled again, or the user could not go on.
        EXPECT_EQ(GetWindow(box, GW_OWNER), w.window.hwnd());
        EXPECT_FALSE(IsWindowEnabled(w.window.hwnd()));
        PressButton(GetDlgItem(box, IDOK));
      });
      // The call without a title is made separately so that the seam's own default is tested, not
      // a copy of it passed in from here.
      if (c.title) {
        w.window.seam().ShowMessage(c.text, *c.title);
      } else {
        w.window.seam().ShowMessage(c.text);
      }
    }
    // Without this check a box that never showed would pass, since the expectations above sit in a
    // step that would not have run.
    EXPECT_TRUE(answered);
    EXPECT_TRUE(IsWindowEnabled(w.window.hwnd()));
  }
}

// The model dialog shown modal: E71 in force at once when no model was, the S75 notice before
// S75's values, each pick applied, the close box as Ok; shown again, the model picked stays.
TEST(RealDialogs, ModelDialogAppliesEachPickAndShowsTheS75NoticeFirst) {
  TestWindow w(true);
  AppContext& ctx = w.window.context();
  const HWND main = w.window.hwnd();
  int steps = 0;
  {
    ModalScript modal(main);
    // Three steps for two windows: the dialog, the notice that picking S75 puts over it, and the
    // dialog again once the notice is closed.
    modal
        .Then([&](HWND dialog) {
          ++steps;
          win32::ModelDialog* view = &w.window.modelDialog();
          EXPECT_EQ(dialog, view->hwnd());
          EXPECT_EQ(win32::WindowText(dialog), "Модель:");
          EXPECT_TRUE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
          EXPECT_FALSE(GetWindowLongPtrW(dialog, GWL_STYLE) & (WS_THICKFRAME | WS_MINIMIZEBOX));
          EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
          EXPECT_FALSE(IsWindowEnabled(main));
          // Option4 is the button captioned E71, as the table in
          // ModelDialogControlsStandAtTheirPlaces shows; focus and check must both be on the model
          // in force.
          EXPECT_EQ(GetFocus(), view->Find("Option4"));
          EXPECT_EQ(SendMessageW(view->Find("Option4"), BM_GETCHECK, 0, 0), BST_CHECKED);
          EXPECT_EQ(w.Text("Mobile"), "E71");
          // Centred on its owner.
          RECT own{}, frame{};
          GetWindowRect(main, &own);
          GetWindowRect(dialog, &frame);
          // Midpoints are halved in whole pixels, and frames of odd and even size cannot share an
          // exact centre, hence the tolerance of 1.
          EXPECT_NEAR((frame.left + frame.right) / 2, (own.left + own.right) / 2, 1);
          EXPECT_NEAR((frame.top + frame.bottom) / 2, (own.top + own.bottom) / 2, 1);
          PressButton(view->Find("Option7"));
        })
        .Then([&](HWND notice) {
          ++steps;
          EXPECT_EQ(MessageBoxText(notice), kS75Notice);
          EXPECT_EQ(GetWindow(notice, GW_OWNER), w.window.modelDialog().hwnd());
          // Shown before S75's values are in force.
          EXPECT_EQ(ctx.settings.mn, "E71");
          EXPECT_EQ(w.Text("Mobile"), "E71");
          PressButton(GetDlgItem(notice, IDOK));
        })
        .Then([&](HWND dialog) {
          ++steps;
          win32::ModelDialog* view = &w.window.modelDialog();
          EXPECT_EQ(SendMessageW(view->Find("Option7"), BM_GETCHECK, 0, 0), BST_CHECKED);
          EXPECT_EQ(ctx.settings.mn, "S75");
          EXPECT_EQ(w.Text("Mobile"), "S75");
          // Two picks in one showing, CX70 and then S65: the later one replaces the earlier, and
          // no notice is expected between them, as no step is queued for one.
          PressButton(view->Find("Option2"));
          PressButton(view->Find("Option6"));
          EXPECT_EQ(w.Text("Mobile"), "S65");
          SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        });
    w.window.seam().ShowModelDialog(ctx);
  }
  EXPECT_EQ(steps, 3);
  // S65 outlasts the close box, which therefore does not undo picks. Afterwards the selection is
  // not loaded, and the dialog's window is gone rather than hidden.
  EXPECT_EQ(ctx.settings.mn, "S65");
  EXPECT_FALSE(ctx.selection.loaded());
  EXPECT_EQ(w.window.modelDialog().hwnd(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(main));

  // Shown again: the model in force stays, checked.
  {
    ModalScript modal(main);
    modal.Then([&](HWND dialog) {
      ++steps;
      EXPECT_EQ(SendMessageW(w.window.modelDialog().Find("Option6"), BM_GETCHECK, 0, 0),
                BST_CHECKED);
      EXPECT_EQ(ctx.settings.mn, "S65");
      EXPECT_EQ(w.Text("Mobile"), "S65");
      SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    w.window.seam().ShowModelDialog(ctx);
  }
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(ctx.settings.mn, "S65");
}

// A key as the message loop hands it to the dialog manager of `dialog`.
void PressKey(HWND dialog, WPARAM key) {
  // The message is addressed to the control with the focus, as the keyboard would do it;
  // IsDialogMessageW then decides whether the dialog manager takes the key.
  MSG down{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
  // A message the dialog manager has handled must not be dispatched again, or the control would
  // get the key twice.
  if (!IsDialogMessageW(dialog, &down)) {
    TranslateMessage(&down);
    DispatchMessageW(&down);
  }
  // The focus is asked for anew, because the key going down may have moved it, as an arrow does
  // among options.
  MSG up{GetFocus(), WM_KEYUP, key, 0, 0, {}};
  if (!IsDialogMessageW(dialog, &up)) DispatchMessageW(&up);
}

// Loading a selection creates the model dialog without showing it, which gives real controls to
// measure with no modal loop to answer; Unload destroys it at the end.
TEST(RealDialogs, ModelDialogControlsStandAtTheirPlaces) {
  TestWindow w(true);
  AppContext& ctx = w.window.context();
  ctx.selection.Load(ctx.settings, ctx.seam);
  win32::ModelDialog* view = &w.window.modelDialog();
  ASSERT_NE(view->hwnd(), nullptr);
  EXPECT_FALSE(IsWindowVisible(view->hwnd()));
  const win32::Metrics& metrics = w.window.metrics();
  RECT client{};
  GetClientRect(view->hwnd(), &client);
  // As wide as the form, or as its title needs.
  EXPECT_EQ(client.right, std::max(metrics.Px(1170),
                                   win32::TitleClientWidth(front::ModelForm(), metrics.dpi, true)));
  EXPECT_EQ(client.bottom, metrics.Px(1650));
  // The RECT here holds left, top, width and height, not edges: OKButton's third number, 1215, is
  // smaller than its left, 4680.
  struct Row {
    const char* name;
    const char* caption;
    RECT twips;
  };
  // The options stand 240 twips apart and are 195 high, so 45 lie between neighbours, and the last
  // one ends at 1440 + 195 = 1635, within the client height of 1650.
  const Row rows[] = {
      {"Ok", "OK", {0, 0, 375, 1575}},
      {"Option1", "C75", {480, 0, 735, 195}},
      {"Option2", "CX70", {480, 240, 735, 195}},
      {"Option3", "CX75", {480, 480, 735, 195}},
      {"Option4", "E71", {480, 720, 735, 195}},
      {"Option5", "EL71", {480, 960, 735, 195}},
      {"Option6", "S65", {480, 1200, 735, 195}},
      {"Option7", "S75", {480, 1440, 735, 195}},
      {"OKButton", "OK", {4680, 120, 1215, 375}},
      {"CancelButton", "Cancel", {4680, 600, 1215, 375}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const HWND control = view->Find(row.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(win32::WindowText(control), row.caption);
    const RECT r = RectInParent(control);
    const RECT want =
        metrics.Rect({row.twips.left, row.twips.top, row.twips.right, row.twips.bottom});
    EXPECT_EQ(Box(r), Box(want));
    if (std::string_view(row.name).starts_with("Option")) {
      const win32::TextMeasure measure(w.window.font(), metrics.dpi);
      EXPECT_TRUE(measure.Fits(front::ControlKind::kOption, win32::Widen(row.caption),
                               SIZE{r.right - r.left, r.bottom - r.top}));
    }
  }
  // The two buttons nobody sees lie outside the client area.
  EXPECT_GE(RectInParent(view->Find("OKButton")).left, client.right);
  ctx.selection.Unload();
  EXPECT_EQ(w.window.modelDialog().hwnd(), nullptr);
}

// Every overwrite warning has OK and "Отмена"; Escape and the close box are "Отмена".
TEST(RealDialogs, OverwriteQuestionHasOkAndOtmena) {
  TestWindow w(true);
  enum class By { kOk, kCancel, kEscape, kCloseBox };
  for (const By by : {By::kOk, By::kCancel, By::kEscape, By::kCloseBox}) {
    const bool ok = by == By::kOk;
    SCOPED_TRACE(static_cast<int>(by));
    bool asked = false;
    // Starts as the opposite of what is expected, so the comparison at the end can hold only
    // through the value WarnOverwrite returns.
    bool answer = !ok;
    {
      ModalScript modal(w.window.hwnd());
      modal.Then([&](HWND box) {
        asked = true;
        EXPECT_EQ(win32::WindowText(box), "Kestrel");
        EXPECT_EQ(MessageBoxText(box), "В папке уже существуют\r\nи будут перезаписаны файлы");
        EXPECT_EQ(ChildTexts(box, L"Button"), (std::vector<std::string>{"OK", "Отмена"}));
        EXPECT_FALSE(HasIcon(box));
        switch (by) {
          case By::kOk:
            PressButton(GetDlgItem(box, IDOK));
            break;
          case By::kCancel:
            PressButton(GetDlgItem(box, IDCANCEL));
            break;
          case By::kEscape:
            // The key as the box's own loop receives it, on the focused button.
            PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
            // The lParam of a key-up has bits 30 and 31 set, for a key that was down and is being
            // released, with a repeat count of 1.
            PostMessageW(GetFocus(), WM_KEYUP, VK_ESCAPE, 0xC0000001);
            break;
          case By::kCloseBox:
            SendMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
      });
      answer = w.window.seam().WarnOverwrite("В папке уже существуют\rи будут перезаписаны файлы");
    }
    EXPECT_TRUE(asked);
    EXPECT_EQ(answer, ok);
  }
}

// Each row gives the option checked at first and a way to leave the dialog; closing it other than
// by OK gives nullopt, whatever is checked then.
TEST(RealDialogs, OptionDialogGivesTheCheckedOptionOrNothing) {
  struct Case {
    const char* name;
    std::size_t initial;
    std::function<void(HWND)> answer;
    std::optional<std::size_t> result;
  };
  auto option = [](HWND dialog, const char* text) {
    return ChildWithText(dialog, L"Button", text);
  };
  const char* const kOptions[] = {"8 бит", "16 бит", "32 бита"};
  const Case cases[] = {
      {"OK at once", 0, [](HWND d) { PressButton(ChildWithText(d, L"Button", "OK")); }, 0},
      {"OK at once, the last checked at first", 2,
       [](HWND d) { PressButton(ChildWithText(d, L"Button", "OK")); }, 2},
      {"second option", 0,
       [&](HWND d) {
         PressButton(option(d, "16 бит"));
         PressButton(ChildWithText(d, L"Button", "OK"));
       },
       1},
      {"Отмена", 1,
       [&](HWND d) {
         // A different option is picked before cancelling, so neither the pick (2) nor the initial
         // option (1) may come back.
         PressButton(option(d, "32 бита"));
         PressButton(ChildWithText(d, L"Button", "Отмена"));
       },
       std::nullopt},
      {"close box", 0, [](HWND d) { SendMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, std::nullopt},
  };
  TestWindow w(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<std::size_t> result;
    {
      ModalScript modal(w.window.hwnd());
      modal.Then([&](HWND dialog) {
        EXPECT_EQ(win32::WindowText(dialog), "Тип картинки:");
        EXPECT_EQ(ChildTexts(dialog, L"Button"),
                  (std::vector<std::string>{"8 бит", "16 бит", "32 бита", "OK", "Отмена"}));
        for (std::size_t i = 0; i < std::size(kOptions); ++i) {
          EXPECT_EQ(SendMessageW(option(dialog, kOptions[i]), BM_GETCHECK, 0, 0),
                    i == c.initial ? BST_CHECKED : BST_UNCHECKED);
        }
        EXPECT_FALSE(IsWindowEnabled(w.window.hwnd()));
        c.answer(dialog);
      });
      result =
          w.window.seam().ChooseOption("Тип картинки:", {"8 бит", "16 бит", "32 бита"}, c.initial);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(IsWindowEnabled(w.window.hwnd()));
  }
}

// From the keyboard alone: the checked option has the focus, the arrows move it and the check
// among the options only, Enter is OK.
TEST(RealDialogs, OptionDialogKeysStayWithinTheOptions) {
  struct Case {
    std::size_t initial;
    std::vector<WPARAM> keys;
    std::size_t result;
  };
  // The arrows wrap round. From 0, Up goes to 2 and Left to 1; from 2, Down goes to 0, Right to 1
  // and Up back to 0. With no keys, Enter confirms the initial option.
  const Case cases[] = {
      {1, {}, 1}, {1, {VK_DOWN}, 2}, {0, {VK_UP, VK_LEFT}, 1}, {2, {VK_DOWN, VK_RIGHT, VK_UP}, 0}};
  const std::vector<std::string> options = {"8 бит", "16 бит", "32 бита"};
  TestWindow w(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    std::optional<std::size_t> result;
    {
      ModalScript modal(w.window.hwnd());
      modal.Then([&](HWND dialog) {
        EXPECT_EQ(GetFocus(), ChildWithText(dialog, L"Button", options[c.initial]));
        for (const WPARAM key : c.keys) {
          PressKey(dialog, key);
          const std::string focused = win32::WindowText(GetFocus());
          // The focused caption is looked up among the options first, because OK and "Отмена" are
          // buttons too and an arrow could land on them.
          ASSERT_NE(std::find(options.begin(), options.end(), focused), options.end())
              << "the focus left the options for " << focused;
          EXPECT_EQ(SendMessageW(GetFocus(), BM_GETCHECK, 0, 0), BST_CHECKED);
        }
        PressKey(dialog, VK_RETURN);
      });
      result =
          w.window.seam().ChooseOption("Тип картинки:", {"8 бит", "16 бит", "32 бита"}, c.initial);
    }
    EXPECT_EQ(result, c.result);
  }
}

// The file dialog's name field.
void TypeName(HWND dialog, const std::filesystem::path& name) {
  // The name field is a combo box (cmb13) in some forms of the dialog and a plain edit (edt1) in
  // others; the combo is preferred when present.
  const HWND field =
      GetDlgItem(dialog, cmb13) ? GetDlgItem(dialog, cmb13) : GetDlgItem(dialog, edt1);
  ASSERT_NE(field, nullptr);
  SetWindowTextW(field, name.wstring().c_str());
}
std::string NameField(HWND dialog) {
  const HWND field =
      GetDlgItem(dialog, cmb13) ? GetDlgItem(dialog, cmb13) : GetDlgItem(dialog, edt1);
  return win32::WindowText(field);
}

// The folder a file dialog shows.
std::filesystem::path FolderOf(HWND dialog) {
  wchar_t folder[MAX_PATH] = {};
  SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, reinterpret_cast<LPARAM>(folder));
  return folder;
}

// The blocks share one window and seam and depend on their order: the file opened in the second is
// what the third expects to be proposed, and its folder is where the first save starts.
TEST(RealDialogs, FileDialogsGiveTheConfirmedPathOrNothing) {
  TempDir dir;
  const auto folder = dir / "Прошивки мои";
  std::filesystem::create_directories(folder);
  const auto existing = folder / "фулл.bin";
  WriteFile(existing, Bytes{1, 2, 3});
  TestWindow w(true);
  UserSeam& seam = w.window.seam();
  constexpr char kTitle[] = "Выбирете файл fullflash:";
  constexpr char kFilter[] = "Fullflash files (*.bin)|*.bin";
  constexpr char kGpf2Filter[] = "Graphic Patch File 2(*.gpf2)|*.gpf2";

  {
    SCOPED_TRACE("open, cancelled");
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND dialog) {
      EXPECT_EQ(win32::WindowText(dialog), kTitle);
      EXPECT_EQ(NameField(dialog), "fullflash.bin");
      PressButton(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(seam.OSdialog(DialogType::kOpen, kTitle, kFilter, "fullflash.bin"), std::nullopt);
  }
  {
    SCOPED_TRACE("open, an existing file");
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND dialog) {
      TypeName(dialog, existing);
      PressButton(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(seam.OSdialog(DialogType::kOpen, kTitle, kFilter, "fullflash.bin"), existing);
  }
  {
    SCOPED_TRACE("open refuses a missing file");
    ModalScript modal(w.window.hwnd());
    modal
        .Then([&](HWND dialog) {
          // It proposes the fullflash chosen last, in its folder.
          EXPECT_EQ(NameField(dialog), PathText(existing.filename()));
          EXPECT_EQ(FolderOf(dialog), folder);
          // The dialog refuses the name with a box of its own and stays open, so the script needs
          // a step for the complaint and one more to cancel the dialog.
          TypeName(dialog, folder / "нет такого.bin");
          PressButton(GetDlgItem(dialog, IDOK));
        })
        .Then([&](HWND complaint) { PressButton(GetDlgItem(complaint, IDOK)); })
        .Then([&](HWND dialog) {
          EXPECT_EQ(win32::WindowText(dialog), kTitle);
          PressButton(GetDlgItem(dialog, IDCANCEL));
        });
    EXPECT_EQ(seam.OSdialog(DialogType::kOpen, kTitle, kFilter, "fullflash.bin"), std::nullopt);
  }
  {
    SCOPED_TRACE("save, a new name, nothing asked");
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND dialog) {
      // Unlike the open dialog, saving proposes the name passed in, but it starts in the folder of
      // the last file opened.
      EXPECT_EQ(NameField(dialog), "xxx.bin");
      EXPECT_EQ(FolderOf(dialog), folder);
      TypeName(dialog, folder / "новый.bin");
      PressButton(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(seam.OSdialog(DialogType::kSave, "Куда:", kFilter, "xxx.bin"), folder / "новый.bin");
  }
  {
    SCOPED_TRACE("save over an existing file, nothing asked");
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND dialog) {
      // With one step queued, a question about overwriting would find nobody to answer it; that
      // question is a separate call, WarnOverwrite.
      TypeName(dialog, existing);
      PressButton(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(seam.OSdialog(DialogType::kSave, "Куда:", kFilter, "xxx.bin"), existing);
  }
  {
    SCOPED_TRACE("save without an extension takes the filter's");
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND dialog) {
      TypeName(dialog, folder / "картинка");
      PressButton(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(seam.OSdialog(DialogType::kSave, "Куда:", kGpf2Filter, "xxx.gpf2"),
              folder / "картинка.gpf2");
  }
}

// The text of the selected item of a tree view.
std::string SelectedItemText(HWND tree) {
  // Without a selection the result is empty, which the waiting loops below take as not there yet.
  const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!item) return {};
  wchar_t text[MAX_PATH] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = text;
  data.cchTextMax = MAX_PATH;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
  return win32::Narrow(text);
}

// The folder tree of a folder browser, wherever it stands in it.
HWND TreeOf(HWND browser) {
  HWND tree = nullptr;
  // EnumChildWindows goes down through all levels, so the tree is found even inside a nested
  // container; returning FALSE stops at the first one, and null means there is none.
  EnumChildWindows(
      browser,
      [](HWND child, LPARAM found) -> BOOL {
        if (ClassOf(child) != "SysTreeView32") return TRUE;
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tree));
  return tree;
}

// Shows the browser three times: cancelled, confirmed, and once more to see that the folder
// confirmed in the second showing is selected in the third. So the last two blocks cannot change
// places.
TEST(RealDialogs, FolderBrowserGivesTheChosenFolderOrNothing) {
  TempDir dir;
  const auto folder = dir / "Картинки телефона";
  std::filesystem::create_directories(folder);
  TestWindow w(true);
  UserSeam& seam = w.window.seam();
  constexpr char kPrompt[] = "Выбирете папку слдержащую GPFки";
  {
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND browser) {
      EXPECT_NE(ChildWithText(browser, L"Static", kPrompt), nullptr);
      // The button that makes a new folder (the shell's own control id).
      const HWND newFolder = GetDlgItem(browser, 0x3746);
      EXPECT_NE(newFolder, nullptr) << "buttons: " << ChildTexts(browser, L"Button").size();
      EXPECT_TRUE(IsWindowVisible(newFolder));
      PressButton(GetDlgItem(browser, IDCANCEL));
    });
    EXPECT_EQ(seam.fBrowseForFolder(kPrompt), std::filesystem::path());
  }
  {
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND browser) {
      // The folder is chosen as the user would find it in the tree; on a busy machine the
      // browser may take a while before it finds it.
      const HWND tree = TreeOf(browser);
      ASSERT_NE(tree, nullptr);
      // At most 60 rounds of 200 ms, about 12 s; the request is sent again in each round, since
      // one made before the tree is filled may find nothing.
      for (int attempt = 0; attempt < 60 && SelectedItemText(tree) != "Картинки телефона";
           ++attempt) {
        // TRUE says that lParam is a path string; FALSE would mean an item ID list.
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE,
                     reinterpret_cast<LPARAM>(folder.wstring().c_str()));
        // Messages must run between attempts, or the browser could not fill its tree and the
        // selection would never appear.
        PumpFor(200);
      }
      EXPECT_EQ(SelectedItemText(tree), "Картинки телефона");
      PressButton(GetDlgItem(browser, IDOK));
    });
    EXPECT_EQ(seam.fBrowseForFolder(kPrompt), folder);
  }
  {
    // The next browser starts at the folder chosen last.
    ModalScript modal(w.window.hwnd());
    modal.Then([&](HWND browser) {
      const HWND tree = TreeOf(browser);
      // Here nothing sets the selection: the loop only waits, so the folder must have been passed
      // in by the seam itself.
      for (int attempt = 0; attempt < 60 && SelectedItemText(tree) != "Картинки телефона";
           ++attempt) {
        PumpFor(200);
      }
      EXPECT_EQ(SelectedItemText(tree), "Картинки телефона");
      PressButton(GetDlgItem(browser, IDCANCEL));
    });
    // Cancelling gives an empty path even though a folder stood selected.
    EXPECT_EQ(seam.fBrowseForFolder(kPrompt), std::filesystem::path());
  }
}

}  // namespace
}  // namespace kestrel::testing

/*
 * Pins down what choosing a model writes into WorkSettings, what it reports through the seam, and
 * when it must do neither. The expected rows are spelled out as Profile values, and ProfileOf
 * flattens live settings into the same shape, so one comparison covers the texts and the layout
 * together. ScriptedSeam records events in order and calls onEvent during the call under test,
 * which lets a test see the settings at that very moment. The earlier tests call ApplyProfile
 * directly; the later ones go through ModelSelection, where Select loads first if needed and
 * Unload leaves the settings alone.
 */
#include "core/model_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "core/codecs.h"
#include "core/model_profile.h"
#include "core/work_settings.h"
#include "scripted_seam.h"

namespace kestrel {
namespace {

using testing::ScriptedSeam;
using Kind = ScriptedSeam::Kind;

// Compared whole with the recorded message, so a change of wording in the code under test has to
// be repeated here.
constexpr const char* kS75Notice = "Создание PIT таблицы для этой модели пока не поддерживается";

// The profile fields of the working settings, so that whole states compare at once.
struct Profile {
  // The addresses stay text, hexadecimal digits without a prefix, so a lost leading zero shows up
  // as a difference.
  std::string mn, startPIT, startPB, endPB;
  int picnum;
  std::string gpf;
  int lastplen;
  // Compares member by member. A field added to Profile joins the comparison by itself, but
  // ProfileOf must fill it and operator<< must print it, or a failure will be hard to read.
  bool operator==(const Profile&) const = default;
};

// GoogleTest finds this through argument-dependent lookup and prints readable rows on a mismatch
// instead of raw bytes, so it has to stay in Profile's namespace.
std::ostream& operator<<(std::ostream& os, const Profile& p) {
  return os << p.mn << ' ' << p.startPIT << ' ' << p.startPB << ' ' << p.endPB << ' ' << p.picnum
            << ' ' << p.gpf << ' ' << p.lastplen;
}

// The values are matched to Profile's members by position. Two swapped texts would still compile,
// so keep this order in step with the struct. picnum and lastplen come from the layout, the others
// from the settings themselves.
Profile ProfileOf(const WorkSettings& s) {
  return {s.mn, s.startPIT, s.startPB, s.endPB, s.layout.picnum, s.gpf, s.layout.lastplen};
}

// The seven models as the firmware has them, written out here independently of the table.
const Profile kC75{"C75", "0F80024", "0F82B6C", "106569E", 1365, ".gpf", 2401};
const Profile kCX70{"CX70", "0DA0024", "0DA2A44", "0E9C079", 1328, ".gpf", 131};
const Profile kCX75{"CX75", "10C0024", "10C2B74", "11AF58E", 1366, ".gpf", 2401};
// Differs from EL71 in the name and endPB alone, which the E71 to EL71 test below relies on.
const Profile kE71{"E71", "1B01958", "1B07068", "1FA3957", 1700, ".gpf2", 846};
const Profile kEL71{"EL71", "1B01958", "1B07068", "1FEBA47", 1700, ".gpf2", 846};
const Profile kS65{"S65", "0DA0024", "0DA2784", "0E78710", 1240, ".gpf", 131};
const Profile kS75{"S75", "19A17EC", "19A5854", "1BB40DA", 1755, ".gpf", 277};
// The position here is the row number in ModelTable(), so the order is part of what is tested. The
// array copies the constants above and must stay below them, because objects in one file are
// initialised in order of definition.
const Profile kRows[] = {kC75, kCX70, kCX75, kE71, kEL71, kS65, kS75};

// Positions in kRows, to be changed together with it: kRows[4] is EL71, for example.
constexpr std::size_t kC75Row = 0, kE71Row = 3, kEL71Row = 4, kS65Row = 5, kS75Row = 6;

// What default-constructed settings must look like, and also the "no model yet" starting state
// further down.
const Profile kEmpty{"", "", "", "", 0, "", 0};

TEST(WorkSettingsTest, StartsWithNoModelAndNoFullflash) {
  const WorkSettings settings;
  EXPECT_EQ(ProfileOf(settings), kEmpty);
  EXPECT_TRUE(settings.ffName.empty());
  EXPECT_FALSE(settings.HasProfile());
  const ModelSelection selection;
  EXPECT_FALSE(selection.loaded());
}

TEST(ModelTableTest, RowsInDialogOrderAndFoundByExactName) {
  // The table has seven rows, yet FindModelRow also finds names beyond them, such as C81 further
  // down. Its result is therefore not always an index into ModelTable().
  ASSERT_EQ(ModelTable().size(), std::size(kRows));
  for (std::size_t row = 0; row < std::size(kRows); ++row) {
    EXPECT_EQ(FindModelRow(kRows[row].mn), row) << kRows[row].mn;
  }
  EXPECT_EQ(kDefaultModelRow, kE71Row);
  // Near misses: empty, wrong case, a mere prefix, a trailing space, an inner space. The lookup
  // must not trim, fold case or accept part of a name.
  for (const char* name : {"", "c75", "E7", "E71 ", "S 75"}) {
    EXPECT_EQ(FindModelRow(name), std::nullopt) << '"' << name << '"';
  }
}

TEST(ApplyProfileTest, EachRowSetsExactlyItsValuesThenMobile) {
  for (std::size_t row = 0; row < std::size(kRows); ++row) {
    // Starts from no model, from a row without a notice and from the one with it. S65 and S75 also
    // get applied over themselves, and Mobile is still expected then: skipping a repeated choice
    // is the work of ModelSelection, not of ApplyProfile.
    for (const Profile& before : {kEmpty, kS65, kS75}) {
      SCOPED_TRACE(kRows[row].mn + " over '" + before.mn + "'");
      WorkSettings settings;
      settings.ffName = "/flash/ff.bin";
      settings.mn = before.mn;
      settings.startPIT = before.startPIT;
      settings.startPB = before.startPB;
      settings.endPB = before.endPB;
      settings.gpf = before.gpf;
      // The texts and the layout are separate parts of the settings, so both must describe the
      // same earlier model. picnum and lastplen are read back from the layout and enter through
      // it.
      settings.layout = LayoutOfTexts(before.startPIT, before.startPB, before.endPB, before.picnum,
                                      before.gpf, before.lastplen);
      ScriptedSeam seam;
      std::vector<Profile> atMobile;
      // Runs inside ApplyProfile, so a Mobile event sent before the last field was written would
      // leave a half-changed profile in atMobile.
      seam.onEvent = [&](const ScriptedSeam::Event& event) {
        if (event.kind == Kind::kMobile) atMobile.push_back(ProfileOf(settings));
      };

      ApplyProfile(ModelTable()[row], settings, seam);

      EXPECT_EQ(ProfileOf(settings), kRows[row]);
      EXPECT_EQ(settings.ffName, "/flash/ff.bin");
      // Mobile is set once the fields are; only S75 shows a notice, before everything.
      EXPECT_EQ(atMobile, std::vector<Profile>{kRows[row]});
      std::vector<Kind> kinds;
      for (const auto& event : seam.events()) kinds.push_back(event.kind);
      if (row == kS75Row) {
        EXPECT_EQ(kinds, (std::vector<Kind>{Kind::kMessage, Kind::kMobile}));
        EXPECT_EQ(seam.Messages(), std::vector<std::string>{kS75Notice});
        EXPECT_EQ(seam.events().front().title, "Kestrel");
      } else {
        EXPECT_EQ(kinds, std::vector<Kind>{Kind::kMobile});
      }
      EXPECT_EQ(seam.LastText(Kind::kMobile), kRows[row].mn);
    }
  }
}

TEST(ApplyProfileTest, S75NoticeComesWhileThePreviousProfileIsStillInForce) {
  WorkSettings settings;
  ScriptedSeam seam;
  // Runs before onEvent is set, so the C75 step adds nothing to atNotice.
  ApplyProfile(ModelTable()[kC75Row], settings, seam);
  std::vector<Profile> atNotice;
  std::string mobileAtNotice;
  seam.onEvent = [&](const ScriptedSeam::Event& event) {
    if (event.kind == Kind::kMessage) {
      atNotice.push_back(ProfileOf(settings));
      mobileAtNotice = seam.LastText(Kind::kMobile);
    }
  };

  ApplyProfile(ModelTable()[kS75Row], settings, seam);

  // One entry, still entirely C75: the notice comes once and before the first field changes.
  EXPECT_EQ(atNotice, std::vector<Profile>{kC75});
  EXPECT_EQ(mobileAtNotice, "C75");
  EXPECT_EQ(ProfileOf(settings), kS75);
  EXPECT_EQ(seam.LastText(Kind::kMobile), "S75");
}

TEST(ApplyProfileTest, El71AfterE71ChangesOnlyEndPbAndName) {
  WorkSettings settings;
  ScriptedSeam seam;
  ApplyProfile(ModelTable()[kE71Row], settings, seam);
  // Starts from what E71 really left behind and changes two fields, so a difference anywhere else
  // fails the comparison.
  Profile expected = ProfileOf(settings);
  expected.endPB = "1FEBA47";
  expected.mn = "EL71";

  ApplyProfile(ModelTable()[kEL71Row], settings, seam);

  EXPECT_EQ(ProfileOf(settings), expected);
  EXPECT_EQ(seam.Texts(Kind::kMobile), (std::vector<std::string>{"E71", "EL71"}));
}

// Loading applies E71 only while no model was ever in force; a model in force stays and its
// row is the selected one, with nothing applied (no Mobile text, no S75 notice).
TEST(ModelSelectionTest, LoadKeepsTheModelInForceAndAppliesE71OnlyWithoutOne) {
  for (std::size_t row = 0; row < std::size(kRows); ++row) {
    SCOPED_TRACE(kRows[row].mn);
    WorkSettings settings;
    settings.ffName = "ff.bin";
    ScriptedSeam seam;
    ModelSelection selection;
    // On a fresh selection this loads first, which applies E71, and then applies the row. The
    // events counted below therefore start after this set-up.
    selection.Select(row, settings, seam);
    ASSERT_EQ(ProfileOf(settings), kRows[row]);
    selection.Unload();
    ASSERT_EQ(ProfileOf(settings), kRows[row]) << "unload keeps the settings";
    ASSERT_FALSE(selection.loaded());
    const std::size_t before = seam.events().size();

    selection.Load(settings, seam);

    EXPECT_TRUE(selection.loaded());
    EXPECT_EQ(selection.selected(), row);
    EXPECT_EQ(ProfileOf(settings), kRows[row]);
    EXPECT_EQ(settings.ffName, "ff.bin");
    EXPECT_EQ(seam.events().size(), before);
  }
  // Here nothing was ever applied, so loading has to fall back to the default row.
  WorkSettings settings;
  ScriptedSeam seam;
  ModelSelection selection;
  selection.Load(settings, seam);
  EXPECT_EQ(selection.selected(), kE71Row);
  EXPECT_EQ(ProfileOf(settings), kE71);
  EXPECT_EQ(seam.Texts(Kind::kMobile), std::vector<std::string>{"E71"});
}

TEST(ModelSelectionTest, SelectLoadsFirstThenAppliesTheRow) {
  struct Case {
    bool s65InForce;  // from an earlier selection, since unloaded
    std::size_t row;
    std::vector<std::string> mobile;  // Mobile texts, in order
  };
  // In the first case the settings are empty: loading applies E71, then the chosen row gives C75.
  // In the fourth, loading finds S65 in force and applies nothing, so C75 is the only text.
  const Case cases[] = {
      {false, kC75Row, {"E71", "C75"}},
      {false, kE71Row, {"E71"}},  // loading already selected and applied E71
      {false, kS75Row, {"E71", "S75"}},
      {true, kC75Row, {"C75"}},
      {true, kE71Row, {"E71"}},
      {true, kS65Row, {}},  // S65 stays selected and in force
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kRows[c.row].mn + (c.s65InForce ? " after S65" : ""));
    WorkSettings settings;
    ScriptedSeam seam;
    // Leaves the settings as an earlier, since unloaded selection would, without a ModelSelection
    // object being involved.
    if (c.s65InForce) ApplyProfile(ModelTable()[kS65Row], settings, seam);
    ModelSelection selection;
    const std::size_t before = seam.Texts(Kind::kMobile).size();

    selection.Select(c.row, settings, seam);

    EXPECT_TRUE(selection.loaded());
    EXPECT_EQ(selection.selected(), c.row);
    EXPECT_EQ(ProfileOf(settings), kRows[c.row]);
    const auto mobile = seam.Texts(Kind::kMobile);
    // Cuts off the text from the set-up. With S65 in force, before is 1, so reselecting S65 leaves
    // an empty list.
    EXPECT_EQ(std::vector<std::string>(mobile.begin() + before, mobile.end()), c.mobile);
  }
}

// Decided: picking the row that is already selected applies nothing, so S75's notice is not
// shown a second time; picking it again after another row shows it again.
TEST(ModelSelectionTest, ReselectingTheSelectedRowAppliesNothing) {
  WorkSettings settings;
  ScriptedSeam seam;
  ModelSelection selection;
  selection.Select(kS75Row, settings, seam);
  ASSERT_EQ(seam.Messages().size(), 1u);
  const std::size_t before = seam.events().size();

  selection.Select(kS75Row, settings, seam);
  EXPECT_EQ(seam.events().size(), before);
  EXPECT_EQ(ProfileOf(settings), kS75);

  // C75 in between makes the next S75 a real change, so the total becomes two notices; the
  // repeated pick above added none.
  selection.Select(kC75Row, settings, seam);
  selection.Select(kS75Row, settings, seam);
  EXPECT_EQ(seam.Messages(), (std::vector<std::string>{kS75Notice, kS75Notice}));
  EXPECT_EQ(ProfileOf(settings), kS75);
}

TEST(ModelSelectionTest, UnloadKeepsTheSettingsAndTheNextUseKeepsTheModel) {
  WorkSettings settings;
  ScriptedSeam seam;
  ModelSelection selection;
  selection.Select(kC75Row, settings, seam);
  selection.Unload();
  EXPECT_FALSE(selection.loaded());
  EXPECT_EQ(ProfileOf(settings), kC75);
  EXPECT_EQ(seam.LastText(Kind::kMobile), "C75");

  // The next use finds C75 in force and selected: nothing is applied anew.
  selection.Select(kC75Row, settings, seam);
  // Had Unload cleared the settings, the second Select would have added another E71 and C75.
  EXPECT_EQ(seam.Texts(Kind::kMobile), (std::vector<std::string>{"E71", "C75"}));
  EXPECT_EQ(ProfileOf(settings), kC75);
}

// The rows beyond the seven and a family's layout: only the table's place is known, the rest is
// measured in the fullflash; the dialog's extra row follows them.
TEST(ModelSelectionTest, AMeasuredRowOrAFamilyIsTheExtraRow) {
  WorkSettings settings;
  ScriptedSeam seam;
  ModelSelection selection;
  const std::size_t c81 = *FindModelRow("C81");
  selection.Select(c81, settings, seam);
  // Start, picture count and suffix are known in advance; the two PB addresses stay empty and
  // lastplen 0, as they have to be measured.
  EXPECT_EQ(ProfileOf(settings), (Profile{"C81", "1B017EC", "", "", 1521, ".gpf", 0}));
  EXPECT_TRUE(settings.layout.fromFullflash);
  // The same address as the text "1B017EC", read as hexadecimal.
  EXPECT_EQ(settings.layout.startPIT, 0x1B017ECu);
  EXPECT_EQ(settings.layout.entrySize, 8u);
  EXPECT_EQ(selection.extra(), c81);

  selection.Select(kC75Row, settings, seam);
  EXPECT_EQ(ProfileOf(settings), kC75);
  EXPECT_FALSE(settings.layout.fromFullflash);
  // Choosing an ordinary row moves the selection but leaves the extra row in place.
  EXPECT_EQ(selection.extra(), c81);

  const auto families = ModelFamilies();
  const auto family = std::find_if(families.begin(), families.end(),
                                   [](const ModelFamily& f) { return f.startPIT == "0DA0024"; });
  ASSERT_NE(family, families.end());
  // Rows 1 and 5 are CX70 and S65, which share the start 0DA0024 in kRows.
  EXPECT_EQ(family->rows,
            (std::vector<std::size_t>{1, 5, *FindModelRow("C65"), *FindModelRow("CX65"),
                                      *FindModelRow("M65"), *FindModelRow("SL65")}));
  EXPECT_EQ(family->leastPictures, 1148);  // SL65's
  // The name comes from the caller, the start from the family. The expected picnum is 1147, one
  // below the family's leastPictures of 1148.
  selection.SelectFamily(*family, "C66", settings, seam);
  EXPECT_EQ(ProfileOf(settings), (Profile{"C66", "0DA0024", "", "", 1147, ".gpf", 0}));
  EXPECT_TRUE(settings.layout.fromFullflash);
  EXPECT_EQ(selection.selected(), ModelSelection::kFamilyRow);
  // The family has taken the place that C81 held: there is one extra row at a time.
  EXPECT_EQ(selection.extra(), ModelSelection::kFamilyRow);

  // Picked again after another row, the family's layout comes back under its name.
  selection.Select(kS65Row, settings, seam);
  selection.Select(ModelSelection::kFamilyRow, settings, seam);
  EXPECT_EQ(settings.mn, "C66");
  EXPECT_EQ(seam.Texts(Kind::kMobile),
            (std::vector<std::string>{"E71", "C81", "C75", "C66", "S65", "C66"}));

  // Loading again keeps the family's layout in force, and the dialog's extra row with it.
  selection.Unload();
  const std::size_t mobiles = seam.Texts(Kind::kMobile).size();
  selection.Load(settings, seam);
  EXPECT_EQ(selection.selected(), ModelSelection::kFamilyRow);
  EXPECT_EQ(selection.extra(), ModelSelection::kFamilyRow);
  EXPECT_EQ(seam.Texts(Kind::kMobile).size(), mobiles);
}

}  // namespace
}  // namespace kestrel

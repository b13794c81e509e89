#include "flash/added_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "core/codecs.h"
#include "core/model_profile.h"
#include "flash/fullflash_pictures.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

using AddedTableTest = FlashCommandTest;

// The profile layout of a model, as the commands read a fullflash in it.
PictureLayout Layout(std::string_view model) {
  const ModelProfile& p = ModelTable()[*FindModelRow(model)];
  return LayoutOfTexts(p.startPIT, p.startPB, p.endPB, p.picnum, p.gpf, p.lastplen);
}

struct Found {
  std::uint32_t count;
  std::uint32_t first;
  bool assumed;
};

// What stands at the added table's offset decides: a run of entries whose pictures lie whole
// in the file, numbered from the model's known first number (by model name, rows of the model
// table or not) or from picnum + 1.
TEST_F(AddedTableTest, FoundByWhatStandsThereAndNumberedForTheModel) {
  struct Case {
    const char* what;
    const char* model;    // the fullflash's
    const char* numbers;  // the model name it is numbered for
    std::function<void(FullflashBuilder&)> change;
    std::optional<Found> found;
    int picnum = 0;  // of the layout, when not the model's: a sibling's measured table
  };
  const Case cases[] = {
      {"CX70, one picture", "CX70", "CX70", [](FullflashBuilder& ff) { ff.AddedTable(1); },
       Found{1, 1330, false}},
      {"S65, 57 pictures", "S65", "S65", [](FullflashBuilder& ff) { ff.AddedTable(57); },
       Found{57, 1242, false}},
      {"CX75, 100 pictures", "CX75", "CX75", [](FullflashBuilder& ff) { ff.AddedTable(100); },
       Found{100, 1367, false}},
      {"CX65 by name", "CX70", "CX65", [](FullflashBuilder& ff) { ff.AddedTable(4); },
       Found{4, 1324, false}, 1320},
      {"SL65 by name", "S65", "SL65", [](FullflashBuilder& ff) { ff.AddedTable(2); },
       Found{2, 1228, false}, 1148},
      {"M75 by name", "CX75", "M75", [](FullflashBuilder& ff) { ff.AddedTable(2); },
       Found{2, 1346, false}, 1345},
      {"a first number among the own pictures", "CX70", "CX65",
       [](FullflashBuilder& ff) { ff.AddedTable(4); }, Found{4, 1329, true}},
      {"no known first number", "S75", "S75", [](FullflashBuilder& ff) { ff.AddedTable(3); },
       Found{3, 1756, true}},
      {"no model", "CX70", "", [](FullflashBuilder& ff) { ff.AddedTable(3); },
       Found{3, 1329, true}},
      {"the last picture cut by the end of the file", "CX70", "CX70",
       [](FullflashBuilder& ff) {
         ff.AddedTable(10);
         ff.FileSize(ff.addedPicture(6).offset + 10);
       },
       Found{6, 1330, false}},
      {"clean", "CX70", "CX70", [](FullflashBuilder&) {}, std::nullopt},
      {"free flash", "S65", "S65",
       [](FullflashBuilder& ff) { ff.Fill(FullflashBuilder::kAddedTableAt, 0x10000); },
       std::nullopt},
      {"12-byte entries", "E71", "E71", [](FullflashBuilder& ff) { ff.AddedTable(5); },
       std::nullopt},
      {"the file ends before it", "CX70", "CX70",
       [](FullflashBuilder& ff) { ff.FileSize(FullflashBuilder::kAddedTableAt + 4); },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullflashBuilder ff(c.model);
    c.change(ff);
    const auto path = dir / "ff.bin";
    ff.Write(path);
    InputFile flash(path);
    PictureLayout layout = Layout(c.model);
    if (c.picnum > 0) layout.picnum = c.picnum;
    const std::optional<AddedTable> table = FindAddedTable(flash, layout, c.numbers);
    ASSERT_EQ(table.has_value(), c.found.has_value());
    if (!table) continue;
    EXPECT_EQ(table->start, 0xFD0050u);
    EXPECT_EQ(table->count, c.found->count);
    EXPECT_EQ(table->firstNumber, c.found->first);
    EXPECT_EQ(table->numberingAssumed, c.found->assumed);
    const Bytes entries = ff.AddedTableBytes();
    EXPECT_EQ(table->entries, Bytes(entries.begin(), entries.begin() + 8 * c.found->count));
  }
}

// An entry that points into the table's own entries, or whose picture cannot lie whole in the
// file, ends the run there.
TEST_F(AddedTableTest, TheRunEndsAtTheFirstEntryWithoutAPicture) {
  struct Case {
    const char* what;
    std::uint32_t address;  // given to entry 3
  };
  const Case cases[] = {
      {"into the table", 0xA0000000 + 0xFD0050 + 8},
      {"its own entry", 0xA0000000 + 0xFD0050 + 24},
      {"past the file", 0xA0000000 + (32u << 20) - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullflashBuilder ff("CX70");
    ff.AddedTable(8);
    ff.Write(dir / "ff.bin");
    {
      // Entry 3's address bytes, least significant first.
      std::fstream file(dir / "ff.bin", std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(static_cast<std::streamoff>(FullflashBuilder::kAddedTableAt + 3 * 8 + 4));
      for (int i = 0; i < 4; ++i) file.put(static_cast<char>(c.address >> (8 * i)));
    }
    InputFile flash(dir / "ff.bin");
    const auto table = FindAddedTable(flash, Layout("CX70"), "CX70");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->count, 3u);
  }
}

}  // namespace
}  // namespace kestrel::testing

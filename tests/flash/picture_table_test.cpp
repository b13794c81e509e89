// The picture table of the opened fullflash: the check that it is where the model in force keeps
// it, and the search for it near there when another firmware version moved it.
#include "flash/picture_table.h"

#include <gtest/gtest.h>

#include "core/codecs.h"
#include "fault_fixtures.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

TEST(PictureTableCheck, AnAddressIsInsideWhenItIsTheBasePlusAnOffsetBelowTheSize) {
  constexpr std::uint64_t kSize = 0x2000000;
  struct Case {
    std::uint32_t address;
    bool inside;
  };
  const Case cases[] = {
      {0xA0000000, true},  {0xA1FFFFFF, true},  {0xA2000000, false},
      {0x9FFFFFFF, false}, {0x00F82B6C, false}, {0xB0F82B6C, false},
  };
  for (const Case& c : cases) {
    const auto bytes = AddressBytes(c.address, static_cast<std::uint8_t>(c.address >> 24));
    EXPECT_EQ(AddressInsideFullflash(bytes.data(), kSize), c.inside) << std::hex << c.address;
  }
  // Only whole entries count.
  const Bytes pit = {1, 1, 0x85, 0, 0x00, 0x00, 0x00, 0xA0, 1, 1, 0x85, 0, 0x00, 0x00, 0x00};
  EXPECT_EQ(EntriesInsideFullflash(pit, 8, kSize), 1u);
}

class PictureTableCheckTest : public FlashCommandTest {
 protected:
  // The refusal for the fullflash open in `run` and the model in force there.
  static std::string Refusal(const AppContext& run) {
    return "Таблица картинок файла " + PathText(run.settings.ffName) +
           " не там, где её держит модель " + run.settings.mn + " (startPIT " +
           run.settings.startPIT +
           "): это fullflash другой модели или другой версии прошивки. Ничего не записано.";
  }
};

TEST_F(PictureTableCheckTest, AFullflashOfAnotherModelIsRefusedBeforeAnyDialog) {
  struct Case {
    const char* flashModel;
    const char* inForce;
  };
  // CX70 and S65, E71 and EL71 share their table's place and layout: no case of these.
  const Case cases[] = {{"C75", "E71"}, {"E71", "C75"}, {"S75", "CX75"}, {"CX70", "S75"}};
  const std::pair<const char*, Outcome (*)(AppContext&)> commands[] = {{"extract", ExtractPictures},
                                                                       {"save", SavePitAndPb}};
  for (const Case& c : cases) {
    for (const auto& [name, command] : commands) {
      SCOPED_TRACE(std::string(c.flashModel) + " with " + c.inForce + ", " + name);
      ScriptedSeam fresh;  // no dialog answer queued: asking for one fails the test
      AppContext run(fresh);
      const auto folder = Folder(std::string(c.flashModel) + " " + c.inForce + " " + name);
      const auto flash = folder / "фулл флеш.bin";
      FullflashBuilder(c.flashModel).Write(flash);
      run.settings.ffName = flash;
      PutInForce(run, c.inForce);
      const NothingLost guard(folder);
      EXPECT_EQ(command(run), Outcome::kStopped);
      EXPECT_EQ(fresh.Messages(), std::vector<std::string>{Refusal(run)});
      EXPECT_TRUE(fresh.EventsOf(Kind::kSaveDialog).empty());
      guard.Check();
    }
  }
}

TEST_F(PictureTableCheckTest, ADamagedTagWithTheModelsLayoutStillWorks) {
  FullflashBuilder ff("CX75");
  ff.Tag("X99");
  Open(ff);
  const auto out = Folder("Картинки");
  seam.AnswerSave(out / "xxx.gpf");
  EXPECT_EQ(ExtractPictures(ctx), Outcome::kDone);
  EXPECT_EQ(FileCount(out), static_cast<std::size_t>(ff.picnum()) + 1);
  seam.AnswerSave(out / "xxx.bin");
  EXPECT_EQ(SavePitAndPb(ctx), Outcome::kDone);
  EXPECT_EQ(ReadWholeFile(out / "PIT_CX75.bin"), ff.PitBytes());
}

TEST_F(PictureTableCheckTest, HalfTheEntriesInsideTheFileIsEnough) {
  // C75 has 1366 entries: 683 pointing outside still pass, 684 do not. The outside ones
  // take turns among the ways an address misses the file.
  const std::uint32_t outside[] = {0x00F82B6C, 0xB0F82B6C, 0xA2000000, 0x9FFFFFF0};
  for (const int missing : {683, 684}) {
    SCOPED_TRACE(missing);
    ScriptedSeam fresh;
    AppContext run(fresh);
    FullflashBuilder ff("C75");
    for (int n = 0; n < missing; ++n) ff.RawAddress(n, outside[n % 4]);
    const auto flash = dir / ("C75 " + std::to_string(missing) + ".bin");
    ff.Write(flash);
    run.settings.ffName = flash;
    PutInForce(run, "C75");
    if (missing == 683) {
      const auto out = Folder("PIT и PB");
      fresh.AnswerSave(out / "xxx.bin");
      EXPECT_EQ(SavePitAndPb(run), Outcome::kDone);
      EXPECT_EQ(ReadWholeFile(out / "PIT_C75.bin"), ff.PitBytes());
    } else {
      EXPECT_EQ(SavePitAndPb(run), Outcome::kStopped);
      EXPECT_EQ(fresh.Messages(), std::vector<std::string>{Refusal(run)});
    }
  }
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  OutputFile out(path);
  out.Write(bytes);
  out.Commit();
}

// A small fullflash made by hand: entries laid out by patterns ('P' a plausible entry, 'I' one
// with sX 0, '.' zero bytes) at given offsets, for a model whose table of 10 entries is
// expected at 0x1000.
struct HandMadeFlash {
  static constexpr std::uint64_t kOwn = 0x1000;
  static PictureLayout Model(const char* gpf = ".gpf") {
    return LayoutOfTexts("0001000", "0001800", "0001F00", 9, gpf, 16);
  }
  static std::filesystem::path Write(const std::filesystem::path& path,
                                     const std::vector<std::pair<std::uint64_t, std::string>>& runs,
                                     const char* gpf = ".gpf") {
    const std::string_view magic = MagicForKind(gpf);
    const std::size_t size = PitEntrySize(magic);
    Bytes bytes(0x2000, 0);
    for (const auto& [offset, pattern] : runs) {
      for (std::size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] == '.') continue;
        const PitEntry entry{static_cast<std::uint8_t>(pattern[k] == 'P' ? 2 : 0),
                             3,
                             {0x85, 0},
                             AddressBytes(0xA0001800 + 16 * static_cast<std::uint32_t>(k), 0xA0)};
        EncodePitEntry(entry, magic, bytes.data() + offset + k * size);
      }
    }
    WriteFile(path, bytes);
    return path;
  }
};

TEST(FindPictureTable, RunsBeginAtAPlausibleEntryAndEndAtTwoImplausibleOnes) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint64_t, std::string>> runs;
    PitRun own;
    PitRun longest;
    const char* gpf = ".gpf";
  };
  constexpr std::uint64_t kOwn = HandMadeFlash::kOwn;
  const Case cases[] = {
      {"nothing anywhere", {}, {kOwn, 0}, {kOwn, 0}},
      {"own table", {{kOwn, "PPPP"}}, {kOwn, 4}, {kOwn, 4}},
      {"one implausible entry inside", {{kOwn, "PPIPP"}}, {kOwn, 5}, {kOwn, 5}},
      {"two in a row end it", {{kOwn, "PPIIPPP"}}, {kOwn, 2}, {kOwn + 32, 3}},
      {"trailing implausible entries", {{kOwn, "PPPI"}}, {kOwn, 3}, {kOwn, 3}},
      {"an implausible first entry", {{kOwn, "IPPP"}}, {kOwn, 0}, {kOwn + 8, 3}},
      {"a tie keeps the own", {{kOwn, "PPP"}, {0xE00, "PPP"}}, {kOwn, 3}, {kOwn, 3}},
      {"a longer one elsewhere", {{kOwn, "PPP"}, {0xE00, "PPPP"}}, {kOwn, 3}, {0xE00, 4}},
      {"of two, the nearer", {{0xE00, "PPP"}, {0x1100, "PPP"}}, {kOwn, 0}, {0x1100, 3}},
      {"as near, the lower", {{0xF00, "PPP"}, {0x1100, "PPP"}}, {kOwn, 0}, {0xF00, 3}},
      {"1 KiB before", {{kOwn - 0x400, "PP"}}, {kOwn, 0}, {kOwn - 0x400, 2}},
      {"1 KiB after", {{kOwn + 0x400, "PP"}}, {kOwn, 0}, {kOwn + 0x400, 2}},
      {"beyond 1 KiB", {{kOwn - 0x408, "P"}, {kOwn + 0x408, "P"}}, {kOwn, 0}, {kOwn, 0}},
      {"4 bytes off", {{kOwn - 4, "PPP"}}, {kOwn, 0}, {kOwn - 4, 3}},
      {"12-byte entries", {{kOwn + 12, "PPIP"}}, {kOwn, 0}, {kOwn + 12, 4}, ".gpf2"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = HandMadeFlash::Write(dir / "ff.bin", c.runs, c.gpf);
    InputFile flash(path);
    const PictureTableSearch search = FindPictureTable(flash, HandMadeFlash::Model(c.gpf));
    EXPECT_EQ(search.own, c.own);
    EXPECT_EQ(search.longest, c.longest);
  }
}

TEST(FindPictureTable, BytesThatLookLikeEntriesWithoutEndGiveARunOfAtMostTheLongestTable) {
  TempDir dir;
  const std::size_t entries = kMaxPitRun + 100;
  Bytes bytes(HandMadeFlash::kOwn + entries * 8 + 16, 0);
  const PitEntry entry{1, 1, {0x85, 0}, AddressBytes(0xA0000010, 0xA0)};
  for (std::size_t n = 0; n < entries; ++n) {
    EncodePitEntry(entry, kGpfMagic, bytes.data() + HandMadeFlash::kOwn + 8 * n);
  }
  WriteFile(dir / "ff.bin", bytes);
  InputFile flash(dir / "ff.bin");
  const PictureTableSearch search = FindPictureTable(flash, HandMadeFlash::Model());
  EXPECT_EQ(search.own, (PitRun{HandMadeFlash::kOwn, kMaxPitRun}));
  EXPECT_EQ(search.longest, search.own);
}

TEST(FindPictureTable, LayoutOfARunTakesItsLowestAddressAndItsLastPictureAsItGivesItself) {
  TempDir dir;
  // Entries: picture 0 at 0x1840, picture 1 at 0x1800, picture 2 (the last: 32-bit pixels
  // stored plainly, 3 x 2) at 0x1900; an implausible entry pointing lower is not counted.
  Bytes bytes(0x2000, 0);
  const PitEntry entries[] = {{1, 1, {0x85, 0}, AddressBytes(0xA0001840, 0xA0)},
                              {1, 1, {0x85, 0}, AddressBytes(0xA0001800, 0xA0)},
                              {0, 1, {0x85, 0}, AddressBytes(0xA0000010, 0xA0)},
                              {3, 2, {0x0A, 0}, AddressBytes(0xA0001900, 0xA0)}};
  for (std::size_t n = 0; n < 4; ++n) {
    EncodePitEntry(entries[n], kGpfMagic, bytes.data() + 0x1020 + 8 * n);
  }
  WriteFile(dir / "ff.bin", bytes);
  InputFile flash(dir / "ff.bin");
  const PictureLayout found = LayoutOfRun(flash, HandMadeFlash::Model(), {0x1020, 4});
  EXPECT_EQ(found, (PictureLayout{0x1020, 0x1800, 0x1919, 8, PictureKind::kGpf, 3, 24}));
}

// Judges the fullflash of `ff` for its model, as opening it would put the model in force.
TableVerdict Judge(const FullflashBuilder& ff, const std::filesystem::path& path) {
  ff.Write(path);
  InputFile flash(path);
  ScriptedSeam quiet;
  WorkSettings settings;
  ApplyProfile(ff.profile(), settings, quiet);
  return JudgePictureTable(flash, settings.layout);
}

// The layout of the model of `ff` moved as its table was.
PictureLayout Moved(const FullflashBuilder& ff) {
  const ModelProfile& m = ff.profile();
  return LayoutOfTexts(HexText(ff.startPIT(), 7), HexText(ff.startPB(), 7), HexText(ff.endPB(), 7),
                       m.picnum, m.gpf, m.lastplen);
}

TEST(FindPictureTable, EveryModelsTableAtItsOwnPlaceOrMoved) {
  struct Change {
    const char* what;
    std::int64_t delta;
    bool junk;
    std::vector<int> implausible;  // entries that miss in one field
  };
  const std::vector<int> inside = {1, 500, 1001, 1003};
  const Change changes[] = {
      {"at its place", 0, false, {}},
      {"at its place, junk before, implausible entries", 0, true, inside},
      // No run begins at the model's startPIT, but the run found ends where its table does.
      {"at its place, implausible first entries", 0, false, {0, 3, 4}},
      {"4 bytes earlier", -4, false, {}},
      {"0x20 later", 0x20, false, {}},
      {"0x400 earlier", -0x400, false, {}},
      {"0x20 later, junk before", 0x20, true, {}},
      {"0x400 earlier, implausible entries", -0x400, false, inside},
  };
  TempDir dir;
  for (const ModelProfile& row : ModelTable()) {
    for (const Change& c : changes) {
      SCOPED_TRACE(std::string(row.name) + ", " + c.what);
      FullflashBuilder ff(row.name);
      ff.MoveTable(c.delta);
      if (c.junk) ff.JunkBeforeTable(20);
      for (const int n : c.implausible) ff.Implausible(n);
      const TableVerdict verdict = Judge(ff, dir / "ff.bin");
      if (c.implausible.empty() || c.implausible.front() != 0) {
        EXPECT_EQ(verdict.search.longest, (PitRun{ff.startPIT(), std::size_t(row.picnum) + 1}));
      }
      EXPECT_EQ(verdict.kind,
                c.delta == 0 ? TableVerdict::Kind::kModel : TableVerdict::Kind::kFound);
      EXPECT_EQ(verdict.layout, Moved(ff));  // for a table at its place, the model's own
    }
  }
}

TEST_F(PictureTableCheckTest, AMovedTableIsExtractedSavedAndBuiltInTheLayoutFound) {
  struct Case {
    std::string model;
    std::int64_t delta;
  };
  std::vector<Case> cases;
  for (const ModelProfile& row : ModelTable()) {
    for (const std::int64_t delta : {-4, 0x20, -0x400})
      cases.push_back({std::string(row.name), delta});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.delta));
    ScriptedSeam fresh;
    AppContext run(fresh);
    FullflashBuilder ff(c.model);
    ff.MoveTable(c.delta).JunkBeforeTable(12).Implausible(7);
    const auto folder = Folder(std::string(c.model) + " " + std::to_string(c.delta));
    const auto flash = folder / "фулл флеш.bin";
    ff.Write(flash);
    run.settings.ffName = flash;
    PutInForce(run, c.model);
    const std::string own(ff.profile().startPIT);
    const std::string found = HexText(ff.startPIT(), 7);
    const std::string count = std::to_string(ff.picnum() + 1);
    const std::string message = "Таблица картинок этого fullflash лежит по смещению " + found +
                                ", а не по смещению " + own + ", где её держит модель " + c.model +
                                " (другая версия прошивки). Картинок в ней: " + count +
                                "; команда работает с ней.";

    // Every picture under its own number; Status2 and the message before the dialog.
    const auto pictures = folder / "Картинки";
    std::filesystem::create_directory(pictures);
    fresh.AnswerSave(pictures / "xxx");
    ASSERT_EQ(ExtractPictures(run), Outcome::kDone);
    ASSERT_GE(fresh.events().size(), 3u);
    EXPECT_EQ(fresh.events()[0].kind, Kind::kStatus2);
    EXPECT_EQ(fresh.events()[0].text, "PIT " + found + " вместо " + own + ", картинок: " + count);
    EXPECT_EQ(fresh.events()[1].text, message);
    EXPECT_EQ(fresh.events()[2].kind, Kind::kSaveDialog);
    EXPECT_EQ(FileCount(pictures), static_cast<std::size_t>(ff.picnum()) + 1);
    for (int n = 0; n <= ff.picnum(); ++n) {
      ASSERT_EQ(ReadWholeFile(pictures / ff.PictureFileName(n)), ff.PictureFile(n)) << n;
    }

    // The PIT and PB as they stand; the end of the last picture is the end found.
    const auto saved = folder / "PIT и PB";
    std::filesystem::create_directory(saved);
    fresh.AnswerSave(saved / "xxx.bin");
    ASSERT_EQ(SavePitAndPb(run), Outcome::kDone);
    EXPECT_EQ(fresh.Messages().back(), "Видимо вы работали с чистым фулом..Всё гуд;)");
    EXPECT_EQ(ReadWholeFile(saved / ("PIT_" + std::string(c.model) + ".bin")), ff.PitBytes());

    // Built back with the fullflash open: its own PIT and PB, named by where they stand.
    const auto built = folder / "Сборка";
    std::filesystem::create_directory(built);
    fresh.AnswerFolder(pictures);
    fresh.AnswerModelDialog({c.model});
    fresh.AnswerSave(built / "xxx.bin");
    ASSERT_EQ(BuildPitAndPb(run), Outcome::kDone);
    EXPECT_EQ(ReadWholeFile(built / ("0" + found + ".bin")), ff.PitBytes());
    EXPECT_EQ(ReadWholeFile(built / ("0" + HexText(ff.startPB(), 7) + ".bin")), ff.PbBytes());
    EXPECT_EQ(FileCount(built), 2u);
    EXPECT_TRUE(fresh.AllAnswered());
  }
}

TEST_F(PictureTableCheckTest, WritingBackAMovedTableKeepsToTheLayoutFound) {
  FullflashBuilder ff("E71");
  ff.MoveTable(0x20).JunkBeforeTable(12).Implausible(9);
  Open(ff);
  const auto pictures = Folder("Картинки");
  seam.AnswerSave(pictures / "xxx");
  ASSERT_EQ(ExtractPictures(ctx), Outcome::kDone);

  // Its own pictures: every one is found where the layout found has it, none changed.
  const auto out = Folder("Новый");
  seam.AnswerFolder(pictures);
  seam.AnswerSave(out / "новый.bin");
  EXPECT_EQ(WritePicturesToFullflash(ctx), Outcome::kStopped);
  EXPECT_EQ(seam.Messages().back(),
            "Картинки папки не отличаются от картинок fullflash: ничего не записано.");
  EXPECT_EQ(FileCount(out), 0u);

  // Picture 3 grown by 32 bytes, picture 10 cut by 96 to make room, no free flash: the block is
  // laid out anew when asked, as building lays it out.
  Bytes grown = ReadWholeFile(pictures / ff.PictureFileName(3));
  grown.insert(grown.end(), 32, 0x11);
  WriteBytes(pictures / ff.PictureFileName(3), grown);
  Bytes cut = ReadWholeFile(pictures / ff.PictureFileName(10));
  cut.resize(cut.size() - 96);
  WriteBytes(pictures / ff.PictureFileName(10), cut);
  seam.AnswerFolder(pictures);
  seam.AnswerSave(out / "новый.bin");
  seam.AnswerQuestion(true);
  ASSERT_EQ(WritePicturesToFullflash(ctx), Outcome::kDone);
  const auto built = Folder("Сборка");
  seam.AnswerFolder(pictures);
  seam.AnswerModelDialog({"E71"});
  seam.AnswerSave(built / "xxx.bin");
  ASSERT_EQ(BuildPitAndPb(ctx), Outcome::kDone);
  const Bytes pit = ReadWholeFile(built / ("0" + HexText(ff.startPIT(), 7) + ".bin"));
  const Bytes pb = ReadWholeFile(built / ("0" + HexText(ff.startPB(), 7) + ".bin"));
  InputFile written(out / "новый.bin");
  EXPECT_EQ(written.ReadAt(ff.startPIT(), pit.size()), pit);
  EXPECT_EQ(written.ReadAt(ff.startPB(), pb.size()), pb);
  // The model's own place, where the junk and the table's first entries stand, is as it was.
  EXPECT_EQ(written.ReadAt(ff.startPIT() - 12 * 12, 12 * 12),
            ff.Read(ff.startPIT() - 12 * 12, 12 * 12));
  EXPECT_TRUE(seam.AllAnswered());
}

TEST_F(PictureTableCheckTest, BuildingKeepsTheModelsLayoutWithoutAFoundOne) {
  struct Case {
    const char* what;
    const char* flashModel;  // of the open fullflash; none when empty
    std::int64_t delta;
  };
  // The model picked is C75 each time; the pictures are those of a clean C75.
  const Case cases[] = {
      {"no fullflash open", "", 0},
      {"its table at its place", "C75", 0},
      {"a fullflash of another model", "E71", 0},
      {"a moved table of another model", "E71", -4},
  };
  FullflashBuilder c75("C75");
  const auto pictures = Folder("Картинки");
  c75.WritePictureFiles(pictures);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSeam fresh;
    AppContext run(fresh);
    if (*c.flashModel != 0) {
      run.settings.ffName = dir / (std::string(c.what) + ".bin");
      FullflashBuilder(c.flashModel).MoveTable(c.delta).Write(run.settings.ffName);
    }
    const auto out = Folder(c.what);
    fresh.AnswerFolder(pictures);
    fresh.AnswerModelDialog({"C75"});
    fresh.AnswerSave(out / "xxx.bin");
    ASSERT_EQ(BuildPitAndPb(run), Outcome::kDone);
    EXPECT_EQ(fresh.Messages(), std::vector<std::string>{"Типа всё гуд;)"});
    EXPECT_EQ(ReadWholeFile(out / "00F80024.bin"), c75.PitBytes());
    EXPECT_EQ(ReadWholeFile(out / "00F82B6C.bin"), c75.PbBytes());
  }
}

}  // namespace
}  // namespace kestrel::testing

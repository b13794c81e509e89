// The check that the opened fullflash's picture table is where the model in force keeps it.
#include "flash/picture_table.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kestrel::testing

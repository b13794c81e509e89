#include <gtest/gtest.h>

#include "core/codecs.h"
#include "fault_fixtures.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

constexpr const char* kDone = "Типа всё гуд;)";

class BuildPitAndPbTest : public FlashCommandTest {
 protected:
  // Runs the command on `pictures` with `model` picked in the dialog, output into `out`.
  Outcome Build(const std::filesystem::path& pictures, std::string_view model,
                const std::filesystem::path& out) {
    seam.AnswerFolder(pictures);
    seam.AnswerModelDialog({std::string(model)});
    seam.AnswerSave(out / "xxx.bin");
    const Outcome outcome = BuildPitAndPb(ctx);
    EXPECT_TRUE(seam.AllAnswered());
    return outcome;
  }
  static std::string PitName(const FullflashBuilder& ff) {
    return "0" + std::string(ff.profile().startPIT) + ".bin";
  }
  static std::string PbName(const FullflashBuilder& ff) {
    return "0" + std::string(ff.profile().startPB) + ".bin";
  }
  Bytes Pit(const std::filesystem::path& out, const FullflashBuilder& ff) {
    return ReadWholeFile(out / PitName(ff));
  }
  Bytes Pb(const std::filesystem::path& out, const FullflashBuilder& ff) {
    return ReadWholeFile(out / PbName(ff));
  }
  // The picture files of a clean fullflash (up to picture `last`), straight from the builder.
  std::filesystem::path Pictures(const FullflashBuilder& ff, std::string_view name = "Картинки",
                                 int last = -1) {
    const auto folder = Folder(name);
    ff.WritePictureFiles(folder, last);
    return folder;
  }
};

TEST_F(BuildPitAndPbTest, ExtractThenBuildGivesBackThePitAndPbOfEveryModel) {
  for (const ModelProfile& row : ModelTable()) {
    SCOPED_TRACE(std::string(row.name));
    const std::string model(row.name);
    FullflashBuilder ff(row.name);
    ScriptedSeam user;
    AppContext run(user);
    const auto flash = dir / ("фулл " + model + ".bin");
    ff.Write(flash);
    PutInForce(run, model);
    run.settings.ffName = flash;
    const auto pictures = Folder("Картинки " + model);
    user.AnswerSave(pictures / "xxx");
    ASSERT_EQ(ExtractPictures(run), Outcome::kDone);

    // The output folder is another one than the picture folder.
    const auto out = Folder("Блоки " + model);
    user.AnswerFolder(pictures);
    user.AnswerModelDialog({model});
    user.AnswerSave(out / "xxx.bin");
    ASSERT_EQ(BuildPitAndPb(run), Outcome::kDone);
    EXPECT_EQ(user.Messages().back(), kDone);
    EXPECT_EQ(ReadWholeFile(out / PitName(ff)), ff.PitBytes());
    EXPECT_EQ(ReadWholeFile(out / PbName(ff)), ff.PbBytes());
    EXPECT_EQ(FileCount(out), 2u);
    // The model in force stays checked in the dialog: picking it again applies nothing, so
    // S75 shows no second notice.
    EXPECT_EQ(user.Messages(), (std::vector<std::string>{"Типа всё гуд;)", kDone}));
  }
}

// A folder extracted from a fullflash with an added table: building makes the firmware's own
// PIT and PB as for a clean one, and says that the pictures numbered beyond picnum are the added
// table's and written back by another command.
TEST_F(BuildPitAndPbTest, PicturesOfTheAddedTableAreLeftToWritingBack) {
  FullflashBuilder ff("CX70");
  ff.AddedTable(5);
  Open(ff);
  const auto pictures = Folder("Картинки");
  seam.AnswerSave(pictures / "xxx");
  ASSERT_EQ(ExtractPictures(ctx), Outcome::kDone);
  const auto out = Folder("Блоки");
  ASSERT_EQ(Build(pictures, "CX70", out), Outcome::kDone);
  EXPECT_EQ(Pit(out, ff), ff.PitBytes());
  EXPECT_EQ(Pb(out, ff), ff.PbBytes());
  const std::vector<std::string> messages = seam.Messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(messages[messages.size() - 2],
            "В папке есть картинки с номерами больше 1328 (картинок: 5, первая 532.gpf). Это "
            "картинки добавленной таблицы картинок: в PIT и PB они не входят, в fullflash их "
            "записывает «Записать картинки в Fullflash...», а не сборка.");
  EXPECT_EQ(messages.back(), kDone);
}

TEST_F(BuildPitAndPbTest, DialogsAndProgressTexts) {
  // Pictures 0 to 11 are empty, so picture 12 starts at startPB: the worked example.
  FullflashBuilder ff("C75");
  for (int n = 0; n < 12; ++n) ff.PictureLength(n, 0);
  const auto out = Folder("Блоки");
  ASSERT_EQ(Build(Pictures(ff), "C75", out), Outcome::kDone);

  const auto folder = seam.EventsOf(Kind::kFolder).at(0);
  EXPECT_EQ(folder.text, "Выбирете папку слдержащую GPFки");
  const auto save = seam.EventsOf(Kind::kSaveDialog).at(0);
  EXPECT_EQ(save.text, "Выбирете папку для сохранения PIT и PB:");
  EXPECT_EQ(save.filter, "Binary file (*.bin)|*.bin");
  EXPECT_EQ(save.fileName, "xxx.bin");
  // Folder, then the model dialog, then the save dialog.
  const auto& events = seam.events();
  std::vector<Kind> dialogs;
  for (const auto& e : events) {
    if (e.kind == Kind::kFolder || e.kind == Kind::kModelDialog || e.kind == Kind::kSaveDialog) {
      dialogs.push_back(e.kind);
    }
  }
  EXPECT_EQ(dialogs, (std::vector<Kind>{Kind::kFolder, Kind::kModelDialog, Kind::kSaveDialog}));

  const auto status = seam.Texts(Kind::kStatus);
  const auto status2 = seam.Texts(Kind::kStatus2);
  ASSERT_EQ(status.size(), 1366u);
  ASSERT_EQ(status2.size(), 683u);
  EXPECT_EQ(status[682], " 49% completed");
  EXPECT_EQ(status.back(), " 100% completed");
  EXPECT_EQ(status2[6], "Picture:  12  File: 00C.gpf  Adress: 0F82B6C");
  // Every even picture shows its data's offset; from 0x1000000 on its first digit is 1.
  bool sawHigh = false;
  for (int n = 0; n <= ff.picnum(); n += 2) {
    const std::uint64_t offset = ff.EntryOffset(n);
    ASSERT_EQ(status2[n / 2], "Picture:  " + std::to_string(n) + "  File: " +
                                  ff.PictureFileName(n) + "  Adress: " + HexText(offset, 7));
    sawHigh = sawHigh || offset >= 0x1000000;
  }
  EXPECT_TRUE(sawHigh);
}

TEST_F(BuildPitAndPbTest, TopByteSwitchesAtTheFirstPictureFrom0x1000000) {
  struct Case {
    std::uint64_t start;  // where picture m + 1 is made to start
    std::array<std::uint8_t, 4> address;
  };
  const Case cases[] = {
      {0x0FFFFFF, {0xFF, 0xFF, 0xFF, 0xA0}},
      {0x1000000, {0x00, 0x00, 0x00, 0xA1}},
      {0x1000010, {0x10, 0x00, 0x00, 0xA1}},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    FullflashBuilder ff("C75");
    int m = 0;
    while (ff.EntryOffset(m + 1) <= c.start) ++m;
    ff.PictureLength(m, c.start - ff.EntryOffset(m));
    const std::string tag = std::to_string(run++);
    const auto out = Folder("Блоки " + tag);
    ASSERT_EQ(Build(Pictures(ff, "Картинки " + tag), "C75", out), Outcome::kDone);
    const Bytes pit = Pit(out, ff);
    ASSERT_EQ(pit, ff.PitBytes());
    EXPECT_EQ(Bytes(pit.begin() + 8 * (m + 1) + 4, pit.begin() + 8 * (m + 1) + 8),
              Bytes(c.address.begin(), c.address.end()));
    // Pictures before it keep 0xA0, the ones after it 0xA1.
    EXPECT_EQ(pit[8 * m + 7], 0xA0);
    EXPECT_EQ(pit[8 * (m + 2) + 7], ff.EntryOffset(m + 2) >= 0x1000000 ? 0xA1 : 0xA0);
  }
}

TEST_F(BuildPitAndPbTest, TrailingZerosOfTheLastBlockAreDropped) {
  // Picture 0 is replaced by a file of the given data area; the table gives how many of its
  // bytes reach the PB.
  struct Case {
    const char* what;
    Bytes data;
    std::size_t kept;
  };
  auto bytes = [](std::initializer_list<std::pair<std::size_t, std::uint8_t>> runs) {
    Bytes out;
    for (const auto& [count, value] : runs) out.insert(out.end(), count, value);
    return out;
  };
  const Case cases[] = {
      {"32-byte file", {}, 0},
      {"worked example: 96 data bytes, five zeros", bytes({{91, 7}, {5, 0}}), 91},
      {"all-zero last block", bytes({{14, 7}, {2, 0}, {16, 0}}), 16},
      {"short last block", bytes({{10, 7}, {3, 0}, {5, 7}, {2, 0}}), 18},
      {"zero block inside", bytes({{16, 0}, {1, 9}}), 17},
      {"no zeros at the end", bytes({{33, 5}}), 33},
  };
  const FullflashBuilder ff("C75");
  const auto pictures = Pictures(ff);
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = ff.PictureFile(0);
    file.resize(32);
    file.insert(file.end(), c.data.begin(), c.data.end());
    WriteBytes(pictures / "000.gpf", file);
    const auto out = Folder("Блоки " + std::to_string(run++));
    ASSERT_EQ(Build(pictures, "C75", out), Outcome::kDone);
    const Bytes pb = Pb(out, ff);
    ASSERT_EQ(pb.size(), ff.PbBytes().size() - ff.picture(0).data.size() + c.kept);
    EXPECT_EQ(Bytes(pb.begin(), pb.begin() + static_cast<long>(c.kept)),
              Bytes(c.data.begin(), c.data.begin() + static_cast<long>(c.kept)));
    EXPECT_EQ(Bytes(pb.begin() + static_cast<long>(c.kept),
                    pb.begin() + static_cast<long>(c.kept + ff.picture(1).data.size())),
              ff.picture(1).data);
    // Picture 1's entry points right behind what picture 0 added.
    const std::uint32_t next = 0xA0F82B6C + static_cast<std::uint32_t>(c.kept);
    const Bytes pit = Pit(out, ff);
    EXPECT_EQ(Bytes(pit.begin() + 12, pit.begin() + 16),
              (Bytes{static_cast<std::uint8_t>(next), static_cast<std::uint8_t>(next >> 8),
                     static_cast<std::uint8_t>(next >> 16), 0xA0}));
  }
}

TEST_F(BuildPitAndPbTest, EveryEntryTakesTheModelsLayoutWhateverTheFilesKind) {
  // Picture 5 in the other kind under the model's name (what converting in place makes).
  const std::pair<const char*, std::string_view> cases[] = {{"C75", kGpf2Magic},
                                                            {"E71", kGpfMagic}};
  for (const auto& [model, otherMagic] : cases) {
    SCOPED_TRACE(model);
    ScriptedSeam user;
    AppContext context(user);
    const FullflashBuilder ff(model);
    const auto pictures = Pictures(ff, std::string("Картинки ") + model);
    Bytes file = ff.PictureFile(5);
    const auto& pic = ff.picture(5);
    const auto header = EncodeGpfHeader({std::string(otherMagic), pic.sX, pic.sY, pic.pType});
    std::copy(header.begin(), header.end(), file.begin());
    WriteBytes(pictures / ff.PictureFileName(5), file);
    const auto out = Folder(std::string("Блоки ") + model);
    user.AnswerFolder(pictures);
    user.AnswerModelDialog({model});
    user.AnswerSave(out / "xxx.bin");
    ASSERT_EQ(BuildPitAndPb(context), Outcome::kDone);
    // The fullflash's own PIT byte for byte: 10928 bytes for C75, 20412 for E71.
    EXPECT_EQ(Pit(out, ff), ff.PitBytes());
    EXPECT_EQ(Pit(out, ff).size(), (ff.picnum() + 1) * ff.entrySize());
    EXPECT_EQ(Pb(out, ff), ff.PbBytes());
  }
}

TEST_F(BuildPitAndPbTest, MissingPictureStopsAndReplacesNothing) {
  struct Case {
    const char* what;
    const char* model;
    int missing;
    std::size_t fileSize;  // of the picture file left in its place; 0: none
    const char* message;
    bool folderInstead = false;  // a folder of the picture file's name stands in its place
    bool noFolder = false;       // the picture folder chosen does not exist
  };
  const Case cases[] = {
      {"picture 0 missing", "S65", 0, 0, "Не обнаружен файл 000.gpf"},
      {"31-byte file", "S65", 20, 31, "Не обнаружен файл 014.gpf"},
      {"GPF files for a GPF2 model", "E71", 0, 0, "Не обнаружен файл 000.gpf2"},
      {"a folder of that name", "S65", 7, 0, "Не обнаружен файл 007.gpf", true},
      {"a picture folder that does not exist", "C75", 0, 0, "Не обнаружен файл 000.gpf", false,
       true},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSeam user;
    AppContext context(user);
    const FullflashBuilder ff(c.model);
    // The last case offers a whole folder of GPF files (those of S65) to E71.
    const FullflashBuilder files(c.model == std::string("E71") ? "S65" : c.model);
    const std::string tag = std::to_string(run++);
    // The command stops at the missing picture: the ones up to it are enough.
    auto pictures = Pictures(files, "Картинки " + tag, c.missing + 1);
    const auto name = pictures / files.PictureFileName(c.missing);
    if (files.model() == ff.model()) std::filesystem::remove(name);
    if (c.folderInstead) std::filesystem::create_directory(name);
    if (c.fileSize > 0) {
      Bytes part = files.PictureFile(c.missing);
      part.resize(c.fileSize);
      WriteBytes(name, part);
    }
    if (c.noFolder) pictures = dir / "нет такой папки";
    // The outputs of an earlier build are there.
    const auto out = Folder("Блоки " + tag);
    WriteBytes(out / PbName(ff), kEarlier);
    WriteBytes(out / PitName(ff), kEarlier);
    user.AnswerFolder(pictures);
    user.AnswerModelDialog({c.model});
    user.AnswerSave(out / "xxx.bin");
    EXPECT_EQ(BuildPitAndPb(context), Outcome::kStopped);
    EXPECT_EQ(user.Messages(), WithFolder({"В папке {folder} уже существуют и будут перезаписаны "
                                           "файлы: 2 (" +
                                               PbName(ff) + ", " + PitName(ff) + ")",
                                           c.message},
                                          out / "xxx.bin"));
    // Wherever it stops, the earlier files stay as they were and no temporary file is left.
    EXPECT_EQ(FileCount(out), 2u);
    EXPECT_EQ(ReadWholeFile(out / PitName(ff)), kEarlier);
    EXPECT_EQ(ReadWholeFile(out / PbName(ff)), kEarlier);
    if (c.fileSize > 0) {
      EXPECT_EQ(RegularFileSize(name), c.fileSize);
    }
  }
}

TEST_F(BuildPitAndPbTest, RunningAddressAtEndPbIsAcceptedOneByteMoreStops) {
  struct Case {
    std::uint64_t extra;  // bytes added to picture 5
    Outcome outcome;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {1, Outcome::kDone, {kDone}},
      {2, Outcome::kStopped, {"Слишком большой размер всех файлов GPF!"}},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    FullflashBuilder ff("CX70");
    ff.PictureLength(5, ff.picture(5).data.size() + c.extra);
    ScriptedSeam user;
    AppContext context(user);
    const std::string tag = std::to_string(run++);
    const auto pictures = Pictures(ff, "Картинки " + tag);
    const auto out = Folder("Блоки " + tag);
    user.AnswerFolder(pictures);
    user.AnswerModelDialog({"CX70"});
    user.AnswerSave(out / "xxx.bin");
    EXPECT_EQ(BuildPitAndPb(context), c.outcome);
    EXPECT_EQ(user.Messages(), c.messages);
    // A build that goes past the end writes neither file.
    if (c.outcome == Outcome::kDone) {
      EXPECT_EQ(ReadWholeFile(out / PitName(ff)), ff.PitBytes());
      EXPECT_EQ(ReadWholeFile(out / PbName(ff)), ff.PbBytes());
    } else {
      EXPECT_EQ(FileCount(out), 0u);
    }
    EXPECT_EQ(ff.startPB() + ff.PbBytes().size(), ff.endPB() + c.extra - 1);
    // The stopping picture gets no progress text.
    EXPECT_EQ(user.Texts(Kind::kStatus).size(),
              static_cast<std::size_t>(ff.picnum()) + (c.outcome == Outcome::kDone ? 1 : 0));
  }
}

TEST_F(BuildPitAndPbTest, OverwriteWarningsCancelsAndOutputErrors) {
  const FullflashBuilder ff("S65");
  const auto pictures = Pictures(ff);
  const auto out = Folder("Блоки");
  WriteBytes(out / "00DA2784.bin", {1, 2, 3});
  WriteBytes(out / "00DA0024.bin", {1, 2});  // 2 bytes: replaced without a word
  ASSERT_EQ(Build(pictures, "S65", out), Outcome::kDone);
  EXPECT_EQ(seam.Messages(), (std::vector<std::string>{
                                 "Файл 00DA2784.bin уже существует и будет перезаписан", kDone}));
  EXPECT_EQ(Pit(out, ff), ff.PitBytes());

  // Cancel in the folder browser, then in the save dialog: no file, no message.
  const auto empty = Folder("Пусто");
  seam.AnswerFolder({});
  EXPECT_EQ(BuildPitAndPb(ctx), Outcome::kCancelled);
  seam.AnswerFolder(pictures);
  seam.AnswerModelDialog({"S65"});
  seam.AnswerSave(std::nullopt);
  EXPECT_EQ(BuildPitAndPb(ctx), Outcome::kCancelled);
  EXPECT_EQ(FileCount(empty), 0u);
  EXPECT_EQ(seam.Messages().size(), 2u);

  // An output folder that does not exist.
  seam.AnswerFolder(pictures);
  seam.AnswerModelDialog({"S65"});
  seam.AnswerSave(dir / "нет такой папки" / "xxx.bin");
  EXPECT_EQ(BuildPitAndPb(ctx), Outcome::kStopped);
  ASSERT_EQ(seam.Messages().size(), 3u);
  EXPECT_NE(seam.Messages()[2].find("00DA2784.bin"), std::string::npos) << seam.Messages()[2];

  // Both there: one warning naming the folder; "Отмена" keeps both as they were.
  const Bytes earlier{1, 2, 3};
  WriteBytes(out / "00DA2784.bin", earlier);
  WriteBytes(out / "00DA0024.bin", earlier);
  seam.AnswerFolder(pictures);
  seam.AnswerModelDialog({"S65"});
  seam.AnswerSave(out / "xxx.bin");
  seam.AnswerQuestion(false);
  EXPECT_EQ(BuildPitAndPb(ctx), Outcome::kCancelled);
  EXPECT_EQ(seam.Messages().back(),
            WithFolder({"В папке {folder} уже существуют и будут перезаписаны файлы: 2 "
                        "(00DA2784.bin, 00DA0024.bin)"},
                       out / "xxx.bin")
                .front());
  EXPECT_EQ(ReadWholeFile(out / "00DA2784.bin"), earlier);
  EXPECT_EQ(ReadWholeFile(out / "00DA0024.bin"), earlier);
  ASSERT_EQ(Build(pictures, "S65", out), Outcome::kDone);  // answered OK
  EXPECT_EQ(Pit(out, ff), ff.PitBytes());
}

}  // namespace
}  // namespace kestrel::testing

// Bad input for the fullflash commands: each case says how the command must end, with which
// message, and which files it may change; every other file (the inputs, earlier outputs) must
// stay byte for byte, no temporary file may be left and no descriptor open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/codecs.h"
#include "fault_fixtures.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDone = "Типа всё гуд;)";

// A case that needs a device node where none can be made.
Expected NoDevice() { return Expected{Outcome::kStopped, "", {}, true}; }

// The fixture of the fullflash commands' tests, used as a plain object: one for each case.
class FlashBadInputTest : public FlashCommandTest {
 public:
  using FlashCommandTest::ctx;
  using FlashCommandTest::dir;
  using FlashCommandTest::Folder;
  using FlashCommandTest::Open;
  using FlashCommandTest::PutInForce;
  using FlashCommandTest::seam;
  using FlashCommandTest::WriteBytes;

  struct Case {
    const char* name;
    std::function<Expected(FlashBadInputTest&)> arrange;
  };

  // Runs each case in a fresh folder through `command`.
  void RunCases(Outcome (*command)(AppContext&), const std::vector<Case>& cases) {
    std::vector<std::string> notRun;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      FlashBadInputTest run;
      const Expected expected = c.arrange(run);
      if (expected.skip) {
        notRun.push_back(c.name);
        continue;
      }
      const NothingLost guard(run.dir.path());
      EXPECT_EQ(command(run.ctx), expected.outcome);
      const auto messages = run.seam.Messages();
      EXPECT_EQ(messages.empty() ? "" : messages.back(), expected.message);
      EXPECT_TRUE(run.seam.AllAnswered());
      guard.Check(expected.mayChange);
    }
    SkipCasesNotRun(notRun);
  }

  void TestBody() override {}

  // An earlier output at `path`, which a failed run must leave as it is.
  fs::path Earlier(const fs::path& path) {
    WriteBytes(path, kEarlier);
    return path;
  }

  // The fullflash of `ff` made the open one, with an output folder "Картинки" that already holds
  // the first and last picture files of an earlier run; the save dialog answers into it.
  fs::path OpenForExtract(const FullflashBuilder& ff) {
    const fs::path flash = Open(ff);
    const fs::path out = Folder("Картинки");
    Earlier(out / ff.PictureFileName(0));
    Earlier(out / ff.PictureFileName(ff.picnum()));
    seam.AnswerSave(out / "xxx.gpf");
    return flash;
  }
  // As OpenForExtract, for a run that gets as far as writing: it is told the two earlier files
  // will be replaced, and goes on.
  fs::path OpenForExtractAndReplace(const FullflashBuilder& ff) {
    const fs::path flash = OpenForExtract(ff);
    seam.AnswerQuestion(true);
    return flash;
  }

  // The fullflash of `ff` made the open one, for a command that refuses it before its dialog;
  // a folder "Вывод" holds earlier outputs of every name the commands write.
  void OpenForCheck(const FullflashBuilder& ff) {
    Open(ff);
    const fs::path out = Folder("Вывод");
    for (const char* name : {"000.gpf", "555.gpf", "PIT_C75.bin", "PB_C75.bin"}) {
      Earlier(out / name);
    }
  }

  // All picture files of the extraction folder.
  std::set<fs::path> PictureFiles(const FullflashBuilder& ff, int from = 0, int to = -1) {
    std::set<fs::path> files;
    if (to < 0) to = ff.picnum();
    for (int n = from; n <= to; ++n) files.insert(dir / "Картинки" / ff.PictureFileName(n));
    return files;
  }

  std::string FlashText() const { return PathText(ctx.settings.ffName); }
};

// A fullflash that is not there or not a file: the model of C75 in force, the path of the open
// fullflash set as `make` leaves it. The command stops before its dialog, at the check of the
// fullflash's picture table.
// The refusal of a fullflash whose PIT is not where the model in force keeps it (C75).
std::string NotWhereTheModelKeepsIt(const FlashBadInputTest& t) {
  return "Таблица картинок файла " + t.FlashText() +
         " не там, где её держит модель C75 (startPIT 0F80024): это fullflash другой модели или "
         "другой версии прошивки. Ничего не записано.";
}

constexpr const char* kIsAFolder = ": это папка, а не файл";

// A C75 fullflash that ends 1 byte short of its PIT's end, its pictures all below the PIT: it
// passes the check of its table, and the PIT itself is cut.
FullflashBuilder PitCutWithPicturesBelowIt() {
  FullflashBuilder ff("C75");
  ff.FileSize(ff.startPIT() + (ff.picnum() + 1) * ff.entrySize() - 1);
  for (int n = 0; n <= ff.picnum(); ++n) ff.RawAddress(n, 0xA0100000 + 16 * n);
  return ff;
}

std::vector<FlashBadInputTest::Case> UnreadableFullflashCases(const char* outputName) {
  using Case = FlashBadInputTest::Case;
  auto arrange = [outputName](std::function<void(FlashBadInputTest&, const fs::path&)> make,
                              const char* named = "") {
    return [make, outputName, named](FlashBadInputTest& t) {
      const fs::path flash = t.dir / "фулл флеш.bin";
      make(t, flash);
      t.ctx.settings.ffName = flash;
      t.PutInForce("C75");
      const fs::path out = t.Folder("Вывод");
      t.Earlier(out / outputName);
      return Expected{Outcome::kStopped, "Не удалось открыть файл " + PathText(flash) + named, {}};
    };
  };
  return {
      Case{"missing fullflash", arrange([](FlashBadInputTest&, const fs::path&) {})},
      Case{"fullflash is a folder",
           arrange([](FlashBadInputTest&, const fs::path& p) { fs::create_directory(p); },
                   kIsAFolder)},
  };
}

TEST(FlashBadInput, OpenFullflash) {
  using Case = FlashBadInputTest::Case;
  constexpr std::uint64_t kTagEnd = FullflashBuilder::kTagOffset + 4;
  // The file chosen in the open dialog is `make`'s; nothing is written by this command. A file of
  // an unknown tag is not opened.
  auto arrange = [](std::function<void(const fs::path&)> make,
                    std::function<std::string(const fs::path&)> message,
                    Outcome outcome = Outcome::kStopped) {
    return [make, message, outcome](FlashBadInputTest& t) {
      const fs::path flash = t.dir / "фулл флеш.bin";
      make(flash);
      t.seam.AnswerOpen(flash);
      return Expected{outcome, message(flash), {}};
    };
  };
  auto tooShort = [](const fs::path& p) {
    return "Файл " + PathText(p) + " слишком короткий: в нём нет метки модели";
  };
  auto cannotOpen = [](const fs::path& p) { return "Не удалось открыть файл " + PathText(p); };
  auto cannotOpenFolder = [](const fs::path& p) {
    return "Не удалось открыть файл " + PathText(p) + kIsAFolder;
  };
  auto sized = [](std::uint64_t size) {
    return [size](const fs::path& p) { FullflashBuilder("C75").FileSize(size).Write(p); };
  };
  const std::vector<Case> cases = {
      {"missing fullflash", arrange([](const fs::path&) {}, cannotOpen)},
      {"fullflash is a folder",
       arrange([](const fs::path& p) { fs::create_directory(p); }, cannotOpenFolder)},
      {"0-byte fullflash", arrange(sized(0), tooShort)},
      {"1 byte short of the tag's end", arrange(sized(kTagEnd - 1), tooShort)},
      {"fullflash ending with the tag",
       arrange(
           sized(kTagEnd), [](const fs::path&) { return std::string(); }, Outcome::kDone)},
      {"unknown tag", arrange(
                          [](const fs::path& p) {
                            FullflashBuilder("C75").Tag("Ж7\x01").FileSize(kTagEnd).Write(p);
                          },
                          [](const fs::path&) {
                            return std::string(
                                "FullFlash от этого телефона пока не поддерживается");
                          })},
  };
  FlashBadInputTest().RunCases(OpenFullflash, cases);
}

TEST(FlashBadInput, ExtractPictures) {
  using Case = FlashBadInputTest::Case;
  const FullflashBuilder c75("C75");
  const std::uint64_t pitEnd = c75.startPIT() + (c75.picnum() + 1) * c75.entrySize();
  auto endsIn = [](const std::string& name, std::uint64_t offset, const std::string& flash) {
    return "Файл fullflash обрывается в данных картинки " + name + " (смещение " +
           HexText(offset, 7) + "): " + flash;
  };
  auto endsInPit = [](std::uint64_t offset, const std::string& flash) {
    return "Файл fullflash обрывается внутри PIT (смещение " + HexText(offset, 7) + "): " + flash;
  };
  std::vector<Case> cases = UnreadableFullflashCases("000.gpf");
  const std::vector<Case> more = {
      {"0-byte fullflash",
       [&](FlashBadInputTest& t) {
         t.OpenForCheck(FullflashBuilder("C75").FileSize(0));
         return Expected{Outcome::kStopped, NotWhereTheModelKeepsIt(t), {}};
       }},
      {"1 byte short of PIT entry 0",
       [&](FlashBadInputTest& t) {
         t.OpenForCheck(FullflashBuilder("C75").FileSize(c75.startPIT() + 7));
         return Expected{Outcome::kStopped, NotWhereTheModelKeepsIt(t), {}};
       }},
      {"1 byte short of the PIT's end",
       [&](FlashBadInputTest& t) {
         // The pictures lie behind the PIT, so no address points inside the file.
         t.OpenForCheck(FullflashBuilder("C75").FileSize(pitEnd - 1));
         return Expected{Outcome::kStopped, NotWhereTheModelKeepsIt(t), {}};
       }},
      {"1 byte short of the PIT's end, the pictures below it",
       [&](FlashBadInputTest& t) {
         // Entry picnum, which gives picture picnum - 1 its length, is cut.
         const FullflashBuilder ff = PitCutWithPicturesBelowIt();
         t.OpenForExtract(ff);
         return Expected{Outcome::kStopped, endsInPit(pitEnd - c75.entrySize(), t.FlashText()),
                         t.PictureFiles(ff, 0, ff.picnum() - 2)};
       }},
      {"1 byte short of the last picture's data",
       [&](FlashBadInputTest& t) {
         FullflashBuilder ff("C75");
         ff.FileSize(ff.UsedEnd() - 1);
         t.OpenForExtract(ff);
         // Found before anything is written.
         return Expected{
             Outcome::kStopped, endsIn("555.gpf", ff.EntryOffset(ff.picnum()), t.FlashText()), {}};
       }},
      {"fullflash ending right behind the last picture",
       [&](FlashBadInputTest& t) {
         FullflashBuilder ff("C75");
         ff.FileSize(ff.UsedEnd());
         t.OpenForExtractAndReplace(ff);
         return Expected{Outcome::kDone, kDone, t.PictureFiles(ff)};
       }},
      {"address past the end of the file",
       [&](FlashBadInputTest& t) {
         // Picture 5 moved past the end: its file holds no data and is named as cut.
         FullflashBuilder ff("C75");
         ff.RawAddress(5, 0xA2FFFFF0);
         t.OpenForExtractAndReplace(ff);
         return Expected{Outcome::kDone, kDone, t.PictureFiles(ff)};
       }},
      {"addresses running backwards",
       [&](FlashBadInputTest& t) {
         FullflashBuilder ff("E71");
         for (int n = 0; n <= ff.picnum(); ++n) {
           ff.RawAddress(n, 0xA1F00000 - 40 * static_cast<std::uint32_t>(n));
         }
         t.OpenForExtractAndReplace(ff);
         return Expected{Outcome::kDone, kDone, t.PictureFiles(ff)};
       }},
      {"all addresses equal",
       [&](FlashBadInputTest& t) {
         FullflashBuilder ff("C75");
         for (int n = 0; n <= ff.picnum(); ++n) ff.RawAddress(n, 0xA0F82B6C);
         t.OpenForExtractAndReplace(ff);
         return Expected{Outcome::kDone, kDone, t.PictureFiles(ff)};
       }},
      {"output folder missing",
       [&](FlashBadInputTest& t) {
         t.Open(c75);
         const fs::path out = t.dir / "нет папки";
         t.seam.AnswerSave(out / "xxx.gpf");
         return Expected{Outcome::kStopped, testing::CannotCreateNoFolder(out / "000.gpf"), {}};
       }},
      {"output folder is a file",
       [&](FlashBadInputTest& t) {
         t.Open(c75);
         const fs::path out = t.Earlier(t.dir / "папка файл");
         t.seam.AnswerSave(out / "xxx.gpf");
         return Expected{Outcome::kStopped, testing::CannotCreateFolderIsFile(out / "000.gpf"), {}};
       }},
      {"output on a full disk",
       [&](FlashBadInputTest& t) {
         t.OpenForExtractAndReplace(c75);
         const fs::path device = t.dir / "Картинки" / "002.gpf";
         if (!MakeFullDevice(device)) return NoDevice();
         return Expected{Outcome::kStopped,
                         "Не удалось записать файл " + PathText(device) + ": на диске нет места",
                         t.PictureFiles(c75, 0, 1)};
       }},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  FlashBadInputTest().RunCases(ExtractPictures, cases);
}

TEST(FlashBadInput, SavePitAndPb) {
  using Case = FlashBadInputTest::Case;
  const FullflashBuilder c75("C75");
  const std::uint64_t pitEnd = c75.startPIT() + (c75.picnum() + 1) * c75.entrySize();
  // The C75 fullflash of `ff` made the open one; the output folder holds earlier PIT and PB files.
  auto open = [](FlashBadInputTest& t, const FullflashBuilder& ff) {
    t.Open(ff);
    const fs::path out = t.Folder("PIT и PB");
    t.seam.AnswerSave(out / "xxx.bin");
    return std::set<fs::path>{t.Earlier(out / "PIT_C75.bin"), t.Earlier(out / "PB_C75.bin")};
  };
  auto endsInPit = [](std::uint64_t size, const std::string& flash) {
    return "Файл fullflash обрывается внутри PIT (смещение " + HexText(size, 7) + "): " + flash;
  };
  auto endsInPb = [](std::uint64_t size, const std::string& flash) {
    return "Файл fullflash обрывается раньше конца PB (смещение " + HexText(size, 7) +
           "): " + flash;
  };
  std::vector<Case> cases = UnreadableFullflashCases("PIT_C75.bin");
  const std::vector<Case> more = {
      {"0-byte fullflash",
       [&](FlashBadInputTest& t) {
         t.OpenForCheck(FullflashBuilder("C75").FileSize(0));
         return Expected{Outcome::kStopped, NotWhereTheModelKeepsIt(t), {}};
       }},
      {"1 byte short of the PIT's end",
       [&](FlashBadInputTest& t) {
         t.OpenForCheck(FullflashBuilder("C75").FileSize(pitEnd - 1));
         return Expected{Outcome::kStopped, NotWhereTheModelKeepsIt(t), {}};
       }},
      {"1 byte short of the PIT's end, the pictures below it",
       [&](FlashBadInputTest& t) {
         open(t, PitCutWithPicturesBelowIt());
         return Expected{Outcome::kStopped, endsInPit(pitEnd - 1, t.FlashText()), {}};
       }},
      {"1 byte short of the PB's end",
       [&](FlashBadInputTest& t) {
         FullflashBuilder ff("C75");
         ff.FileSize(ff.endPB() - 1);
         open(t, ff);
         return Expected{Outcome::kStopped, endsInPb(ff.endPB() - 1, t.FlashText()), {}};
       }},
      {"fullflash ending at the PB's last block",
       [&](FlashBadInputTest& t) {
         FullflashBuilder ff("C75");
         ff.FileSize(ff.startPB() + (ff.endPB() - ff.startPB() + 15) / 16 * 16);
         return Expected{Outcome::kDone, "Видимо вы работали с чистым фулом..Всё гуд;)",
                         open(t, ff)};
       }},
      {"last address past the end of the file",
       [&](FlashBadInputTest& t) {
         FullflashBuilder ff("C75");
         ff.RawAddress(ff.picnum(), 0xA1FFFFF0);
         // The copy passes endPB long before it would reach the end of the file.
         return Expected{Outcome::kStopped, "some error occupate", open(t, ff)};
       }},
      {"last address below the PB",
       [&](FlashBadInputTest& t) {
         FullflashBuilder ff("C75");
         ff.RawAddress(ff.picnum(), 0xA0000010);
         return Expected{Outcome::kDone, kDone, open(t, ff)};
       }},
      {"output folder missing",
       [&](FlashBadInputTest& t) {
         t.Open(c75);
         const fs::path out = t.dir / "нет папки";
         t.seam.AnswerSave(out / "xxx.bin");
         return Expected{Outcome::kStopped, testing::CannotCreateNoFolder(out / "PIT_C75.bin"), {}};
       }},
      {"output folder is a file",
       [&](FlashBadInputTest& t) {
         t.Open(c75);
         const fs::path out = t.Earlier(t.dir / "папка файл");
         t.seam.AnswerSave(out / "xxx.bin");
         return Expected{
             Outcome::kStopped, testing::CannotCreateFolderIsFile(out / "PIT_C75.bin"), {}};
       }},
      {"PB on a full disk",
       [&](FlashBadInputTest& t) {
         t.Open(c75);
         const fs::path out = t.Folder("PIT и PB");
         t.seam.AnswerSave(out / "xxx.bin");
         const fs::path pit = t.Earlier(out / "PIT_C75.bin");
         const fs::path device = out / "PB_C75.bin";
         if (!MakeFullDevice(device)) return NoDevice();
         return Expected{Outcome::kStopped,
                         "Не удалось записать файл " + PathText(device) + ": на диске нет места",
                         {pit}};
       }},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  FlashBadInputTest().RunCases(SavePitAndPb, cases);
}

TEST(FlashBadInput, BuildPitAndPb) {
  using Case = FlashBadInputTest::Case;
  const FullflashBuilder c75("C75");
  const std::string pitName = "0" + std::string(c75.profile().startPIT) + ".bin";
  const std::string pbName = "0" + std::string(c75.profile().startPB) + ".bin";
  // The picture folder "Картинки" holds C75's picture files, `change` alters them; the output
  // folder `outName` holds earlier PIT and PB files when it exists. Returns those two files.
  auto arrange = [&](FlashBadInputTest& t, std::function<void(const fs::path&)> change,
                     const char* outName = "Вывод блоки") {
    const fs::path pictures = t.Folder("Картинки");
    c75.WritePictureFiles(pictures);
    if (change) change(pictures);
    const fs::path out = t.dir / outName;
    if (!fs::exists(out) && std::string_view(outName) != "нет папки") fs::create_directory(out);
    t.seam.AnswerFolder(pictures);
    t.seam.AnswerModelDialog({"C75"});
    t.seam.AnswerSave(out / "xxx.bin");
    if (!fs::is_directory(out)) return std::set<fs::path>{};
    return std::set<fs::path>{t.Earlier(out / pitName), t.Earlier(out / pbName)};
  };
  auto replace = [](const std::string& name, Bytes bytes) {
    return [name, bytes](const fs::path& pictures) {
      fs::remove(pictures / name);
      FlashBadInputTest::WriteBytes(pictures / name, bytes);
    };
  };
  auto header = [](std::string_view magic, std::uint8_t sX, std::uint64_t dataLength) {
    const auto h = EncodeGpfHeader({std::string(magic), sX, 4, {0x85, 0}});
    Bytes file(h.begin(), h.end());
    file.resize(kGpfHeaderSize + dataLength, 0x11);
    return file;
  };
  const std::vector<Case> cases = {
      {"picture file missing",
       [&](FlashBadInputTest& t) {
         return Expected{Outcome::kStopped, "Не обнаружен файл 003.gpf",
                         arrange(t, [](const fs::path& p) { fs::remove(p / "003.gpf"); })};
       }},
      {"picture file is a folder",
       [&](FlashBadInputTest& t) {
         return Expected{Outcome::kStopped, "Не обнаружен файл 003.gpf",
                         arrange(t, [](const fs::path& p) {
                           fs::remove(p / "003.gpf");
                           fs::create_directory(p / "003.gpf");
                         })};
       }},
      {"0-byte picture file",
       [&](FlashBadInputTest& t) {
         return Expected{Outcome::kStopped, "Не обнаружен файл 003.gpf",
                         arrange(t, replace("003.gpf", {}))};
       }},
      {"picture file 1 byte short of its header",
       [&](FlashBadInputTest& t) {
         return Expected{Outcome::kStopped, "Не обнаружен файл 003.gpf",
                         arrange(t, replace("003.gpf", Bytes(31, 0x47)))};
       }},
      {"wrong magic, sX 0, data 1 byte short of a block",
       [&](FlashBadInputTest& t) {
         Bytes wrong = header(kGpfMagic, 0, 15);
         wrong[0] = 'g';
         return Expected{Outcome::kDone, kDone, arrange(t, replace("003.gpf", wrong))};
       }},
      {"pictures larger than the PB",
       [&](FlashBadInputTest& t) {
         // The stop replaces neither earlier file.
         arrange(t, replace("003.gpf", header(kGpfMagic, 8, 255 * 255 * 2)));
         return Expected{Outcome::kStopped, "Слишком большой размер всех файлов GPF!", {}};
       }},
      // A sparse file of 4 GiB: refused before it is read.
      {"a picture file longer than any picture",
       [&](FlashBadInputTest& t) {
         arrange(t, [](const fs::path& pictures) {
           fs::resize_file(pictures / "003.gpf", std::uint64_t{4} << 30);
         });
         return Expected{Outcome::kStopped, "Файл 003.gpf слишком длинный для файла GPF", {}};
       }},
      {"output folder missing",
       [&](FlashBadInputTest& t) {
         arrange(t, nullptr, "нет папки");
         return Expected{
             Outcome::kStopped, testing::CannotCreateNoFolder(t.dir / "нет папки" / pbName), {}};
       }},
      {"output folder is a file",
       [&](FlashBadInputTest& t) {
         t.Earlier(t.dir / "папка файл");
         arrange(t, nullptr, "папка файл");
         return Expected{Outcome::kStopped,
                         testing::CannotCreateFolderIsFile(t.dir / "папка файл" / pbName),
                         {}};
       }},
      {"PB on a full disk",
       [&](FlashBadInputTest& t) {
         arrange(t, nullptr);
         const fs::path device = t.dir / "Вывод блоки" / pbName;
         fs::remove(device);
         if (!MakeFullDevice(device)) return NoDevice();
         return Expected{Outcome::kStopped,
                         "Не удалось записать файл " + PathText(device) + ": на диске нет места",
                         {}};
       }},
  };
  FlashBadInputTest().RunCases(BuildPitAndPb, cases);
}

TEST(FlashBadInput, WritePicturesToFullflash) {
  using Case = FlashBadInputTest::Case;
  const FullflashBuilder c75("C75");
  // `ff` made the open fullflash; the folder "Картинки" holds C75's pictures with picture 12
  // changed; the save dialog answers `output` (a name in the test's folder).
  auto arrange = [&](FlashBadInputTest& t, const FullflashBuilder& ff, const char* output) {
    t.Open(ff);
    const fs::path pictures = t.Folder("Картинки");
    c75.WritePictureFiles(pictures);
    Bytes file = c75.PictureFile(12);
    std::reverse(file.begin() + kGpfHeaderSize, file.begin() + kGpfHeaderSize + 16);
    t.WriteBytes(pictures / "00C.gpf", file);
    t.seam.AnswerFolder(pictures);
    t.seam.AnswerSave(t.dir / output);
    return t.dir / output;
  };
  std::vector<Case> cases = UnreadableFullflashCases("новый.bin");
  const std::vector<Case> more = {
      {"1 byte short of the last picture's data",
       [&](FlashBadInputTest& t) {
         FullflashBuilder ff("C75");
         ff.FileSize(ff.UsedEnd() - 1);
         arrange(t, ff, "новый.bin");
         return Expected{Outcome::kStopped,
                         "Файл fullflash обрывается в данных картинки 555.gpf (смещение " +
                             HexText(ff.EntryOffset(ff.picnum()), 7) + "): " + t.FlashText(),
                         {}};
       }},
      {"output folder missing",
       [&](FlashBadInputTest& t) {
         const fs::path output = arrange(t, c75, "нет папки/новый.bin");
         return Expected{Outcome::kStopped, testing::CannotCreateNoFolder(output), {}};
       }},
      {"output on a full disk",
       [&](FlashBadInputTest& t) {
         const fs::path output = arrange(t, c75, "новый.bin");
         if (!MakeFullDevice(output)) return NoDevice();
         return Expected{Outcome::kStopped,
                         "Не удалось записать файл " + PathText(output) + ": на диске нет места",
                         {}};
       }},
      {"the patch's name taken by a folder: the earlier output stays",
       [&](FlashBadInputTest& t) {
         t.Earlier(arrange(t, c75, "новый.bin"));
         fs::create_directory(t.dir / "новый.vkp");
         return Expected{Outcome::kStopped, testing::CannotCreateIsFolder(t.dir / "новый.vkp"), {}};
       }},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  FlashBadInputTest().RunCases(WritePicturesToFullflash, cases);
}

}  // namespace
}  // namespace kestrel::testing

// Bad input for the converters: each case says how the command must end, with which message,
// and which files it may change; every other file (the input, earlier outputs) must stay byte
// for byte, no temporary file may be left and no descriptor open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "convert/bmp_image.h"
#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "fault_fixtures.h"
#include "picture_fixture.h"
#include "scripted_seam.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDone = "Типа всё гуд";

// One run of a command, in a folder of its own.
struct CommandRun {
  TempDir dir;
  ScriptedSeam seam;
  AppContext ctx{seam};

  fs::path Put(std::string_view name, const Bytes& bytes) {
    const fs::path path = dir / name;
    WriteFile(path, bytes);
    return path;
  }
  fs::path Folder(std::string_view name) {
    const fs::path path = dir / name;
    fs::create_directories(path);
    return path;
  }
};

struct Case {
  std::string name;
  std::function<Expected(CommandRun&)> arrange;
};

void RunCases(Outcome (*command)(AppContext&), const std::vector<Case>& cases) {
  std::vector<std::string> notRun;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandRun run;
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

std::string CannotOpen(const fs::path& path) { return "Не удалось открыть файл " + PathText(path); }
std::string CannotOpenFolder(const fs::path& path) {
  return CannotOpen(path) + ": это папка, а не файл";
}
std::string DiskFull(const fs::path& path) {
  return "Не удалось записать файл " + PathText(path) + ": на диске нет места";
}

// How the input is laid down: as a file of these bytes, or not as a file at all.
enum class InputForm { kFile, kMissing, kFolder };

// A converter of one picture file into one output file: open dialog, reading, save dialog.
struct FileConverter {
  Outcome (*command)(AppContext&);
  const char* outputName;
  bool asksOption = false;  // an option dialog between the two file dialogs
};

// Input rows: the input as `form` (with `bytes`), and what the run gives. The save dialog is
// answered only for a run that ends well: every refusal comes before it.
struct InputRow {
  std::string name;
  InputForm form;
  Bytes bytes;
  std::function<Expected(const fs::path& in, const fs::path& out)> expect;
};

std::vector<Case> InputCases(const FileConverter& converter, const std::vector<InputRow>& rows) {
  std::vector<Case> cases;
  for (const InputRow& row : rows) {
    cases.push_back({row.name, [converter, row](CommandRun& run) {
                       const fs::path in = run.dir / "Входной файл";
                       if (row.form == InputForm::kFile) WriteFile(in, row.bytes);
                       if (row.form == InputForm::kFolder) fs::create_directory(in);
                       const fs::path out = run.Folder("Вывод") / converter.outputName;
                       WriteFile(out, kEarlier);
                       const Expected expected = row.expect(in, out);
                       run.seam.AnswerOpen(in);
                       if (expected.outcome == Outcome::kDone) {
                         run.seam.AnswerSave(out);
                         if (converter.asksOption) run.seam.AnswerOption(0);
                       }
                       return expected;
                     }});
  }
  return cases;
}

// Output rows, each with a good input: the output folder missing or a file, the output a
// folder or a full disk.
std::vector<Case> OutputCases(const FileConverter& converter, const Bytes& goodInput) {
  using Message = std::string (*)(const fs::path&);
  auto arrange = [converter, goodInput](std::function<fs::path(CommandRun&)> makeOut,
                                        Message message) {
    return [converter, goodInput, makeOut, message](CommandRun& run) {
      const fs::path in = run.Put("Входной файл", goodInput);
      const fs::path out = makeOut(run);
      const bool full = message == DiskFull;
      if (full && !MakeFullDevice(out)) return Expected{Outcome::kStopped, "", {}, true};
      run.seam.AnswerOpen(in);
      run.seam.AnswerSave(out);
      if (converter.asksOption) run.seam.AnswerOption(0);
      return Expected{Outcome::kStopped, message(out), {}};
    };
  };
  const char* name = converter.outputName;
  return {
      {"output folder missing",
       arrange([name](CommandRun& run) { return run.dir / "нет папки" / name; },
               testing::CannotCreateNoFolder)},
      {"output folder is a file",
       arrange([name](CommandRun& run) { return run.Put("папка файл", kEarlier) / name; },
               testing::CannotCreateFolderIsFile)},
      {"output is a folder", arrange([name](CommandRun& run) { return run.Folder(name); },
                                     testing::CannotCreateIsFolder)},
      {"output on a full disk",
       arrange([name](CommandRun& run) { return run.dir / name; }, DiskFull)},
  };
}

// The output chosen is the input itself, by its name or through a link to it: refused with
// the input as it was (or, for a command that converts in place, done over the input).
std::vector<Case> OntoInputCases(const FileConverter& converter, const Bytes& goodInput,
                                 bool convertsInPlace) {
  auto arrange = [converter, goodInput, convertsInPlace](bool throughLink) {
    return [=](CommandRun& run) {
      const fs::path in = run.Put("Входной файл", goodInput);
      fs::path out = in;
      if (throughLink) {
        out = run.dir / converter.outputName;
        std::error_code error;
        fs::create_symlink(in, out, error);
        if (error) return Expected{Outcome::kStopped, "", {}, true};  // no links here
      }
      run.seam.AnswerOpen(in);
      run.seam.AnswerSave(out);
      if (converter.asksOption) run.seam.AnswerOption(0);
      // A link's snapshot is its target's bytes: both may change when the input does.
      if (convertsInPlace) return Expected{Outcome::kDone, kDone, {in, out}};
      return Expected{Outcome::kStopped,
                      "Результат нельзя записать поверх исходного файла " + PathText(in) +
                          ": выберите другое имя.",
                      {}};
    };
  };
  return {{"output is the input", arrange(false)},
          {"output is a link to the input", arrange(true)}};
}

std::vector<Case> Join(std::vector<Case> a, const std::vector<Case>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A picture of 2 x 2 pixels of type 0x85: two runs, then the zero fill.
const Bytes kGoodGpf = PictureFile(kGpfMagic, 2, 2, 0x85,
                                   Hex("02 E0 02 1C 00 00 00 00 00 00 00 "
                                       "00 00 00 00 00"));

Bytes WrongMagic() {
  Bytes bytes = kGoodGpf;
  bytes[15] = 'f';  // "GraphicPatchFilf": read in the GPF2 layout, type byte 0
  return bytes;
}

// Rows shared by the three commands that read a picture file; the commands differ in what a
// wrong magic and a width of 0 give.
std::vector<InputRow> PictureRows(
    std::function<Expected(const fs::path&, const fs::path&)> wrongMagic,
    std::function<Expected(const fs::path&, const fs::path&)> widthZero) {
  auto stopped = [](std::function<std::string(const fs::path&)> message) {
    return [message](const fs::path& in, const fs::path&) {
      return Expected{Outcome::kStopped, message(in), {}};
    };
  };
  auto tooShort = [](const fs::path& in) {
    return "Файл " + PathText(in) + " слишком короткий для файла GPF";
  };
  auto done = [](const fs::path&, const fs::path& out) {
    return Expected{Outcome::kDone, kDone, {out}};
  };
  Bytes sXZero = kGoodGpf;
  sXZero[20] = 0;
  const Bytes huge = PictureFile(kGpfMagic, 255, 255, 0x88,
                                 Hex("7F 12 34 00 00 00 00 00 00 00 00 "
                                     "00 00 00 00 00"));
  const Bytes cutPacket = PictureFile(kGpf2Magic, 4, 4, 0x8A, Hex("FC 11 22 33 44 55"));
  return {
      {"missing input", InputForm::kMissing, {}, stopped(CannotOpen)},
      {"input is a folder", InputForm::kFolder, {}, stopped(CannotOpenFolder)},
      {"0-byte input", InputForm::kFile, {}, stopped(tooShort)},
      {"input 1 byte short of the header", InputForm::kFile,
       Bytes(kGoodGpf.begin(), kGoodGpf.begin() + 31), stopped(tooShort)},
      {"header alone", InputForm::kFile, Bytes(kGoodGpf.begin(), kGoodGpf.begin() + 32), done},
      {"wrong magic", InputForm::kFile, WrongMagic(), wrongMagic},
      {"sX 0", InputForm::kFile, sXZero, widthZero},
      {"declared size far larger than the data", InputForm::kFile, huge, done},
      {"packet cut short by the end of the file", InputForm::kFile, cutPacket, done},
  };
}

TEST(ConvertBadInput, GpfKind) {
  const FileConverter converter{ConvertGpfKind, "Картинка новая.gpf2"};
  auto done = [](const fs::path&, const fs::path& out) {
    return Expected{Outcome::kDone, kDone, {out}};
  };
  RunCases(ConvertGpfKind,
           Join(Join(InputCases(converter, PictureRows(done, done)), OutputCases(converter, kGoodGpf)),
                OntoInputCases(converter, kGoodGpf, true)));
}

TEST(ConvertBadInput, GpfToBmp) {
  const FileConverter converter{ConvertGpfToBmp, "Картинка.bmp"};
  auto notDecodable = [](const fs::path&, const fs::path&) {
    return Expected{Outcome::kStopped, "Это не 8, 16 или 18битная GPF!", {}};
  };
  // Refused as the PNG export refuses it: a bitmap of no pixel is no picture.
  auto empty = [](const fs::path& in, const fs::path&) {
    return Expected{
        Outcome::kStopped, "Файл " + PathText(in) + ": у картинки нулевая ширина или высота", {}};
  };
  RunCases(ConvertGpfToBmp,
           Join(Join(InputCases(converter, PictureRows(notDecodable, empty)),
                     OutputCases(converter, kGoodGpf)),
                OntoInputCases(converter, kGoodGpf, false)));
}

TEST(ConvertBadInput, GpfToPng) {
  const FileConverter converter{ConvertGpfToPng, "Картинка.png"};
  auto notDecodable = [](const fs::path& in, const fs::path&) {
    return Expected{Outcome::kStopped,
                    "Файл " + PathText(in) +
                        ": неизвестный тип картинки 0x00 (известны 0x01, 0x05, 0x07, 0x08, 0x0A, "
                        "0x85, 0x87, 0x88, 0x8A)",
                    {}};
  };
  auto empty = [](const fs::path& in, const fs::path&) {
    return Expected{
        Outcome::kStopped, "Файл " + PathText(in) + ": у картинки нулевая ширина или высота", {}};
  };
  RunCases(ConvertGpfToPng,
           Join(Join(InputCases(converter, PictureRows(notDecodable, empty)),
                     OutputCases(converter, kGoodGpf)),
                OntoInputCases(converter, kGoodGpf, false)));
}

TEST(ConvertBadInput, ImageToGpf) {
  const FileConverter converter{ConvertImageToGpf, "Картинка.gpf", true};
  const Bytes bmp = BitmapOf(kGoodGpf);
  ASSERT_FALSE(bmp.empty());
  Bytes bmpLarge = bmp;  // 16000 x 16000 pixels declared (a gigabyte of them), 16 given
  bmpLarge[18] = bmpLarge[22] = 0x80;
  bmpLarge[19] = bmpLarge[23] = 0x3E;
  // A top-down bitmap (negative height) of 255 x 2,200,000 points, 2 x 2 given: its size is
  // checked like any other (found by fuzzing: a smaller one decoded to a gigabyte and more).
  Bytes bmpTall = bmp;
  bmpTall[18] = 0xFF;
  const std::uint8_t height[] = {0x40, 0x6E, 0xDE, 0xFF};
  std::copy(std::begin(height), std::end(height), bmpTall.begin() + 22);
  Bytes bmpFlat = bmp;  // 2 x 0 pixels: decodable, yet no picture (found by fuzzing)
  bmpFlat[22] = 0;
  Bytes bmpWide = bmp;  // 256 x 2: a good bitmap, too wide for a picture
  bmpWide[18] = 0;
  bmpWide[19] = 1;
  bmpWide.resize(54 + 256 * 2 * 4, 0x40);
  // A PNG whose first IDAT chunk is empty: as good as without it (found by fuzzing; the
  // decoder would copy it into a buffer it has not made yet).
  const auto raw = DecodeRawPicture(kGoodGpf);
  ASSERT_TRUE(raw);
  Bytes pngEmptyChunk = EncodePng(PictureToRgba(*raw));
  const Bytes idat = ToBytes("IDAT");
  const auto chunk =
      std::search(pngEmptyChunk.begin(), pngEmptyChunk.end(), idat.begin(), idat.end());
  ASSERT_NE(chunk, pngEmptyChunk.end());
  pngEmptyChunk.insert(chunk - 4, {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E});
  // A PNG whose data chunk declares 2 GiB: refused before anything of that size is made (found
  // by fuzzing; the sanitized suite allows no allocation of a gigabyte or more).
  Bytes pngOverlong = EncodePng(PictureToRgba(*raw));
  const auto data = std::search(pngOverlong.begin(), pngOverlong.end(), idat.begin(), idat.end());
  ASSERT_NE(data, pngOverlong.end());
  const std::uint8_t declared[] = {0x7F, 0xFF, 0xFF, 0xF0};
  std::copy(std::begin(declared), std::end(declared), data - 4);
  // A PNG cut right behind its header and ending in an empty IDAT chunk without its CRC
  // (found by fuzzing).
  Bytes pngEmptyLast(pngOverlong.begin(), data - 4);
  const Bytes emptyLast = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0xDE, 0xED, 0x0F};
  pngEmptyLast.insert(pngEmptyLast.end(), emptyLast.begin(), emptyLast.end());
  Bytes pngWrongMagic = {0x89, 'P', 'N', 'X', 0x0D, 0x0A, 0x1A, 0x0A};
  pngWrongMagic.resize(64, 0);
  auto unreadable = [](const fs::path& in, const fs::path&) {
    return Expected{Outcome::kStopped, "Не удалось прочитать изображение " + PathText(in), {}};
  };
  auto cannotOpen = [](const fs::path& in, const fs::path&) {
    return Expected{Outcome::kStopped, CannotOpen(in), {}};
  };
  auto cutShort = [](const fs::path& in, const fs::path&) {
    return Expected{
        Outcome::kStopped,
        "Не удалось прочитать изображение " + PathText(in) + ": файл кончается раньше его точек",
        {}};
  };
  auto cannotOpenFolder = [](const fs::path& in, const fs::path&) {
    return Expected{Outcome::kStopped, CannotOpenFolder(in), {}};
  };
  auto done = [](const fs::path&, const fs::path& out) {
    return Expected{Outcome::kDone, kDone, {out}};
  };
  auto tooLarge = [](const fs::path& in, const fs::path&) {
    return Expected{Outcome::kStopped,
                    "Изображение " + PathText(in) + " больше 255 точек по ширине или высоте",
                    {}};
  };
  const std::vector<InputRow> rows = {
      {"missing input", InputForm::kMissing, {}, cannotOpen},
      {"input is a folder", InputForm::kFolder, {}, cannotOpenFolder},
      {"0-byte input", InputForm::kFile, {}, unreadable},
      {"bitmap 1 byte short of its header", InputForm::kFile, Bytes(bmp.begin(), bmp.begin() + 53),
       unreadable},
      // Refused, not taken with its missing rows as zeros.
      {"bitmap 1 byte short of its pixels", InputForm::kFile, Bytes(bmp.begin(), bmp.end() - 1),
       cutShort},
      {"PNG with a wrong magic", InputForm::kFile, pngWrongMagic, unreadable},
      {"PNG declaring a data chunk of 2 GiB", InputForm::kFile, pngOverlong, unreadable},
      {"PNG ending in an empty data chunk without its CRC", InputForm::kFile, pngEmptyLast,
       unreadable},
      {"PNG cut short inside its signature", InputForm::kFile,
       Bytes(pngEmptyChunk.begin(), pngEmptyChunk.begin() + 5), unreadable},
      {"PNG with an empty first data chunk", InputForm::kFile, pngEmptyChunk, done},
      {"bitmap declaring 16000 x 16000 pixels", InputForm::kFile, bmpLarge, tooLarge},
      {"bitmap wider than a picture", InputForm::kFile, bmpWide, tooLarge},
      {"top-down bitmap declaring 2,200,000 rows", InputForm::kFile, bmpTall, tooLarge},
      {"bitmap of height 0", InputForm::kFile, bmpFlat, unreadable},
      {"good bitmap", InputForm::kFile, bmp, done},
  };
  RunCases(ConvertImageToGpf, Join(Join(InputCases(converter, rows), OutputCases(converter, bmp)),
                                   OntoInputCases(converter, bmp, false)));
}

TEST(ConvertBadInput, Spc3Patch) {
  // One picture: marker, entry, skipped line, one data line with the end marker.
  const std::string goodPatch =
      "; ##### Picture 0 #####\r\n"
      "A0F80024: FFFFFFFFFFFFFFFF 0202850000000000\r\n"
      "A0F8002C: FFFFFFFF 00000000\r\n"
      "A0F82B6C: FFFFFFFFFFFF 02E0021C0F0F\r\n"
      "\r\n";
  std::string longLines = "; ##### Picture 0 #####\r\n" + std::string(100000, 'A') + "\r\n" +
                          std::string(100000, '7') + "\r\n" + std::string(100000, 'C') + "\r\n";
  Bytes random(4096);
  std::mt19937 generator(8);
  for (auto& b : random) b = static_cast<std::uint8_t>(generator());

  // The output folder holds the files of an earlier run; a run that ends well may replace them.
  auto arrange =
      [](const Bytes& patch, std::function<fs::path(CommandRun&)> makeOut, Outcome outcome,
         std::function<std::string(const fs::path&, const fs::path&)> message, bool writes) {
        return [=](CommandRun& run) {
          const fs::path in = run.Put("Патч вход.vkp", patch);
          const fs::path earlier = run.Folder("Вывод");
          WriteFile(earlier / "000.gpf", kEarlier);
          WriteFile(earlier / "000.gpf2", kEarlier);
          const fs::path out = makeOut(run);
          run.seam.AnswerOpen(in);
          run.seam.AnswerSave(out / "xxx.gpf");
          std::set<fs::path> mayChange;
          if (writes) {
            // Told that both earlier files will be replaced, the run goes on.
            run.seam.AnswerQuestion(true);
            mayChange = {earlier / "000.gpf", earlier / "000.gpf2"};
          }
          return Expected{outcome, message(in, out), mayChange};
        };
      };
  auto intoOutput = [](CommandRun& run) { return run.dir / "Вывод"; };
  auto done = [](const fs::path&, const fs::path&) { return std::string(kDone); };
  auto noFolder = [](const fs::path&, const fs::path& out) {
    return testing::CannotCreateNoFolder(out / "000.gpf");
  };
  auto folderIsFile = [](const fs::path&, const fs::path& out) {
    return testing::CannotCreateFolderIsFile(out / "000.gpf");
  };
  const Bytes good(goodPatch.begin(), goodPatch.end());
  auto noPictures = [](const fs::path&, const fs::path&) {
    return std::string("В патче нет картинок");
  };
  auto longNumber = [](std::string shown) {
    return [shown](const fs::path&, const fs::path&) {
      return "Номер картинки " + shown + " в патче длиннее номеров картинок любой модели";
    };
  };
  Bytes utf16 = {0xFF, 0xFE};
  for (const std::uint8_t c : good) utf16.insert(utf16.end(), {c, 0});
  const std::vector<Case> cases = {
      {"missing patch",
       [&](CommandRun& run) {
         const fs::path in = run.dir / "нет патча.vkp";
         run.seam.AnswerOpen(in);
         run.seam.AnswerSave(run.Folder("Вывод") / "xxx.gpf");
         return Expected{Outcome::kStopped, CannotOpen(in), {}};
       }},
      {"patch is a folder",
       [&](CommandRun& run) {
         const fs::path in = run.Folder("папка.vkp");
         run.seam.AnswerOpen(in);
         run.seam.AnswerSave(run.Folder("Вывод") / "xxx.gpf");
         return Expected{Outcome::kStopped, CannotOpenFolder(in), {}};
       }},
      // No success for nothing: a patch without a picture writes no file.
      {"0-byte patch", arrange({}, intoOutput, Outcome::kStopped, noPictures, false)},
      {"patch of random bytes", arrange(random, intoOutput, Outcome::kStopped, noPictures, false)},
      {"plain text", arrange(ToBytes("Купить хлеба\r\nи молока\r\n"), intoOutput, Outcome::kStopped,
                             noPictures, false)},
      {"the good patch in UTF-16", arrange(
                                       utf16, intoOutput, Outcome::kStopped,
                                       [](const fs::path& in, const fs::path&) {
                                         return "Патч " + PathText(in) +
                                                " записан в UTF-16, а не 8-битным текстом";
                                       },
                                       false)},
      {"patch with 100,000-character lines",
       arrange(Bytes(longLines.begin(), longLines.end()), intoOutput, Outcome::kDone, done, true)},
      {"patch cut 1 byte short of its entry line",
       arrange(Bytes(good.begin(), good.begin() + 25), intoOutput, Outcome::kStopped, noPictures,
               false)},
      {"good patch", arrange(good, intoOutput, Outcome::kDone, done, true)},
      // Not cut to the number of another picture.
      {"marker number of 5 digits",
       arrange(ToBytes("; ##### Picture 12345 #####\r\n" + goodPatch.substr(25)), intoOutput,
               Outcome::kStopped, longNumber("12345"), false)},
      {"a long number after a comma",
       arrange(ToBytes("; ##### Picture 0, " + std::string(30, '7') + " #####\r\n" +
                       goodPatch.substr(25)),
               intoOutput, Outcome::kStopped, longNumber("777777777777..."), false)},
      {"output folder missing", arrange(
                                    good, [](CommandRun& run) { return run.dir / "нет папки"; },
                                    Outcome::kStopped, noFolder, false)},
      {"output folder is a file",
       arrange(
           good, [](CommandRun& run) { return run.Put("папка файл", kEarlier); }, Outcome::kStopped,
           folderIsFile, false)},
      {"output on a full disk",
       [&](CommandRun& run) {
         const fs::path in = run.Put("Патч вход.vkp", good);
         const fs::path out = run.Folder("Вывод");
         WriteFile(out / "000.gpf2", kEarlier);
         if (!MakeFullDevice(out / "000.gpf")) return Expected{Outcome::kStopped, "", {}, true};
         run.seam.AnswerOpen(in);
         run.seam.AnswerSave(out / "xxx.gpf");
         return Expected{Outcome::kStopped, DiskFull(out / "000.gpf"), {}};
       }},
  };
  RunCases(ConvertSpc3Patch, cases);
}

}  // namespace
}  // namespace kestrel::testing

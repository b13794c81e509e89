// kestrel-cli's fullflash subcommands as processes, on fullflashes and picture folders made by
// the builder.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli_process.h"
#include "core/codecs.h"
#include "core/file_io.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// A folder of picture files as extraction writes them, and an empty output folder.
struct BuildFixture {
  explicit BuildFixture(std::string_view model) : ff(model) {
    fs::create_directory(pictures);
    fs::create_directory(out);
    ff.WritePictureFiles(pictures);
  }
  TempDir dir;
  FullflashBuilder ff;
  fs::path pictures = dir / "Картинки";
  fs::path out = dir / "Выход";
};

TEST(CliBuild, BuildsThePitAndPbOfThePictureFolder) {
  BuildFixture fixture("C75");
  const CliRun run = RunCli(
      {"build", PathText(fixture.pictures), PathText(fixture.out), "--model", "C75", "--progress"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "Типа всё гуд;)\n");
  // Clean pictures give back the fullflash's own PIT and PB, named by their offsets.
  EXPECT_EQ(FileNames(fixture.out), (std::vector<std::string>{"00F80024.bin", "00F82B6C.bin"}));
  EXPECT_EQ(ReadWholeFile(fixture.out / "00F80024.bin"), fixture.ff.PitBytes());
  EXPECT_EQ(ReadWholeFile(fixture.out / "00F82B6C.bin"), fixture.ff.PbBytes());
  // stderr is no terminal here: each Status text once, on a line of its own.
  const auto progress = Lines(run.err);
  ASSERT_EQ(progress.size(), 101u);
  EXPECT_EQ(progress.front(), " 0% completed");
  EXPECT_EQ(progress[49], " 49% completed");
  EXPECT_EQ(progress.back(), " 100% completed");
}

TEST(CliBuild, WithAFullflashWhoseTableWasMovedBuildsInTheLayoutFound) {
  TempDir dir;
  FullflashBuilder ff("C75");
  ff.MoveTable(-4);
  const fs::path flash = dir / "фулл флеш.bin";
  ff.Write(flash);
  const fs::path pictures = dir / "Картинки";
  fs::create_directory(pictures);
  ASSERT_EQ(RunCli({"extract", PathText(flash), PathText(pictures)}).status, 0);
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    std::vector<std::string> names;  // PB, then PIT
  };
  const Case cases[] = {
      {"with --fullflash", {"--fullflash", PathText(flash)}, {"00F82B68.bin", "00F80020.bin"}},
      {"without", {}, {"00F82B6C.bin", "00F80024.bin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = dir / c.what;
    fs::create_directory(out);
    std::vector<std::string> arguments = {"build", PathText(pictures), PathText(out), "--model",
                                          "C75"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(run.out.ends_with("Типа всё гуд;)\n")) << run.out;
    ASSERT_EQ(FileNames(out), (std::vector<std::string>{c.names[1], c.names[0]}));
    if (!c.extra.empty()) {
      // The fullflash's own PIT and PB.
      EXPECT_EQ(ReadWholeFile(out / c.names[1]), ff.PitBytes());
      EXPECT_EQ(ReadWholeFile(out / c.names[0]), ff.PbBytes());
    }
  }
}

TEST(CliBuild, WarnsBeforeReplacingAndStopsAtAMissingPicture) {
  BuildFixture fixture("E71");
  const std::vector<std::string> arguments = {"build", PathText(fixture.pictures),
                                              PathText(fixture.out), "--model", "E71"};
  ASSERT_EQ(RunCli(arguments).status, 0);

  CliRun run = RunCli(arguments);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "В папке " + PathText(FolderOf(fixture.out / "xxx.bin")) +
                         " уже существуют и будут перезаписаны файлы: 2 (01B07068.bin, "
                         "01B01958.bin)\n"
                         "Типа всё гуд;)\n");
  EXPECT_EQ(run.err, "");  // no --progress

  fs::remove(fixture.pictures / "003.gpf2");
  fs::remove(fixture.out / "01B07068.bin");
  fs::remove(fixture.out / "01B01958.bin");
  run = RunCli(arguments);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Не обнаружен файл 003.gpf2\n");
}

TEST(CliBuild, TheModelIsPickedAsInTheModelDialog) {
  // S75 shows its notice when picked; its pictures are ".gpf" files, so a folder of E71's
  // ".gpf2" files has none of them.
  BuildFixture fixture("E71");
  const CliRun run =
      RunCli({"build", PathText(fixture.pictures), PathText(fixture.out), "--model", "S75"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "Создание PIT таблицы для этой модели пока не поддерживается\n"
            "Не обнаружен файл 000.gpf\n");
}

#ifndef _WIN32
TEST(CliBuild, ProgressOnATerminalRewritesOneLine) {
  BuildFixture fixture("CX70");
  const CliRun run =
      RunCliWithTerminalStderr({"build", PathText(fixture.pictures), PathText(fixture.out),
                                "--model", "CX70", "--progress"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Типа всё гуд;)\n");
  // Every text starts with a carriage return; the one line ends once the command is over.
  EXPECT_TRUE(run.err.starts_with("\r 0% completed")) << run.err.substr(0, 40);
  EXPECT_TRUE(run.err.ends_with("\r 100% completed\n")) << run.err.substr(run.err.size() - 40);
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1);
  const auto returns = std::count(run.err.begin(), run.err.end(), '\r');
  EXPECT_EQ(returns, fixture.ff.picnum() + 1);
}
#endif

constexpr char kNotSupported[] = "FullFlash от этого телефона пока не поддерживается\n";
// The line after it when the file holds a picture table where a model keeps it.
constexpr char kOfferC75[] =
    "Таблица картинок в нём лежит там, где её держит модель C75. Выбрать модель и открыть его?\n";
constexpr char kOfferCX70[] =
    "Таблица картинок в нём лежит там, где её держит модель CX70. Выбрать модель и открыть "
    "его?\n";
constexpr char kS75Notice[] = "Создание PIT таблицы для этой модели пока не поддерживается\n";

// A fullflash of the builder's, written on Write(), and an empty output folder beside it.
struct FlashFixture {
  explicit FlashFixture(std::string_view model) : ff(model) { fs::create_directory(out); }
  std::string Write() {
    ff.Write(flash);
    return PathText(flash);
  }
  TempDir dir;
  FullflashBuilder ff;
  fs::path flash = dir / "фулл флеш.bin";
  fs::path out = dir / "Картинки";
};

TEST(CliInfo, PrintsTheTagTheModelAndItsProfile) {
  struct Case {
    const char* model;               // of the builder
    std::optional<std::string> tag;  // the model's own when not given
    int status;
    std::string out;
    std::int64_t moved = 0;  // the builder's table moved by this many bytes
  };
  using namespace std::string_literals;
  const std::string s75 =
      kS75Notice +
      "tag: S75\nmodel: S75\nstartPIT: 19A17EC\nstartPB: 19A5854\nendPB: 1BB40DA\n"
      "picnum: 1755\ngpf: .gpf\nlastplen: 277\n"s;
  const Case cases[] = {
      {"C75", std::nullopt, 0,
       "tag: C75\nmodel: C75\nstartPIT: 0F80024\nstartPB: 0F82B6C\nendPB: 106569E\n"
       "picnum: 1365\ngpf: .gpf\nlastplen: 2401\ntable: model\nout of order: 0\n"},
      {"E71", std::nullopt, 0,
       "tag: E71\nmodel: E71\nstartPIT: 1B01958\nstartPB: 1B07068\nendPB: 1FA3957\n"
       "picnum: 1700\ngpf: .gpf2\nlastplen: 846\ntable: model\nout of order: 0\n"},
      {"S75", std::nullopt, 0, s75 + "table: model\nout of order: 0\n"},
      // Another firmware version: the layout the commands work in after the model's.
      {"S75", std::nullopt, 0,
       s75 + "table: found\nfound startPIT: 19A180C\nfound startPB: 19A5874\n"
             "found endPB: 1BB40FA\nfound picnum: 1755\nfound lastplen: 277\nout of order: 0\n",
       0x20},
      // The tag of one model on the fullflash of another: the commands refuse it.
      {"E71", "C75", 0,
       "tag: C75\nmodel: C75\nstartPIT: 0F80024\nstartPB: 0F82B6C\nendPB: 106569E\n"
       "picnum: 1365\ngpf: .gpf\nlastplen: 2401\ntable: not there\n"},
      // Not recognised: the window's message with its offer of C75, whose table the file
      // holds (no --model takes it), then the tag as read; the file is not opened.
      {"C75", "c75", 1, std::string(kNotSupported) + kOfferC75 + "tag: c75\n"s},
      {"C75", "C7\0005"s, 1, std::string(kNotSupported) + kOfferC75 + "tag: C7\\x005\n"s},
      {"C75", ""s, 1, std::string(kNotSupported) + kOfferC75 + "tag: \n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " tag " + c.tag.value_or("(own)"));
    FlashFixture fixture(c.model);
    if (c.tag) fixture.ff.Tag(*c.tag);
    fixture.ff.MoveTable(c.moved);
    const CliRun run = RunCli({"info", fixture.Write()});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

TEST(CliInfo, CountsThePicturesOutOfTableOrderAndNamesTheCutOnes) {
  // Picture 60 moved above the PB, 50 to the end of the file and cut there: both, and the two
  // in front of them, stand out of table order.
  FlashFixture fixture("C75");
  fixture.ff.MovePicture(60, 0x1800000, 300).MovePicture(50, fixture.ff.fileSize() - 100, 500);
  const CliRun run = RunCli({"info", fixture.Write()});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("table: model\nout of order: 4\ncut: 032\n"), std::string::npos)
      << run.out;
}

TEST(CliInfo, SaysWhereTheAddedTableIsAndHowManyPicturesItHolds) {
  struct Case {
    const char* model;
    int count;
    std::string lines;
  };
  const Case cases[] = {
      {"CX75", 100, "added table: 0FD0050\nadded pictures: 100\nadded numbers: 1367-1466\n"},
      {"S75", 3, "added table: 0FD0050\nadded pictures: 3\nadded numbers: 1756-1758 (assumed)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    FlashFixture fixture(c.model);
    fixture.ff.AddedTable(c.count);
    const CliRun run = RunCli({"info", fixture.Write()});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.ends_with("out of order: 0\n" + c.lines)) << run.out;
  }
}

TEST(CliInfo, AnUnreadableFullflashEndsWithStatus1AndItsMessage) {
  FlashFixture fixture("C75");
  fixture.ff.FileSize(0x8FC70 + 2);  // too short for the tag
  const std::string flash = fixture.Write();
  const std::string missing = PathText(fixture.dir / "нет.bin");
  for (const std::string& path : {flash, missing}) {
    SCOPED_TRACE(path);
    const CliRun run = RunCli({"info", path});
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_NE(lines[0].find(path), std::string::npos) << lines[0];
  }
}

// OUTDIR is made when missing, with the folders above it.
TEST(CliExtract, WritesEveryPictureIntoOutdir) {
  FlashFixture fixture("C75");
  const fs::path out = fixture.out / "новая" / "папка";
  const CliRun run = RunCli({"extract", fixture.Write(), PathText(out), "--progress"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "Типа всё гуд;)\n");
  const auto names = FileNames(out);
  ASSERT_EQ(names.size(), 1366u);
  for (int n = 0; n <= fixture.ff.picnum(); n += 97) {
    EXPECT_EQ(ReadWholeFile(out / fixture.ff.PictureFileName(n)), fixture.ff.PictureFile(n)) << n;
  }
  EXPECT_EQ(names.back(), "555.gpf");
  EXPECT_TRUE(run.err.ends_with(" 100% completed\n"));
}

TEST(CliExtract, TheModelOptionStandsInForAnUnknownTag) {
  struct Case {
    const char* what;
    std::vector<std::string> model;  // the --model arguments
    int status;
    std::string out;
    std::size_t files;
  };
  // The tag is not a model name: without --model the command finds no layout in force.
  const Case cases[] = {
      {"with --model",
       {"--model", "CX70"},
       0,
       kNotSupported + std::string(kOfferCX70) + "Типа всё гуд;)\n",
       1329},
      {"in another letter case",
       {"--model", "cX70"},
       0,
       kNotSupported + std::string(kOfferCX70) + "Типа всё гуд;)\n",
       1329},
      {"without", {}, 1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlashFixture fixture("CX70");
    fixture.ff.Tag("X70");
    std::vector<std::string> arguments = {"extract", fixture.Write(), PathText(fixture.out)};
    arguments.insert(arguments.end(), c.model.begin(), c.model.end());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(run.out, c.out);
    } else {
      // The window's message with its offer, which nothing answers: the file is not opened.
      EXPECT_EQ(run.out, kNotSupported + std::string(kOfferCX70));
    }
    EXPECT_EQ(FileNames(fixture.out).size(), c.files);
  }
}

TEST(CliExtract, AMissingFullflashEndsWithStatus1AndItsMessage) {
  FlashFixture fixture("C75");
  const std::string missing = PathText(fixture.dir / "нет.bin");
  const CliRun run = RunCli({"extract", missing, PathText(fixture.out), "--model", "C75"});
  EXPECT_EQ(run.status, 1);
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 1u) << run.out;
  EXPECT_NE(lines[0].find(missing), std::string::npos);
  EXPECT_TRUE(FileNames(fixture.out).empty());
}

TEST(CliFullflash, AFullflashOfAnotherModelIsRefusedWithNothingWritten) {
  struct Case {
    const char* subcommand;
    const char* flashModel;
    const char* model;
    const char* startPIT;  // of the model given
  };
  const Case cases[] = {
      {"extract", "C75", "E71", "1B01958"},
      {"save-pit-pb", "C75", "E71", "1B01958"},
      {"extract", "E71", "C75", "0F80024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.subcommand) + " " + c.flashModel + " as " + c.model);
    FlashFixture fixture(c.flashModel);
    const std::string flash = fixture.Write();
    const CliRun run =
        RunCli({c.subcommand, flash, PathText(fixture.out), "--model", std::string(c.model)});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Таблица картинок файла " + flash + " не там, где её держит модель " +
                           c.model + " (startPIT " + c.startPIT +
                           "): это fullflash другой модели или другой версии прошивки. Ничего "
                           "не записано.\n");
    EXPECT_TRUE(FileNames(fixture.out).empty());
  }
}

TEST(CliSavePitPb, SavesBothAreasAndSaysWhetherTheLayoutIsClean) {
  struct Case {
    const char* what;
    const char* model;               // of the builder
    std::int64_t moveLast;           // the last picture moved by this many bytes
    std::vector<std::string> extra;  // more arguments
    int status;
    std::string out;
    std::string suffix;  // of the file names: "E71.bin" for PIT_E71.bin, PB_E71.bin
  };
  const Case cases[] = {
      {"clean", "E71", 0, {}, 0, "Видимо вы работали с чистым фулом..Всё гуд;)\n", "E71.bin"},
      {"last picture moved", "C75", -1000, {}, 0, "Типа всё гуд;)\n", "C75.bin"},
      // EL71 has E71's layout but another endPB; the files take the picked model's name.
      {"picked model", "E71", 0, {"--model", "EL71"}, 0, "Типа всё гуд;)\n", "EL71.bin"},
      {"PIT pointing past the PB", "E71", 100, {}, 1, "some error occupate\n", "E71.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlashFixture fixture(c.model);
    if (c.moveLast != 0) fixture.ff.MoveLast(c.moveLast);
    std::vector<std::string> arguments = {"save-pit-pb", fixture.Write(), PathText(fixture.out)};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(FileNames(fixture.out),
              (std::vector<std::string>{"PB_" + c.suffix, "PIT_" + c.suffix}));
    EXPECT_EQ(ReadWholeFile(fixture.out / ("PIT_" + c.suffix)), fixture.ff.PitBytes());
    const Bytes pb = ReadWholeFile(fixture.out / ("PB_" + c.suffix));
    EXPECT_EQ(pb.size() % 16, 0u);
    EXPECT_EQ(pb, fixture.ff.Read(fixture.ff.startPB(), pb.size()));
  }
}

TEST(CliWrite, WritesTheNewFullflashAndItsPatchOrSaysWhyNot) {
  struct Case {
    const char* what;
    int grow;  // picture 12 this many bytes longer; 0: the same length, other bytes; -1: as it is
    std::vector<std::string> options;
    int status;
    std::vector<std::string> lines;  // whole lines of the output, "{out}": the new fullflash,
                                     // "{old}", "{slot}": picture 12's offset and
    // length, "{grown}": its grown length
    bool written;
  };
  const std::string noRoom =
      "Картинка 00C.gpf: {grown} байт, место {slot} байт, свободного места не найдено "
      "(наибольшее 0 байт).";
  const Case cases[] = {
      {"a changed picture",
       0,
       {},
       0,
       {"Типа всё гуд;)", "Новый fullflash: {out}", "Картинок изменено на своих местах: 1",
        "Перенесено в свободную память: 0"},
       true},
      {"nothing changed",
       -1,
       {},
       1,
       {"Картинки папки не отличаются от картинок fullflash: ничего не записано."},
       false},
      {"grown, no room",
       112,
       {},
       1,
       {noRoom,
        "Ничего не записано. Блок картинок можно построить заново: kestrel-cli write --relayout."},
       false},
      {"grown, laid out anew",
       112,
       {"--relayout"},
       0,
       {"Блок картинок построен заново, картинок изменено: 1229"},
       true},
      {"grown, into an area given, listed",
       112,
       {"--free", "1F00000-1F00FFF", "--free=0x1F80000-1F8FFFF", "--list"},
       0,
       {"Картинок изменено на своих местах: 0",
        "Перенесено в свободную память: 1 (00C.gpf - 1F00000)",
        "00C.gpf: перенесена в 1F00000 (была {old}), байт: {grown}"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FlashFixture fixture("S65");
    fixture.ff.PictureLength(0, 100);
    const std::string flash = fixture.Write();
    {
      // Free flash where --free names it.
      std::fstream file(fixture.flash, std::ios::in | std::ios::out | std::ios::binary);
      const std::string ff(0x1000, '\xFF');
      file.seekp(0x1F00000);
      file.write(ff.data(), static_cast<std::streamsize>(ff.size()));
    }
    fixture.ff.WritePictureFiles(fixture.out);
    Bytes file = fixture.ff.PictureFile(12);
    if (c.grow == 0) std::reverse(file.begin() + 32, file.begin() + 32 + 16);
    if (c.grow > 0) file.resize(file.size() + static_cast<std::size_t>(c.grow), 0x11);
    WriteFile(fixture.out / "00C.gpf", file);
    const fs::path output = fixture.dir / "Новый фулл.bin";
    std::vector<std::string> arguments = {"write", flash, PathText(fixture.out), PathText(output)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    for (std::string line : c.lines) {
      if (const auto at = line.find("{out}"); at != std::string::npos)
        line.replace(at, 5, PathText(output));
      const std::size_t slot = fixture.ff.picture(12).data.size();
      for (const auto& [key, value] :
           {std::pair{"{old}", HexText(fixture.ff.picture(12).offset, 7)},
            std::pair{"{slot}", std::to_string(slot)},
            std::pair{"{grown}", std::to_string(DataAreaLength(slot) + 112)}}) {
        if (const auto at = line.find(key); at != std::string::npos)
          line.replace(at, std::string_view(key).size(), value);
      }
      EXPECT_NE(("\n" + run.out).find("\n" + line + "\n"), std::string::npos) << line << "\n"
                                                                              << run.out;
    }
    EXPECT_EQ(fs::exists(output), c.written);
    EXPECT_EQ(fs::exists(fixture.dir / "Новый фулл.vkp"), c.written);
  }
  // An area that is not START-END of hexadecimal offsets is wrong usage.
  FlashFixture fixture("S65");
  const CliRun run = RunCli({"write", fixture.Write(), PathText(fixture.out),
                             PathText(fixture.dir / "x.bin"), "--free", "1F00000"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("неверная область --free «1F00000»"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace kestrel::testing

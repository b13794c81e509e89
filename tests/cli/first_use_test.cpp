// kestrel-cli as a process where a new user meets it first: one warning line before files are
// replaced (and --no-overwrite), a folder given as an input file, progress into a log, info on a
// picture file.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "cli_process.h"
#include "core/file_io.h"
#include "fault_fixtures.h"
#include "formats/gpf_header.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// Inside this unnamed namespace, unqualified calls find this function rather than the Lines that
// cli_process.h declares. std::getline drops each "\n" and yields no empty entry after a final
// one, so "a\nb\n" and "a\nb" both give two lines. Empty text gives an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The folder part of a path chosen in OUTDIR, as the warning names it.
std::string FolderText(const fs::path& outdir) { return PathText(FolderOf(outdir / "x")); }

// Each case fills its own output folder, snapshots it, runs the command and compares. The warning
// is expected even where --no-overwrite then stops the command with status 1.
TEST(CliFirstUse, OneWarningLineBeforeReplacingAndNoOverwriteWritesNothing) {
  TempDir dir;
  const FullflashBuilder c75("C75");
  const fs::path flash = dir / "фулл.bin";
  c75.Write(flash);
  const std::string done = "Типа всё гуд;)\n";
  // What arranging a case returns: the warning text contains paths known only once the output
  // folder is chosen, so it can't stand in the case table.
  struct Arranged {
    std::vector<std::string> arguments;
    fs::path watched;  // the output folder
    std::string out;
  };
  struct Case {
    const char* what;
    std::function<Arranged(const fs::path& out)> arrange;
    bool noOverwrite;
    int status;
    bool writes;  // false: every file of the folder stays as it was
  };
  // Writes all of C75's picture files, numbers 0 to 1365, which gives the 1366 in the warning;
  // only the first five are named. 003.gpf gets other content because extraction would otherwise
  // put back the same bytes, leaving nothing for the snapshots to tell apart.
  auto extractAgain = [&](const fs::path& out) {
    c75.WritePictureFiles(out);
    WriteFile(out / "003.gpf", kEarlier);
    return Arranged{{"extract", PathText(flash), PathText(out)},
                    out,
                    "В папке " + FolderText(out) +
                        " уже существуют и будут перезаписаны файлы: 1366 (000.gpf, 001.gpf, "
                        "002.gpf, 003.gpf, 004.gpf и другие)\n"};
  };
  const Case cases[] = {
      {"extract a second time", extractAgain, false, 0, true},
      {"extract a second time, --no-overwrite", extractAgain, true, 1, false},
      {"extract into an empty folder, --no-overwrite",
       [&](const fs::path& out) {
         // With nothing to replace, --no-overwrite must not get in the way: no warning, status 0,
         // and files appear in the empty folder.
         return Arranged{{"extract", PathText(flash), PathText(out)}, out, ""};
       },
       true, 0, true},
      {"spc3 onto one existing file, --no-overwrite",
       [&](const fs::path& out) {
         const fs::path patch = dir / "патч.vkp";
         WriteFile(patch, ToBytes("; ##### Picture 26\r\nA0F82B6C: 0000000000000000 "
                                  "010185000018A0A0\r\nA0F82B70: 00000000 00000000\r\n\r\n"));
         // Picture 26 is 0x1A, hence 01A. Of the two kinds spc3 writes, only the .gpf2 exists
         // beforehand, so the warning takes its form for one file.
         WriteFile(out / "01A.gpf2", kEarlier);
         return Arranged{{"spc3", PathText(patch), PathText(out)},
                         out,
                         "Файл 01A.gpf2 уже существует и будет перезаписан\n"};
       },
       true, 1, false},
      {"build onto an earlier build, --no-overwrite",
       [&](const fs::path& out) {
         // The input pictures lie outside the watched folder, so the snapshots cover only what
         // build could replace.
         const fs::path pictures = dir / "Картинки сборки";
         fs::create_directories(pictures);
         c75.WritePictureFiles(pictures);
         // The names are C75's startPB and startPIT as eight hexadecimal digits, the names build
         // gives its output. The warning lists the PB first, not in sorted order.
         WriteFile(out / "00F82B6C.bin", kEarlier);
         WriteFile(out / "00F80024.bin", kEarlier);
         return Arranged{{"build", PathText(pictures), PathText(out), "--model", "C75"},
                         out,
                         "В папке " + PathText(FolderOf(out / "xxx.bin")) +
                             " уже существуют и будут перезаписаны файлы: 2 (00F82B6C.bin, "
                             "00F80024.bin)\n"};
       },
       true, 1, false},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = dir / ("Вывод " + std::to_string(++folder));
    fs::create_directories(out);
    // Arranging comes before the snapshot, since it puts the earlier files in place.
    Arranged arranged = c.arrange(out);
    if (c.noOverwrite) arranged.arguments.push_back("--no-overwrite");
    const auto before = SnapshotFiles(arranged.watched);
    const CliRun run = RunCli(arranged.arguments);
    EXPECT_EQ(run.status, c.status);
    // The closing text follows only on success. It is the one extract prints; spc3 ends without
    // the ";)", so a succeeding spc3 case would need its own text.
    EXPECT_EQ(run.out, arranged.out + (c.status == 0 ? done : "")) << run.err;
    if (c.writes) {
      EXPECT_NE(SnapshotFiles(arranged.watched), before);
    } else {
      EXPECT_EQ(SnapshotFiles(arranged.watched), before);
    }
  }
}

TEST(CliFirstUse, AFolderGivenAsAnInputFileIsNamedAsSuch) {
  TempDir dir;
  const fs::path folder = dir / "папка.bin";
  fs::create_directories(folder);
  const fs::path out = dir / "Вывод";
  fs::create_directories(out);
  const std::vector<std::vector<std::string>> calls = {
      {"info", PathText(folder)},
      {"extract", PathText(folder), PathText(out), "--model", "C75"},
      {"convert", PathText(folder), PathText(out / "x.gpf2")},
      // png and import take a folder as a folder of pictures; bmp does not.
      {"bmp", PathText(folder), PathText(out / "x.bmp")},
  };
  for (const auto& arguments : calls) {
    SCOPED_TRACE(arguments[0]);
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 1);
    // Only the last line is compared because a command may print something earlier, as bmp does
    // with its notice about supported depths.
    EXPECT_EQ(Lines(run.out).back(),
              "Не удалось открыть файл " + PathText(folder) + ": это папка, а не файл");
  }
}

// With 1241 pictures, about 12 share each percentage. Comparing the whole of stderr with the 101
// texts from 0 to 100 checks that repeats are dropped, none is skipped and the order holds.
TEST(CliFirstUse, ProgressIntoALogShowsEachTextOnce) {
  TempDir dir;
  const FullflashBuilder s65("S65");  // 1241 pictures, so most percentages come many times
  s65.Write(dir / "фулл.bin");
  fs::create_directories(dir / "Вывод");
  const CliRun run =
      RunCli({"extract", PathText(dir / "фулл.bin"), PathText(dir / "Вывод"), "--progress"});
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> expected;
  for (int percent = 0; percent <= 100; ++percent) {
    expected.push_back(" " + std::to_string(percent) + "% completed");
  }
  EXPECT_EQ(Lines(run.err), expected);
}

TEST(CliFirstUse, InfoOnAPictureFile) {
  TempDir dir;
  // FD is -3 as a signed byte, followed by 3 x 2 bytes of pixels: 7 bytes in all, matching "data:
  // 7" and the 3 x 1 size below.
  const Bytes data = Hex("FD 11 22 33 44 55 66");  // 3 literal 16-bit pixels
  struct Case {
    const char* name;
    Bytes file;
    int status;
    // Empty marks the file that is too short, whose message names its path and is put together in
    // the loop.
    std::string out;
  };
  // Sizes print in decimal, so 0x1A x 0x2B reads 26 and 43, while the type prints as hexadecimal
  // bytes. The 31-byte file is one byte short of the 32 that stand before the picture data.
  const Case cases[] = {
      {"картинка.gpf", PictureFile(kGpfMagic, 3, 1, 0x88, data), 0,
       "kind: GPF\nsX: 3\nsY: 1\npType: 88 00\ndata: 7\ndecodes: да\n"},
      {"картинка.gpf2", PictureFile(kGpf2Magic, 0x1A, 0x2B, 0x85, Zeros(16)), 0,
       "kind: GPF2\nsX: 26\nsY: 43\npType: 85 00\ndata: 16\ndecodes: да\n"},
      // Every type of the firmware decodes, the uncompressed ones too.
      {"ч-б.gpf", PictureFile(kGpfMagic, 9, 1, 0x01, Hex("80 80")), 0,
       "kind: GPF\nsX: 9\nsY: 1\npType: 01 00\ndata: 2\ndecodes: да\n"},
      // Found by its magic whatever its name; a type that cannot be decoded gives status 1.
      {"picture.bin", PictureFile(kGpfMagic, 1, 1, 0x42, {}), 1,
       "kind: GPF\nsX: 1\nsY: 1\npType: 42 00\ndata: 0\ndecodes: нет\n"},
      {"короткая.gpf", Bytes(31, 'G'), 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir / c.name;
    WriteFile(path, c.file);
    const CliRun run = RunCli({"info", PathText(path)});
    EXPECT_EQ(run.status, c.status);
    if (c.out.empty()) {
      EXPECT_EQ(run.out, "Файл " + PathText(path) + " слишком короткий для файла GPF\n");
    } else {
      EXPECT_EQ(run.out, c.out);
    }
  }
}

}  // namespace
}  // namespace kestrel::testing

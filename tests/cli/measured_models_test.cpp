// kestrel-cli with the models whose picture table is measured in their fullflash.

#include <gtest/gtest.h>

#include <algorithm>

#include "cli_process.h"
#include "core/codecs.h"
#include "core/file_io.h"
#include "fullflash_builder.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// The builder writes a C72 layout under each tag in turn, and the whole stdout of info is
// compared, so a changed, added or reordered line fails the test.
TEST(CliMeasuredModel, InfoPrintsTheLayoutMeasuredInTheFullflash) {
  struct Case {
    const char* model;  // of the builder
    const char* tag;
    std::string first;  // what comes before the tag line
  };
  const Case cases[] = {
      {"C72", "C72", ""},
      {"C72", "C73",
       "Модели C73 Kestrel не знает, но таблица картинок её fullflash стоит там же, где у "
       "моделей C72 (startPIT 0E00024): команды работают с ней, измерив её в fullflash.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    TempDir dir;
    FullflashBuilder ff(c.model);
    // Replaces only the name in the image: in the second case a C72 layout carries the tag C73,
    // which is what brings up the extra opening sentence.
    ff.Tag(c.tag);
    const fs::path flash = dir / "фулл флеш.bin";
    ff.Write(flash);
    const CliRun run = RunCli({"info", PathText(flash)});
    EXPECT_EQ(run.status, 0);
    const std::string tag(c.tag);
    // Both the tag and the model line expect the tag, not the builder's model. endPB is asked of
    // the builder, while the other measured values are fixed here and must change if the builder's
    // C72 layout does.
    EXPECT_EQ(run.out, c.first + "tag: " + tag + "\nmodel: " + tag +
                           "\nstartPIT: 0E00024\nstartPB: из fullflash\nendPB: из fullflash\n"
                           "picnum: из fullflash\ngpf: .gpf\nlastplen: из fullflash\n"
                           "table: measured\nmeasured startPIT: 0E00024\n"
                           "measured startPB: 0E0298C\nmeasured endPB: " +
                           HexText(ff.endPB(), 7) +
                           "\nmeasured picnum: 1302\nmeasured lastplen: 131\nout of order: 0\n");
    // The sentence about C73 belongs to stdout, so stderr stays empty in both cases.
    EXPECT_EQ(run.err, "");
  }
}

// The pictures and the fullflash come from one builder, so a build that measures the layout
// correctly must reproduce the builder's own table and picture bytes.
TEST(CliMeasuredModel, BuildTakesTheLayoutFromTheFullflashAndNeedsOne) {
  TempDir dir;
  FullflashBuilder ff("C81");
  const fs::path flash = dir / "фулл флеш.bin";
  ff.Write(flash);
  const fs::path pictures = dir / "Картинки";
  fs::create_directory(pictures);
  ff.WritePictureFiles(pictures);
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {"with --fullflash", {"--fullflash", PathText(flash)}, 0, "Типа всё гуд;)\n"},
      {"without",
       {},
       1,
       "Разметку картинок модели C81 Kestrel берёт из её fullflash: сначала откройте fullflash "
       "этой модели.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's description is also its output folder's name, so it must be unique and valid as a
    // file name; a shared folder would break the emptiness check of the failing case.
    const fs::path out = dir / c.what;
    fs::create_directory(out);
    std::vector<std::string> arguments = {"build", PathText(pictures), PathText(out), "--model",
                                          "C81"};
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    if (c.status != 0) {
      EXPECT_TRUE(FileNames(out).empty());
      continue;
    }
    // Seven hex digits after a fixed zero make an eight-digit name: a startPIT of 0E00024 would
    // give 00E00024.bin.
    const std::string pit = "0" + HexText(ff.startPIT(), 7) + ".bin";
    const std::string pb = "0" + HexText(ff.startPB(), 7) + ".bin";
    // The comparison is ordered and exact: the table file comes first, and no third file may
    // appear.
    EXPECT_EQ(FileNames(out), (std::vector<std::string>{pit, pb}));
    EXPECT_EQ(ReadWholeFile(out / pit), ff.PitBytes());
    EXPECT_EQ(ReadWholeFile(out / pb), ff.PbBytes());
  }
}

// --model names any model of the table, in any letter case, and the message for another name
// lists them all.
TEST(CliMeasuredModel, TheModelOptionTakesEveryName) {
  TempDir dir;
  FullflashBuilder ff("SL75");
  // This tag names no model in the list below, so the layout has to come from --model.
  ff.Tag("XXXX");
  const fs::path flash = dir / "фулл флеш.bin";
  ff.Write(flash);
  const fs::path out = dir / "Картинки";
  fs::create_directory(out);
  const CliRun run = RunCli({"extract", PathText(flash), PathText(out), "--model", "sl75"});
  EXPECT_EQ(run.status, 0) << run.out;
  // Pictures are numbered from 0 to picnum inclusive, hence one file more than picnum.
  EXPECT_EQ(FileNames(out).size(), static_cast<std::size_t>(ff.picnum()) + 1);

  const CliRun wrong = RunCli({"extract", PathText(flash), PathText(out), "--model", "SL76"});
  EXPECT_EQ(wrong.status, 2);
  // The names are matched as one string, so their order and separators count; a name inserted
  // among them needs a change here.
  EXPECT_NE(wrong.err.find("модели: C75, CX70, CX75, E71, EL71, S65, S75, C65, CX65, M65, SL65, "
                           "SK65, C72, CF75, ME75, M75, SL75, C81"),
            std::string::npos)
      << wrong.err;
}

// Writing pictures back works in the measured layout: the changed picture lands where the
// measured table points.
TEST(CliMeasuredModel, WriteChangesThePictureInTheMeasuredLayout) {
  TempDir dir;
  FullflashBuilder ff("M65");
  const fs::path flash = dir / "фулл флеш.bin";
  ff.Write(flash);
  const fs::path pictures = dir / "Картинки";
  fs::create_directory(pictures);
  ff.WritePictureFiles(pictures);
  Bytes file = ff.PictureFile(12);
  // Reverses the first 16 bytes after the 32-byte header, so the header and the file's length stay
  // as they were.
  std::reverse(file.begin() + 32, file.begin() + 32 + 16);
  {
    // The inner scope ends the life of this object before kestrel-cli reads the folder.
    OutputFile out(pictures / ff.PictureFileName(12));
    out.Write(file);
    out.Commit();
  }
  const fs::path output = dir / "Новый фулл.bin";
  const CliRun run = RunCli({"write", PathText(flash), PathText(pictures), PathText(output)});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  // Only the start of the output is fixed; further text may follow it.
  EXPECT_TRUE(run.out.starts_with("Типа всё гуд;)\n")) << run.out;
  const Bytes written = ReadWholeFile(output);
  // Keeps the 16-byte comparison below inside the buffer.
  ASSERT_GE(written.size(), ff.picture(12).offset + 16);
  const auto at = written.begin() + static_cast<std::ptrdiff_t>(ff.picture(12).offset);
  // File bytes 32 to 47 must sit at the picture's offset itself, since the fullflash holds the
  // data there without the file header.
  EXPECT_TRUE(std::equal(file.begin() + 32, file.begin() + 48, at));
}

}  // namespace
}  // namespace kestrel::testing

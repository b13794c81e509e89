// kestrel-cli's fullflash subcommands as processes, on fullflashes and picture folders made by
// the builder.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli_process.h"
#include "core/file_io.h"
#include "fullflash_builder.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(PathText(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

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
  // stderr is no terminal here: one Status text a line, one for each picture.
  const auto progress = Lines(run.err);
  ASSERT_EQ(progress.size(), static_cast<std::size_t>(fixture.ff.picnum()) + 1);
  EXPECT_EQ(progress.front(), " 0% completed");
  EXPECT_EQ(progress[682], " 49% completed");
  EXPECT_EQ(progress.back(), " 100% completed");
}

TEST(CliBuild, WarnsBeforeReplacingAndStopsAtAMissingPicture) {
  BuildFixture fixture("E71");
  const std::vector<std::string> arguments = {"build", PathText(fixture.pictures),
                                              PathText(fixture.out), "--model", "E71"};
  ASSERT_EQ(RunCli(arguments).status, 0);

  CliRun run = RunCli(arguments);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Файл 01B07068.bin уже существует и будет перезаписан\n"
            "Файл 01B01958.bin уже существует и будет перезаписан\n"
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

}  // namespace
}  // namespace kestrel::testing

// kestrel-cli given an output that is one of its inputs, directly or through a link: refused
// with the input kept; and an output that is a link, named with its target in the warning.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"
#include "core/file_io.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// The error_code overload keeps a refused link from throwing. The callers turn false into a
// skipped test, since some systems forbid links.
bool Link(const fs::path& target, const fs::path& link) {
  std::error_code error;
  fs::create_symlink(target, link, error);
  return !error;
}

// The refusal names the input, so a run whose output is a link is still expected to show the path
// of the file behind it.
std::string OntoInput(const fs::path& input) {
  return "Результат нельзя записать поверх исходного файла " + PathText(input) +
         ": выберите другое имя.";
}

TEST(CliOutputsOntoInputs, PictureConvertersRefuseTheirOwnInput) {
  TempDir dir;
  const FullflashBuilder ff("C75");
  const Bytes picture = ff.PictureFile(1);
  const fs::path gpf = dir / "001.gpf";
  WriteFile(gpf, picture);
  const fs::path link = dir / "ссылка.png";
  // GTEST_SKIP leaves the whole test, so without links the cases that name the input directly do
  // not run either.
  if (!Link(gpf, link)) GTEST_SKIP() << "no links here";
  struct Case {
    std::vector<std::string> arguments;
  };
  // In the last row the two paths differ as text but lead to one file, so comparing path strings
  // would not be enough to refuse it.
  const Case cases[] = {
      {{"png", PathText(gpf), PathText(gpf)}},
      {{"bmp", PathText(gpf), PathText(gpf)}},
      {{"png", PathText(gpf), PathText(link)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[2]);
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.out).back(), OntoInput(gpf));  // after the bitmap's notice, if any
    EXPECT_EQ(ReadWholeFile(gpf), picture);
    // Unchanged input bytes alone would not show a link that had been replaced by a regular file,
    // so the link itself is checked too.
    EXPECT_TRUE(fs::is_symlink(link));
  }
  // An image imported onto itself.
  const fs::path png = dir / "001.png";
  // The image has to exist before it can be imported onto itself, hence a real conversion first
  // and an ASSERT on it.
  ASSERT_EQ(RunCli({"png", PathText(gpf), PathText(png)}).status, 0);
  const Bytes image = ReadWholeFile(png);
  // The type is given so that status 1 cannot come from a missing type.
  const CliRun run = RunCli({"import", PathText(png), PathText(png), "--type", "16"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.out).back(), OntoInput(png));
  EXPECT_EQ(ReadWholeFile(png), image);
}

TEST(CliOutputsOntoInputs, FolderCommandsSkipAnOutputThatIsItsInput) {
  TempDir dir;
  const FullflashBuilder ff("C75");
  const fs::path pictures = dir / "Картинки";
  fs::create_directory(pictures);
  // This lays down pictures 000 and 001, the two that the closing count of 1 out of 2 refers to.
  ff.WritePictureFiles(pictures, 1);
  const fs::path pngs = dir / "PNG";
  fs::create_directory(pngs);
  // 001.png is picture 001 itself.
  if (!Link(pictures / "001.gpf", pngs / "001.png")) GTEST_SKIP() << "no links here";
  // The command forms 001.png from 001.gpf, and that name is already the link back to the picture.
  // The other picture must still be exported, though the status becomes 1.
  const CliRun run = RunCli({"png", PathText(pictures), PathText(pngs)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "Файл " + PathText(pictures / "001.gpf") +
                                    ": результат пришёлся бы на сам этот файл",
                                "Записано файлов: 1 из 2"}));
  EXPECT_EQ(ReadWholeFile(pictures / "001.gpf"), ff.PictureFile(1));
  // symlink_status does not follow links, so this holds only if 000.png is itself a regular file.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pngs / "000.png")));
}

TEST(CliOutputsOntoInputs, BuildRefusesToReplaceTheOpenedFullflash) {
  TempDir dir;
  const FullflashBuilder ff("C75");
  const fs::path pictures = dir / "Картинки";
  fs::create_directory(pictures);
  ff.WritePictureFiles(pictures);
  // The fullflash stands in the output folder under the name the PB gets.
  const fs::path flash = dir / "00F82B6C.bin";
  ff.Write(flash);
  const Bytes before = ReadWholeFile(flash);
  // The output folder is the one holding the fullflash, so the PB's path and the --fullflash path
  // are the same file.
  const CliRun run = RunCli({"build", PathText(pictures), PathText(dir.path()), "--model", "C75",
                             "--fullflash", PathText(flash)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Lines(run.out).back(),
            "PIT и PB нельзя записать поверх открытого fullflash: выберите другую папку.");
  EXPECT_TRUE(ReadWholeFile(flash) == before);
  // The clash concerns one of the two outputs, yet neither may appear: the refusal has to come
  // before the first block is written.
  EXPECT_FALSE(fs::exists(dir / "00F80024.bin"));
}

TEST(CliOutputsOntoInputs, TheWarningNamesTheFileALinkLeadsTo) {
  TempDir dir;
  const FullflashBuilder ff("C75");
  const fs::path gpf = dir / "001.gpf";
  WriteFile(gpf, ff.PictureFile(1));
  const fs::path target = dir / "настоящая.png";
  // One hundred bytes of 1 are no PNG, so a successful export is bound to change them.
  WriteFile(target, Bytes(100, 1));
  const fs::path link = dir / "ссылка.png";
  if (!Link(target, link)) GTEST_SKIP() << "no links here";
  const CliRun run = RunCli({"png", PathText(gpf), PathText(link)});
  EXPECT_EQ(run.status, 0);
  // The expected target goes through canonical because the temporary folder's own path may contain
  // links, which the warning shows resolved.
  EXPECT_EQ(Lines(run.out), (std::vector<std::string>{
                                "Файл " + PathText(link) + " (ссылка на " +
                                    PathText(fs::canonical(target)) +
                                    ") уже существует и будет перезаписан",
                                "Типа всё гуд"}));
  // Writing goes through the link: the link stays and the file it leads to gets the new bytes.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(ReadWholeFile(target), Bytes(100, 1));
}

}  // namespace
}  // namespace kestrel::testing

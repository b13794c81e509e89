#include "front/elide.h"

#include <gtest/gtest.h>

#include "core/file_io.h"
#include "flash/flash_commands.h"
#include "front/dialog_folders.h"

namespace kestrel::front {
namespace {

// Characters of a UTF-8 text: a font in which every character is one unit wide.
std::size_t Width(std::string_view text) {
  std::size_t width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

TEST(ElideTest, ALongPathKeepsItsFileNameAndBothEndsAroundTheEllipsis) {
  const std::string path = "/home/пользователь/Прошивки/старые/C75 полный.bin";
  struct Case {
    std::size_t room;  // characters that fit
    std::string shown;
  };
  const Case cases[] = {
      {100, path},          // fits: as it is
      {Width(path), path},  // exactly
      {Width(path) - 1, "/home/пользовате…/Прошивки/старые/C75 полный.bin"},
      {30, "/home/п…/старые/C75 полный.bin"},
      {16, "…/C75 полный.bin"},  // the name with its separator and nothing more
      {17, "/…/C75 полный.bin"},
      {18, "/…е/C75 полный.bin"},
      // Not even the ellipsis and the name: the name is cut in its middle too.
      {10, "/home….bin"},
      {1, "…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    const std::string shown =
        ElideInTheMiddle(path, [&](std::string_view text) { return Width(text) <= c.room; });
    EXPECT_EQ(shown, c.shown);
    EXPECT_LE(Width(shown), std::max<std::size_t>(c.room, 1));
  }
}

TEST(ElideTest, BackslashesSeparateToo) {
  const std::string path = "C:\\Картинки\\Прошивки\\E71.bin";
  const std::string shown =
      ElideInTheMiddle(path, [](std::string_view text) { return Width(text) <= 16; });
  EXPECT_EQ(shown, "C:\\К…вки\\E71.bin");
}

// Each dialog starts where a choice in it was last made, else where the last choice of any
// dialog was; building's picture folder follows extraction's, a dropped fullflash the open
// dialog's.
TEST(DialogFoldersTest, EachDialogStartsInItsOwnFolderElseInTheLastOne) {
  const std::filesystem::path flashes = FolderOf(std::filesystem::path("прошивки") / "новые" / "x");
  const std::filesystem::path extracted = FolderOf(std::filesystem::path("Картинки") / "E71" / "x");
  const std::filesystem::path built = FolderOf(std::filesystem::path("вывод") / "x");
  DialogFolders folders;
  EXPECT_TRUE(folders.StartOf(kOpenFullflashTitle).empty());
  EXPECT_EQ(folders.InitialName(kOpenFullflashTitle, "fullflash.bin"),
            std::filesystem::path("fullflash.bin"));

  folders.ChoseFile(kOpenFullflashTitle, flashes / "C75.bin");
  // A dialog not used yet starts in the last folder chosen.
  EXPECT_EQ(folders.InitialName(kExtractFolderTitle, "xxx.gpf"), flashes / "xxx.gpf");
  folders.ChoseFile(kExtractFolderTitle, extracted / "xxx.gpf");
  folders.ChoseFile("Выбирете папку для сохранения PIT и PB:", built / "xxx.bin");
  // Building asks for pictures where they were extracted, not where output went last.
  EXPECT_EQ(folders.StartOf(kBuildFolderPrompt), extracted);
  EXPECT_EQ(folders.StartOf(kOpenFullflashTitle), flashes);
  EXPECT_EQ(folders.StartOf("Выбирете файл GPF для конвертирования:"), built);

  folders.DroppedFullflash(std::filesystem::path("другие") / "S65.bin");
  EXPECT_EQ(folders.StartOf(kOpenFullflashTitle), FolderOf(std::filesystem::path("другие") / "x"));
  // A name without a folder, and a cancelled browser, leave the starts as they were.
  folders.ChoseFile(kExtractFolderTitle, "x.gpf");
  folders.ChoseFolder(kBuildFolderPrompt, {});
  EXPECT_EQ(folders.StartOf(kBuildFolderPrompt), extracted);
  folders.ChoseFolder(kBuildFolderPrompt, built);
  EXPECT_EQ(folders.StartOf(kExtractFolderTitle), built);
}

}  // namespace
}  // namespace kestrel::front

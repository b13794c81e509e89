#include "front/elide.h"

#include <gtest/gtest.h>

#include "core/file_io.h"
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

TEST(DialogFoldersTest, EachDialogStartsInTheFolderOfTheLastChoice) {
  DialogFolders folders;
  EXPECT_TRUE(folders.start().empty());
  EXPECT_EQ(folders.InitialName("fullflash.bin"), std::filesystem::path("fullflash.bin"));
  const std::filesystem::path flashes = std::filesystem::path("прошивки") / "новые";
  folders.ChoseFile(flashes / "C75.bin");
  EXPECT_EQ(folders.InitialName("00C.bmp"), FolderOf(flashes / "C75.bin") / "00C.bmp");
  const std::filesystem::path pictures = std::filesystem::path("Картинки");
  folders.ChoseFolder(pictures);
  EXPECT_EQ(folders.start(), pictures);
  // A name without a folder, and a cancelled browser, leave the start as it was.
  folders.ChoseFile("x.gpf");
  folders.ChoseFolder({});
  EXPECT_EQ(folders.start(), pictures);
}

}  // namespace
}  // namespace kestrel::front

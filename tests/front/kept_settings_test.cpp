/*
 * Checks what the program carries from one run to the next: dialog folders, recently opened
 * fullflashes and the browser window's place. KeptSettings writes them to a store and reads them
 * back, with a MemoryStore here, while the folders live in a DialogFolders handed to both Save and
 * Load. The rules of the recent list and the placing of the browser window are checked without a
 * store.
 */
#include "front/kept_settings.h"

#include <gtest/gtest.h>

#include "core/file_io.h"
#include "flash/flash_commands.h"
#include "temp_dir.h"

namespace kestrel::front {
namespace {

// FolderOf expects the path of a file, so a throwaway name is appended for it to cut off.
std::filesystem::path Folder(std::string_view name) { return FolderOf(PathFromText(name) / "x"); }

// What one run keeps, the next reads back: folders, recent fullflashes, the browser's place.
TEST(KeptSettingsTest, WhatARunKeepsTheNextReadsBack) {
  MemoryStore store;
  {
    // These objects end with the block, so whatever the second pair knows can only have come
    // through the store.
    DialogFolders folders;
    KeptSettings kept;
    folders.ChoseFile(kExtractFolderTitle, PathFromText("Картинки/E71/xxx.gpf"));
    folders.ChoseFile(kOpenFullflashTitle, PathFromText("прошивки/C75.bin"));
    kept.recent.Add(PathFromText("прошивки/E71.bin"));
    kept.recent.Add(PathFromText("прошивки/C75.bin"));
    kept.browser = {.zoom = 3, .frame = ScreenFrame{700, 40, 900, 650}};
    kept.Save(store, folders);
  }
  DialogFolders folders;
  KeptSettings kept;
  kept.Load(store, folders);
  EXPECT_EQ(folders.StartOf(kBuildFolderPrompt), Folder("Картинки/E71"));
  // This dialog was not used in the first run, so it falls back to the last folder chosen; the
  // store therefore has to keep which choice was last, not just the folders.
  EXPECT_EQ(folders.StartOf("Выбирете файл GPF для конвертирования:"), Folder("прошивки"));
  EXPECT_EQ(kept.recent.files(),
            (std::vector{PathFromText("прошивки/C75.bin"), PathFromText("прошивки/E71.bin")}));
  // The open dialog proposes the fullflash opened last.
  EXPECT_EQ(folders.InitialName(kOpenFullflashTitle, "fullflash.bin"),
            PathFromText("прошивки/C75.bin"));
  EXPECT_EQ(kept.browser.zoom, 3);
  EXPECT_EQ(kept.browser.frame, (ScreenFrame{700, 40, 900, 650}));
}

TEST(KeptSettingsTest, GarbledOrMissingValuesKeepTheirDefaults) {
  MemoryStore store;
  store.Write("BrowserZoom", "9");
  store.Write("BrowserFrame", "1 2 x 4");
  store.Write("Folders", "без табуляции\n\t/пусто\n");
  DialogFolders folders;
  KeptSettings kept;
  kept.Load(store, folders);
  // A zoom out of range goes back to 1 and is not cut to the nearest limit. One bad number drops
  // the whole frame, and a folder line without a tab or with nothing before it is skipped.
  EXPECT_EQ(kept.browser.zoom, 1);
  EXPECT_FALSE(kept.browser.frame);
  EXPECT_TRUE(folders.places().empty());
  EXPECT_TRUE(kept.recent.files().empty());
}

TEST(RecentFilesTest, NewestFirstEachOnceAtMostEight) {
  RecentFiles recent;
  for (int i = 0; i < 10; ++i) recent.Add("f" + std::to_string(i) + ".bin");
  // After ten additions the list holds f9 down to f2. Adding f5 again moves it to the front
  // without pushing out another, which leaves f5, f9, f8, f7, f6, f4, f3, f2.
  recent.Add("f5.bin");
  ASSERT_EQ(recent.files().size(), RecentFiles::kMax);
  EXPECT_EQ(recent.files().front(), "f5.bin");
  EXPECT_EQ(recent.files()[1], "f9.bin");
  EXPECT_EQ(std::count(recent.files().begin(), recent.files().end(), "f5.bin"), 1);
  recent.Remove("f9.bin");
  EXPECT_EQ(recent.files()[1], "f8.bin");
  EXPECT_EQ(RecentCaption(0, "a&b.bin"), "&1 a&&b.bin");
  // The index counts from 0 and the caption from 1. The tenth entry gets no access key, and
  // ampersands in a name are doubled so that they show.
  EXPECT_EQ(RecentCaption(9, "c.bin"), "10 c.bin");
}

// What a window asks before it rebuilds its menu: after a command, whether the open fullflash
// moved to the front; before opening an entry, whether it was gone and left the list.
TEST(RecentFilesTest, SaysWhenTheListChanged) {
  testing::TempDir dir;
  const auto kept = dir / "есть.bin";
  WriteNewFile(kept, nullptr, 0);
  const auto gone = dir / "нет.bin";
  RecentFiles recent;
  EXPECT_FALSE(recent.Opened({}));
  EXPECT_TRUE(recent.Opened(gone));
  EXPECT_TRUE(recent.Opened(kept));
  EXPECT_FALSE(recent.Opened(kept));
  // Already in the list but no longer in front, so moving it up counts as a change. Opened takes a
  // path whether or not the file exists; only ForgetIfGone looks at the disk.
  EXPECT_TRUE(recent.Opened(gone));
  EXPECT_FALSE(recent.ForgetIfGone(kept));
  EXPECT_TRUE(recent.ForgetIfGone(gone));
  EXPECT_EQ(recent.files(), std::vector<std::filesystem::path>{kept});
}

TEST(BrowserFrameTest, BesideTheMainWindowUnlessItWasLeftOnTheScreen) {
  const ScreenFrame area{0, 0, 1600, 900};
  const struct {
    const char* name;
    BrowserPlace kept;
    ScreenFrame main;
    ScreenFrame frame;
  } cases[] = {
      {"to the right", {}, {100, 100, 300, 350}, {400, 100, 800, 600}},
      {"no room on the right: to the left", {}, {1000, 100, 300, 350}, {200, 100, 800, 600}},
      {"no room on either side: against the right edge",
       {},
       {600, 50, 300, 350},
       {800, 50, 800, 600}},
      {"kept within the work area's height", {}, {100, 700, 300, 350}, {400, 300, 800, 600}},
      {"where it was left",
       {1, ScreenFrame{30, 20, 700, 500}},
       {100, 100, 300, 350},
       {30, 20, 700, 500}},
      {"left off the screen: beside again",
       {1, ScreenFrame{3000, 20, 700, 500}},
       {100, 100, 300, 350},
       {400, 100, 800, 600}},
  };
  for (const auto& c : cases) {
    // The browser wants 800 x 600. With the main window at 600 and 300 wide, the right side would
    // end at 1700 of 1600 and the left would start at -200, so it goes to 1600 - 800 = 800. A top
    // of 700 is raised to 900 - 600 = 300. A frame left on the screen keeps its own size as well.
    EXPECT_EQ(BrowserFrame(c.kept, c.main, {800, 600}, area), c.frame) << c.name;
  }
}

}  // namespace
}  // namespace kestrel::front

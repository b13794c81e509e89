#include "front/browser_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "../flash/flash_test_support.h"
#include "convert/image_codec.h"
#include "core/codecs.h"
#include "core/file_io.h"
#include "drawn_pictures.h"
#include "picture_fixture.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

class BrowserCommandsTest : public FlashCommandTest {
 protected:
  // The drawn C75 fullflash, opened and on view.
  void ShowDrawn() {
    DrawPictures(ff);
    Open(ff);
    ASSERT_EQ(FollowFullflash(browser, ctx.settings, followed, seam), Outcome::kDone);
  }

  std::filesystem::path Png(std::string_view name, std::uint8_t green) {
    const auto path = Folder("png") / name;
    RgbaImage image{2, 1, {0, green, 0, 255, 0, green, 0, 255}, true};
    WriteBytes(path, EncodePng(image));
    return path;
  }

  FullflashBuilder ff{"C75"};
  PictureBrowser browser;
  WorkSettings followed;
};

TEST_F(BrowserCommandsTest, FollowsTheFullflashTheMainWindowOpened) {
  ShowDrawn();
  EXPECT_EQ(browser.size(), 1366u);
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Картинок: 1366 — " + PathText(ctx.settings.ffName));
  EXPECT_EQ(seam.Texts(Kind::kStatus).front(), "Чтение картинок: 128 из 1366");
  // The same fullflash and layout: nothing read again; a folder chosen meanwhile stays.
  const auto folder = Folder("папка");
  ff.WritePictureFiles(folder, 3);
  seam.AnswerFolder(folder);
  ASSERT_EQ(BrowsePictureFolder(browser, seam), Outcome::kDone);
  EXPECT_EQ(FollowFullflash(browser, ctx.settings, followed, seam), Outcome::kCancelled);
  EXPECT_EQ(browser.size(), 4u);
  // Another model in force, whose table is not in this fullflash: refused as extraction
  // refuses it, in the browser, and nothing on view.
  PutInForce("CX70");
  EXPECT_EQ(FollowFullflash(browser, ctx.settings, followed, seam), Outcome::kStopped);
  EXPECT_EQ(browser.size(), 0u);
  ASSERT_EQ(seam.Messages().size(), 1u);
  EXPECT_EQ(seam.Messages()[0].rfind("Таблица картинок файла ", 0), 0u);
}

// A fullflash with an added table shows its pictures after the firmware's own, under their
// numbers, each its own picture file; the status line says how many. Where the numbering is
// assumed the browser says so.
TEST_F(BrowserCommandsTest, ShowsTheAddedTableAfterTheFirmwaresOwnPictures) {
  struct Case {
    const char* model;
    int count;
    std::uint32_t first;
    bool assumed;
  };
  for (const Case& c : {Case{"CX70", 1, 1330, false}, Case{"S65", 57, 1242, false},
                        Case{"CX75", 100, 1367, false}, Case{"S75", 2, 1756, true}}) {
    SCOPED_TRACE(c.model);
    ScriptedSeam user;
    AppContext run(user);
    PictureBrowser view;
    WorkSettings seen;
    FullflashBuilder added(c.model);
    added.AddedTable(c.count);
    const auto flash = dir / (std::string(c.model) + ".bin");
    added.Write(flash);
    PutInForce(run, c.model);
    run.settings.ffName = flash;
    ASSERT_EQ(FollowFullflash(view, run.settings, seen, user), Outcome::kDone);

    const std::size_t own = static_cast<std::size_t>(added.picnum()) + 1;
    ASSERT_EQ(view.size(), own + static_cast<std::size_t>(c.count));
    EXPECT_EQ(view[own - 1].number, static_cast<std::uint32_t>(added.picnum()));
    EXPECT_FALSE(view[own - 1].added);
    for (int k = 0; k < c.count; ++k) {
      const std::size_t i = own + static_cast<std::size_t>(k);
      const std::uint32_t number = c.first + static_cast<std::uint32_t>(k);
      ASSERT_EQ(view[i].number, number);
      ASSERT_EQ(view[i].stem, PictureFileStem(number));
      ASSERT_TRUE(view[i].added);
      ASSERT_TRUE(view[i].decoded);
      ASSERT_EQ(view[i].address, added.addedPicture(k).offset);
      ASSERT_EQ(view.FileBytes(i), added.AddedPictureFile(k));
    }
    EXPECT_EQ(view.IndexOfNumber(c.first), own);
    EXPECT_EQ(user.LastText(Kind::kStatus), "Картинок: " + std::to_string(view.size()) +
                                                ", из них в добавленной таблице: " +
                                                std::to_string(c.count) + " — " + PathText(flash));
    const std::string text = SelectionText(view, {own});
    EXPECT_EQ(text.rfind("Картинка " + std::to_string(c.first) + " (", 0), 0u) << text;
    EXPECT_NE(text.find(", из добавленной таблицы"), std::string::npos) << text;
    EXPECT_EQ(SelectionText(view, {0}).find("добавленной"), std::string::npos);
    EXPECT_EQ(user.Messages().size(), c.assumed ? 1u : 0u);
  }
}

// Export writes PNGs named by stem, skips what did not decode, warns once for files that
// are already there.
TEST_F(BrowserCommandsTest, ExportsTheSelectionAsPng) {
  ShowDrawn();
  const auto out = Folder("PNG из браузера");
  const std::vector<std::size_t> selection = {0, 12, kUnknownPicture};
  seam.AnswerFolder(out);
  ASSERT_EQ(ExportPictures(browser, selection, seam), Outcome::kDone);
  EXPECT_EQ(seam.LastText(Kind::kStatus),
            "Сохранено PNG: 2, пропущено (не раскодированы или пустые): 1 в " + PathText(out));
  EXPECT_EQ(FileCount(out), 2u);
  for (const std::size_t i : {0u, 12u}) {
    const RgbaImage png = LoadImage(out / (browser[i].stem + ".png"));
    EXPECT_EQ(png.rgba, browser[i].image.rgba) << i;
  }
  EXPECT_TRUE(seam.Messages().empty());

  // Export all: the two already there are warned about once.
  seam.AnswerFolder(out);
  seam.AnswerQuestion(true);
  ASSERT_EQ(ExportPictures(browser, AllPictures(browser), seam), Outcome::kDone);
  EXPECT_EQ(seam.LastText(Kind::kQuestion),
            "В папке " + PathText(out) +
                " уже существуют и будут перезаписаны файлы: 2 (000.png, 00C.png)");
  EXPECT_EQ(FileCount(out), 1365u);
  EXPECT_TRUE(seam.AllAnswered());
}

// The first replace in a fullflash view asks for the picture folder and extracts the fullflash
// into it; the replaced picture's file is then the new one, the fullflash stays as it was.
TEST_F(BrowserCommandsTest, ReplaceInAFullflashViewExtractsIntoThePictureFolderFirst) {
  ShowDrawn();
  const auto fullflash = ReadWholeFile(ctx.settings.ffName);
  const auto pictures = Folder("Картинки");
  const auto green = Png("зелёная.png", 0xFF);
  seam.AnswerFolder(pictures);
  ASSERT_EQ(ReplacePicturesFrom(browser, {1, 5}, green, seam), Outcome::kDone);
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Заменено картинок: 2");
  EXPECT_EQ(browser.pictureFolder(), pictures);
  EXPECT_EQ(FileCount(pictures), 1366u);
  for (int n = 0; n <= ff.picnum(); ++n) {
    const Bytes file = ReadWholeFile(pictures / ff.PictureFileName(n));
    if (n == 1 || n == 5) {
      EXPECT_EQ(file, browser.FileBytes(static_cast<std::size_t>(n)));
      EXPECT_EQ(ParseGpfHeader(file.data()).pType, ff.picture(n).pType);
      EXPECT_TRUE(browser[static_cast<std::size_t>(n)].replaced);
    } else {
      ASSERT_EQ(file, ff.PictureFile(n)) << n;
    }
  }
  EXPECT_EQ(ReadWholeFile(ctx.settings.ffName), fullflash);

  // No second question; the revert gives the extracted file back.
  seam.AnswerOpen(Png("ещё.png", 0x80));
  ASSERT_EQ(ReplacePictures(browser, {2}, seam), Outcome::kDone);
  ASSERT_EQ(RevertPictures(browser, {1, 2, 3}, seam), Outcome::kDone);
  EXPECT_EQ(seam.LastText(Kind::kStatus), "Возвращено картинок: 2");
  EXPECT_EQ(ReadWholeFile(pictures / ff.PictureFileName(1)), ff.PictureFile(1));
  EXPECT_EQ(ReadWholeFile(pictures / ff.PictureFileName(2)), ff.PictureFile(2));
  EXPECT_TRUE(browser[5].replaced);
  EXPECT_TRUE(seam.AllAnswered());
  EXPECT_TRUE(seam.Messages().empty());
}

// Picture files the extraction into the picture folder would replace are warned about once,
// as extraction warns; "Отмена" leaves them and ends the replace.
TEST_F(BrowserCommandsTest, AFolderThatHoldsPicturesIsOverwrittenOnlyWhenTheUserSaysSo) {
  ShowDrawn();
  const auto pictures = Folder("старые картинки");
  const Bytes old = Hex("01 02 03");
  WriteFile(pictures / "000.gpf", old);
  WriteFile(pictures / "001.gpf", old);
  const auto green = Png("зелёная.png", 0xFF);
  seam.AnswerFolder(pictures);
  seam.AnswerQuestion(false);
  EXPECT_EQ(ReplacePicturesFrom(browser, {1}, green, seam), Outcome::kCancelled);
  EXPECT_EQ(seam.LastText(Kind::kQuestion),
            "В папке " + PathText(pictures) +
                " уже существуют и будут перезаписаны файлы: 2 (000.gpf, 001.gpf)");
  EXPECT_EQ(ReadWholeFile(pictures / "000.gpf"), old);
  EXPECT_EQ(FileCount(pictures), 2u);
  EXPECT_FALSE(browser[1].replaced);

  seam.AnswerFolder(pictures);
  seam.AnswerQuestion(true);
  ASSERT_EQ(ReplacePicturesFrom(browser, {1}, green, seam), Outcome::kDone);
  EXPECT_EQ(ReadWholeFile(pictures / "000.gpf"), ff.PictureFile(0));
  EXPECT_TRUE(browser[1].replaced);
}

// Replace-all goes on past a file it cannot import and ends with one summary, on the status
// line and in a message box naming each file that failed.
TEST_F(BrowserCommandsTest, ReplaceAllTakesThePngsWhoseNamesAreStems) {
  const auto pictures = Folder("Картинки");
  ff.WritePictureFiles(pictures, 20);
  seam.AnswerFolder(pictures);
  ASSERT_EQ(BrowsePictureFolder(browser, seam), Outcome::kDone);
  const auto pngs = Folder("png");
  Png("00a.PNG", 0xFF);
  Png("003.png", 0x80);
  Png("100.png", 0x80);  // no such picture
  Png("заметки.png", 0x80);
  // Too wide for a picture, before 00A in the picture order.
  WriteBytes(pngs / "005.png", EncodePng(RgbaImage{300, 20, Bytes(300 * 20 * 4, 0xFF), true}));
  const Bytes fifth = browser.FileBytes(5);
  seam.AnswerFolder(pngs);
  ASSERT_EQ(ReplaceAllFromFolder(browser, seam), Outcome::kStopped);
  const std::string tooWide = "Изображение 005.png больше 255 точек по ширине или высоте";
  EXPECT_EQ(seam.LastText(Kind::kStatus), "заменено 2, оставлено без изменений 18, ошибок 1");
  EXPECT_EQ(seam.Messages(), std::vector<std::string>{"заменено 2, оставлено без изменений 18, "
                                                      "ошибок 1: " +
                                                      tooWide});
  for (std::size_t i = 0; i < browser.size(); ++i) {
    EXPECT_EQ(browser[i].replaced, i == 3 || i == 10) << i;
  }
  EXPECT_EQ(browser.FileBytes(5), fifth);
  EXPECT_EQ(ParseGpfHeader(ReadWholeFile(pictures / "00A.gpf").data()).sX, 2);

  // The same PNGs again: what they give is there already, so nothing is replaced.
  WriteBytes(pngs / "006.png", Bytes{1, 2, 3});
  seam.AnswerFolder(pngs);
  ASSERT_EQ(ReplaceAllFromFolder(browser, seam), Outcome::kStopped);
  const auto messages = seam.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1].rfind("заменено 0, оставлено без изменений 19, ошибок 2: " + tooWide +
                                  "\rНе удалось прочитать изображение 006.png",
                              0),
            0u)
      << messages[1];

  const auto empty = Folder("пусто");
  seam.AnswerFolder(empty);
  EXPECT_EQ(ReplaceAllFromFolder(browser, seam), Outcome::kStopped);
  EXPECT_EQ(seam.LastText(Kind::kStatus), "В папке нет PNG с именами картинок: " + PathText(empty));
}

// A picture of a type that cannot be encoded stops the replace with a message, and its file
// stays as it was.
TEST_F(BrowserCommandsTest, AReplaceThatCannotBeEncodedSaysSo) {
  ShowDrawn();
  const auto pictures = Folder("Картинки");
  seam.AnswerFolder(pictures);
  ASSERT_EQ(ReplacePicturesFrom(browser, {kUnknownPicture}, Png("a.png", 0xFF), seam),
            Outcome::kStopped);
  EXPECT_EQ(seam.Messages(),
            std::vector<std::string>{"Картинку типа 42 нельзя заменить: этот тип не кодируется"});
  EXPECT_EQ(ReadWholeFile(pictures / "01B.gpf"), ff.PictureFile(kUnknownPicture));
  EXPECT_FALSE(browser[kUnknownPicture].replaced);
}

}  // namespace
}  // namespace kestrel::testing

/*
 * Checks that a picture browser gives the same pictures from a fullflash as from a folder of
 * picture files, and that an edit in a folder reaches the disk. The fixture draws known pictures
 * into a built fullflash, opens it and extracts it, so the drawings can serve as expected pixels
 * for both sources. Opening has to come first, because the browser is then given the path and
 * layout found in the shared settings. Replacing takes two steps: an import turns a source file
 * into complete picture file bytes of the target's type, and the browser then writes those bytes.
 */
#include "front/picture_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../flash/flash_test_support.h"
#include "convert/image_codec.h"
#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "drawn_pictures.h"
#include "flash/flash_commands.h"
#include "front/browser_commands.h"
#include "picture_fixture.h"

namespace kestrel::testing {
namespace {

// Adds drawn pictures and pixel helpers to the command fixture, whose scripted seam and context
// the tests share.
class PictureBrowserTest : public FlashCommandTest {
 protected:
  // The drawn fullflash of a model, opened, with its pictures extracted into a folder.
  std::filesystem::path OpenDrawn(FullflashBuilder& ff) {
    // Kept in the fixture so that a test can compare decoded pixels with what was drawn, picture n
    // against drawing n.
    drawings = DrawPictures(ff);
    Open(ff);
    const auto folder = Folder("Картинки " + std::string(ff.model()));
    // The answer is queued before the command runs, since extraction asks where to save. Only the
    // folder of this answer matters to the callers; the files in it are named by picture number.
    seam.AnswerSave(folder / ("xxx" + std::string(ff.profile().gpf)));
    EXPECT_EQ(ExtractPictures(ctx), Outcome::kDone);
    return folder;
  }

  static Bytes Rgba(const Drawing& d) {
    Bytes rgba;
    for (const auto& pixel : d.rgba) rgba.insert(rgba.end(), pixel.begin(), pixel.end());
    return rgba;
  }

  // What shows of two RGBA images: alpha everywhere, colour where a pixel is not transparent.
  static ::testing::AssertionResult LookAlike(const Bytes& a, const Bytes& b) {
    // Equal sizes let the loop index both images with one counter. It steps by whole pixels of
    // four bytes, alpha last.
    if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < a.size(); i += 4) {
      // With alpha 0 in both, FF FF FF 00 and 00 00 00 00 count as alike; with any other alpha the
      // three colour bytes must match too.
      const bool same =
          a[i + 3] == b[i + 3] &&
          (a[i + 3] == 0 || std::equal(a.begin() + i, a.begin() + i + 3, b.begin() + i));
      if (!same) return ::testing::AssertionFailure() << "pixel " << i / 4 << " differs";
    }
    return ::testing::AssertionSuccess();
  }

  // A plain image of one colour: green and blue stay 0, so only red and alpha tell two images of
  // the same size apart.
  static RgbaImage Image(int width, int height, std::uint8_t red, std::uint8_t alpha) {
    RgbaImage image{width, height, {}, true};
    for (int i = 0; i < width * height; ++i)
      image.rgba.insert(image.rgba.end(), {red, 0, 0, alpha});
    return image;
  }

  std::vector<Drawing> drawings;
};

// Every picture of a made fullflash, and of the folder extraction made of it: fields, file
// bytes and pixels; the drawings decode to what was drawn, the unknown type to nothing.
TEST_F(PictureBrowserTest, ShowsEveryPictureOfAFullflashAndOfItsExtractedFolder) {
  for (const char* model : {"C75", "E71"}) {
    SCOPED_TRACE(model);
    FullflashBuilder ff(model);
    const auto folder = OpenDrawn(ff);
    const std::uint32_t unknown = kUnknownPicture;

    PictureBrowser flash;
    flash.OpenFullflash(ctx.settings.ffName, ctx.settings.layout);
    PictureBrowser files;
    files.OpenFolder(folder);
    // picnum() is the highest picture number, not the count. Numbers start at 0, hence the + 1
    // here and the <= in the loop below.
    ASSERT_EQ(flash.size(), static_cast<std::size_t>(ff.picnum()) + 1);
    ASSERT_EQ(files.size(), flash.size());
    EXPECT_EQ(flash.source(), PictureBrowser::Source::kFullflash);
    EXPECT_TRUE(flash.pictureFolder().empty());
    EXPECT_EQ(files.pictureFolder(), folder);

    for (std::uint32_t n = 0; n <= static_cast<std::uint32_t>(ff.picnum()); ++n) {
      const BrowserPicture& p = flash[n];
      const BrowserPicture& f = files[n];
      const auto& built = ff.picture(static_cast<int>(n));
      ASSERT_EQ(p.number, n);
      ASSERT_EQ(f.number, n);
      ASSERT_EQ(p.stem, PictureFileStem(n));
      ASSERT_EQ(f.stem, p.stem);
      ASSERT_EQ(p.header, (GpfHeader{std::string(ff.magic()), built.sX, built.sY, built.pType}));
      ASSERT_EQ(f.header, p.header);
      ASSERT_EQ(p.address, ff.EntryOffset(static_cast<int>(n)));
      ASSERT_FALSE(f.address);
      ASSERT_EQ(f.file, folder / ff.PictureFileName(static_cast<int>(n)));
      ASSERT_EQ(p.dataLength, static_cast<std::int64_t>(built.data.size()));
      // A folder picture's length covers the file's whole data area with its padding, while the
      // fullflash picture's length above is that of the data alone.
      ASSERT_EQ(f.dataLength, static_cast<std::int64_t>(DataAreaLength(built.data.size())));
      ASSERT_EQ(flash.FileBytes(n), ff.PictureFile(static_cast<int>(n)));
      ASSERT_EQ(p.decoded, n != unknown) << n;
      ASSERT_EQ(f.decoded, p.decoded);
      ASSERT_EQ(f.image.rgba, p.image.rgba) << n;
      // The drawings hold the lowest numbers and are compared pixel by pixel. For later pictures
      // there is no drawn original, so only the size is checked, at four bytes a pixel.
      if (n < drawings.size()) {
        ASSERT_EQ(p.image.width, drawings[n].width);
        ASSERT_EQ(p.image.height, drawings[n].height);
        ASSERT_TRUE(LookAlike(p.image.rgba, Rgba(drawings[n]))) << drawings[n].name;
      } else if (p.decoded) {
        ASSERT_EQ(p.image.rgba.size(), std::size_t{built.sX} * built.sY * 4) << n;
      }
    }
    EXPECT_FALSE(flash.Png(unknown));
    EXPECT_EQ(flash.IndexOfStem("00a"), 10u);
    // Text is read as hexadecimal, as in the file names, unless # marks it as decimal: "10" is 16
    // and "#10" is 10, while "064" is 6 × 16 + 4 = 100. Blanks around it and letter case don't
    // matter.
    for (const auto& [text, index] : std::vector<std::pair<const char*, std::size_t>>{{"10", 16},
                                                                                      {"#10", 10},
                                                                                      {" 6a ", 106},
                                                                                      {"06A", 106},
                                                                                      {"064", 100},
                                                                                      {"#100", 100},
                                                                                      {"0", 0},
                                                                                      {"#0", 0}}) {
      EXPECT_EQ(flash.Find(text), index) << text;
    }
    // A number past the last picture finds nothing. After # a hexadecimal digit makes the whole
    // text invalid; "#6a" is not read as 6.
    EXPECT_FALSE(flash.Find("99999"));
    EXPECT_FALSE(flash.Find("#"));
    EXPECT_FALSE(flash.Find("#6a"));
    EXPECT_FALSE(flash.Find("картинка"));
    EXPECT_EQ(flash.IndexOfNumber(unknown), unknown);
  }
}

// A folder shows only picture file names, in the order of their numbers; a file too short
// for its header is shown, undecoded.
TEST_F(PictureBrowserTest, AFolderShowsItsPictureFilesByNumber) {
  const auto folder = Folder("разное");
  const Bytes picture = PictureFile(kGpf2Magic, 1, 1, 0x85, Hex("01 E0"));
  WriteFile(folder / "010.gpf2", picture);
  // A short stem and an upper-case extension are still accepted. The data is a run of one pixel of
  // value 1C, which is 000 111 00 in 3-3-2 bits: full green.
  WriteFile(folder / "2.GPF", PictureFile(kGpfMagic, 1, 1, 0x85, Hex("01 1C")));
  WriteFile(folder / "00F.gpf", Hex("47 72 61"));
  WriteFile(folder / "заметки.gpf", picture);
  // Valid picture bytes don't help a file with another extension, nor does a fitting name help the
  // directory below.
  WriteFile(folder / "011.png", picture);
  std::filesystem::create_directories(folder / "012.gpf");

  PictureBrowser browser;
  browser.OpenFolder(folder);
  // Three of the six entries remain, ordered by hexadecimal value: 2, 0F = 15, 010 = 16. Here the
  // index and the number differ.
  ASSERT_EQ(browser.size(), 3u);
  EXPECT_EQ(browser[0].stem, "2");
  EXPECT_EQ(browser[1].stem, "00F");
  EXPECT_EQ(browser[2].number, 16u);
  EXPECT_TRUE(browser[0].decoded);
  EXPECT_EQ(browser[0].image.rgba, Hex("00 FF 00 FF"));
  EXPECT_FALSE(browser[1].decoded);
  EXPECT_EQ(browser[1].dataLength, 0);
  EXPECT_EQ(SelectionText(browser, {1}),
            "Картинка 15 (00F): 0×0, тип 00 00, 0 байт, файл 00F.gpf — не раскодирована");
}

TEST_F(PictureBrowserTest, ImportsEachSourceInTheTypeOfThePictureItReplaces) {
  const auto source = Folder("источник");
  BrowserPicture target;
  // The 9 by 9 size must not reach the results, which keep the source's 3 by 2. The second type
  // byte, 03, must.
  target.header = {std::string(kGpf2Magic), 9, 9, {0x88, 0x03}};
  const RgbaImage red = Image(3, 2, 0xFF, 0xFF);
  WriteBytes(source / "red.png", EncodePng(red));
  // A 16-bit picture file is taken as it is; an 8-bit one goes through its pixels.
  const Bytes data16 = Hex("06 00 F8");
  // 06 is a run of six pixels, filling 3 by 2, and 00 F8 is F800 with its low byte first, red in
  // 5-6-5 bits. In the next file E0 is the same red in 3-3-2 bits.
  WriteFile(source / "same.gpf", PictureFile(kGpfMagic, 3, 2, 0x88, data16));
  WriteFile(source / "other.gpf2", PictureFile(kGpf2Magic, 3, 2, 0x85, Hex("06 E0")));

  // Each comes out in the target's kind and type, at its own size, every pixel red.
  const auto check = Folder("проверка");
  const std::vector<std::string> names = {"red.png", "same.gpf", "other.gpf2"};
  for (std::size_t k = 0; k < names.size(); ++k) {
    const Bytes file = ImportAs(source / names[k], target);
    EXPECT_EQ(ParseGpfHeader(file.data()), (GpfHeader{std::string(kGpf2Magic), 3, 2, {0x88, 0x03}}))
        << names[k];
    EXPECT_EQ(file.size() % 16, 0u) << names[k];
    // Naming the results 000, 001 and 002 makes the folder's order that of the names, so index k
    // below means the same source.
    WriteBytes(check / (PictureFileStem(static_cast<std::uint32_t>(k)) + ".gpf2"), file);
  }
  PictureBrowser imported;
  imported.OpenFolder(check);
  ASSERT_EQ(imported.size(), names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(imported[k].image.rgba, red.rgba) << names[k];
  }
  // A picture file of the target's type keeps its data byte for byte.
  const auto head = EncodeGpfHeader({std::string(kGpf2Magic), 3, 2, {0x88, 0x03}});
  // Three data bytes and 13 zeros fill a block of 16. The header is the target's, although the
  // source file has another magic.
  EXPECT_EQ(ImportAs(source / "same.gpf", target),
            Concat({Bytes(head.begin(), head.end()), data16, Zeros(13)}));

  target.header.pType = {kUnknownType, 0};
  try {
    ImportAs(source / "red.png", target);
    // Reached only if the import returns; without it a missing exception would let the test pass.
    ADD_FAILURE() << "an unknown type was encoded";
  } catch (const KestrelError& error) {
    EXPECT_STREQ(error.what(), "Картинку типа 42 нельзя заменить: этот тип не кодируется");
  }
}

// A replace writes the new picture over its file and marks it; a revert writes the old bytes
// back and takes the mark away.
TEST_F(PictureBrowserTest, ReplaceAndRevertInAFolder) {
  FullflashBuilder ff("C75");
  const auto folder = Folder("Картинки");
  ff.WritePictureFiles(folder, 5);
  const auto source = Folder("источник");
  WriteBytes(source / "half.png", EncodePng(Image(2, 2, 0xFF, 0x80)));

  PictureBrowser browser;
  browser.OpenFolder(folder);
  const std::size_t i = 2;  // type 0x8A
  // Read from disk before the first replace, as the reference for the revert at the end.
  const Bytes original = ReadWholeFile(folder / "002.gpf");
  const std::int64_t originalLength = browser[i].dataLength;
  browser.Replace(i, ImportAs(source / "half.png", browser[i]));

  const Bytes written = ReadWholeFile(folder / "002.gpf");
  EXPECT_EQ(written, browser.FileBytes(i));
  // The size comes from the imported image, the magic and type from the picture replaced.
  EXPECT_EQ(ParseGpfHeader(written.data()),
            (GpfHeader{std::string(kGpfMagic), 2, 2, ff.picture(2).pType}));
  EXPECT_TRUE(browser[i].replaced);
  EXPECT_EQ(browser[i].image.rgba, Image(2, 2, 0xFF, 0x80).rgba);
  // The length leaves out the 32 bytes of the header.
  EXPECT_EQ(browser[i].dataLength, static_cast<std::int64_t>(written.size()) - 32);
  EXPECT_NE(SelectionText(browser, {i}).find(" — заменена"), std::string::npos);

  // Other bytes that show what was read take the mark away; a second replace still reverts
  // to what was read first.
  Bytes samePixels = original;
  // Sixteen zeros after the data change the bytes but not the pixels, so the mark must follow what
  // is shown and not what is stored.
  samePixels.resize(original.size() + 16, 0);
  browser.Replace(i, samePixels);
  EXPECT_FALSE(browser[i].replaced);
  EXPECT_EQ(ReadWholeFile(folder / "002.gpf"), samePixels);
  browser.Replace(i, ImportAs(source / "half.png", browser[i]));
  EXPECT_TRUE(browser[i].replaced);
  browser.Revert(i);
  // Going back only one replace would leave the file 16 bytes longer than this.
  EXPECT_EQ(ReadWholeFile(folder / "002.gpf"), original);
  EXPECT_FALSE(browser[i].replaced);
  EXPECT_EQ(browser[i].dataLength, originalLength);
  EXPECT_EQ(browser[i].header.sX, ff.picture(2).sX);
}

TEST_F(PictureBrowserTest, StatusLineTexts) {
  FullflashBuilder ff("E71");
  OpenDrawn(ff);
  PictureBrowser browser;
  // An empty selection gives this hint while nothing is open; the last check has the same
  // selection with a fullflash open and gets the count and path.
  EXPECT_EQ(SelectionText(browser, {}), "Нет картинок: откройте fullflash или папку с картинками");
  browser.OpenFullflash(ctx.settings.ffName, ctx.settings.layout);
  const std::string offset = HexText(ff.EntryOffset(0), 7);
  EXPECT_EQ(SelectionText(browser, {0}), "Картинка 0 (000): 40×40, тип 85 00, " +
                                             std::to_string(ff.picture(0).data.size()) +
                                             " байт, адрес " + offset);
  // rfind with position 0 can match only at the start, so this tests a prefix. 01B is 1 × 16 + 11
  // = 27.
  EXPECT_EQ(SelectionText(browser, {kUnknownPicture}).rfind("Картинка 27 (01B): ", 0), 0u);
  EXPECT_NE(SelectionText(browser, {kUnknownPicture}).find(", тип 42 00, "), std::string::npos);
  EXPECT_NE(SelectionText(browser, {kUnknownPicture}).find(" — не раскодирована"),
            std::string::npos);
  EXPECT_EQ(SelectionText(browser, {1, 2, 3}), "Выбрано картинок: 3");
  EXPECT_EQ(SelectionText(browser, {}), "Картинок: 1701 — " + PathText(ctx.settings.ffName));
}

}  // namespace
}  // namespace kestrel::testing

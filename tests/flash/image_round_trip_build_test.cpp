#include <gtest/gtest.h>

#include "convert/convert_commands.h"
#include "convert/picture_decoder.h"
#include "core/codecs.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

// The user's whole loop: extract every picture, export each as PNG, import it back as a
// picture file of its type, and build the PIT and PB from the imported folder.
class ImageLoopTest : public FlashCommandTest {};

TEST_F(ImageLoopTest, EveryPictureExportedAndImportedBuildsAndKeepsItsPixels) {
  // The imported packets never cross a row, so they may come out a few bytes longer than the
  // fullflash's own: a shorter picture 0 leaves the picture block that much room.
  FullflashBuilder ff("CX70");
  ff.PictureLength(0, 200);
  for (int n = 0; n <= ff.picnum(); ++n) ff.PictureType(n, n % 2 == 0 ? 0x85 : 0x88);
  Open(ff);
  const auto extracted = Folder("Извлечённые");
  seam.AnswerSave(extracted / "xxx.gpf");
  ASSERT_EQ(ExtractPictures(ctx), Outcome::kDone);

  const auto imported = Folder("Изменённые картинки");
  const auto png = dir / "картинка.png";
  for (int n = 0; n <= ff.picnum(); ++n) {
    const std::string name = ff.PictureFileName(n);
    const auto& picture = ff.picture(n);
    if (picture.sX == 0 || picture.sY == 0) {
      // Nothing to draw: the file goes into the folder as extracted.
      std::filesystem::copy_file(extracted / name, imported / name);
      continue;
    }
    ScriptedSeam user;
    AppContext run(user);
    user.AnswerOpen(extracted / name);
    user.AnswerSave(png);
    ASSERT_EQ(ConvertGpfToPng(run), Outcome::kDone) << name;
    user.AnswerOpen(png);
    user.AnswerOption(picture.pType[0] == 0x85 ? 0 : 1);
    user.AnswerSave(imported / name);
    ASSERT_EQ(ConvertImageToGpf(run), Outcome::kDone) << name;
  }

  const auto blocks = Folder("Блоки");
  seam.AnswerFolder(imported);
  seam.AnswerModelDialog({"CX70"});
  seam.AnswerSave(blocks / "xxx.bin");
  ASSERT_EQ(BuildPitAndPb(ctx), Outcome::kDone);
  EXPECT_EQ(seam.Messages().back(), "Типа всё гуд;)");

  for (int n = 0; n <= ff.picnum(); ++n) {
    const std::string name = ff.PictureFileName(n);
    const auto before = DecodeRawPicture(ReadWholeFile(extracted / name));
    const auto after = DecodeRawPicture(ReadWholeFile(imported / name));
    ASSERT_TRUE(before && after) << name;
    ASSERT_EQ(after->pixels, before->pixels) << name;
    ASSERT_EQ(after->header, before->header) << name;
  }
}

}  // namespace
}  // namespace kestrel::testing

#include <gtest/gtest.h>

#include "built_blocks.h"
#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

// The user's whole loop: extract every picture, export each as PNG, import it back as a
// picture file of its type, and build the PIT and PB from the imported folder.
class ImageLoopTest : public FlashCommandTest {};

TEST_F(ImageLoopTest, EveryPictureExportedAndImportedBuildsAndKeepsItsPixels) {
  FullflashBuilder ff("CX70");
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
    user.AnswerSave(imported / name);
    user.AnswerOption(picture.pType[0] == 0x85 ? 0 : 1);
    ASSERT_EQ(ConvertImageToGpf(run), Outcome::kDone) << name;
  }

  const auto blocks = Folder("Блоки");
  seam.AnswerFolder(imported);
  seam.AnswerModelDialog({"CX70"});
  seam.AnswerSave(blocks / "xxx.bin");
  ASSERT_EQ(BuildPitAndPb(ctx), Outcome::kDone);
  EXPECT_EQ(seam.Messages().back(), "Типа всё гуд;)");

  // Every picture as the firmware finds it in the new PIT and PB.
  const BuiltBlocks built(blocks, ff);
  ASSERT_EQ(built.pit().size(), (static_cast<std::size_t>(ff.picnum()) + 1) * ff.entrySize());
  for (int n = 0; n <= ff.picnum(); ++n) {
    const std::string name = ff.PictureFileName(n);
    const auto before = DecodeRawPicture(ReadWholeFile(extracted / name));
    const auto after = DecodeRawPicture(ReadWholeFile(imported / name));
    ASSERT_TRUE(before && after) << name;
    ASSERT_EQ(after->pixels, before->pixels) << name;
    ASSERT_EQ(after->header, before->header) << name;

    const auto inPb = built.PictureFile(n);
    ASSERT_TRUE(inPb) << name;
    const auto fromPb = DecodeRawPicture(*inPb);
    ASSERT_TRUE(fromPb) << name;
    ASSERT_EQ(fromPb->pixels, before->pixels) << name;
  }
}

// The encoder packs as tightly as any packing of the same pixels: every picture of each
// model's fullflash, encoded again from its own pixels, fits the place it had.
TEST(ImageLoopFitTest, EveryPictureEncodedFromItsPixelsFitsItsPlace) {
  for (const char* model : {"C75", "CX70", "CX75", "E71", "EL71", "S65", "S75"}) {
    SCOPED_TRACE(model);
    const FullflashBuilder ff(model);
    for (int n = 0; n <= ff.picnum(); ++n) {
      const auto& picture = ff.picture(n);
      if (picture.sX == 0 || picture.sY == 0) continue;
      const auto image = DecodePictureRgba(ff.PictureFile(n));
      ASSERT_TRUE(image) << n;
      const Bytes file = EncodePictureFile(*image, picture.pType[0], ff.magic(), picture.pType[1]);
      const std::size_t kept =
          KeptLength(file.data() + kGpfHeaderSize, file.size() - kGpfHeaderSize);
      ASSERT_LE(kept, picture.data.size()) << n;
    }
  }
}

// A picture whose last pixel ends in a zero byte (here black, as a user paints it) still has
// that pixel once the build has cut the zero bytes off the end of its data.
TEST_F(ImageLoopTest, ABlackLastPixelSurvivesTheBuild) {
  FullflashBuilder ff("CX70");
  ff.PictureLength(0, 200);
  ff.PictureType(0, 0x85);
  Open(ff);
  const auto pictures = Folder("Картинки");
  ff.WritePictureFiles(pictures);

  const auto png = dir / "чёрная.png";
  WriteBytes(png,
             EncodePng(RgbaImage{
                 2, 2, Bytes{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 0, 0, 0, 255}, true}));
  ScriptedSeam user;
  AppContext run(user);
  user.AnswerOpen(png);
  user.AnswerSave(pictures / ff.PictureFileName(0));
  user.AnswerOption(0);  // 8 bits: black is the byte 00
  ASSERT_EQ(ConvertImageToGpf(run), Outcome::kDone);

  const auto blocks = Folder("Блоки");
  seam.AnswerFolder(pictures);
  seam.AnswerModelDialog({"CX70"});
  seam.AnswerSave(blocks / "xxx.bin");
  ASSERT_EQ(BuildPitAndPb(ctx), Outcome::kDone);

  const auto inPb = BuiltBlocks(blocks, ff).PictureFile(0);
  ASSERT_TRUE(inPb);
  const auto built = DecodeRawPicture(*inPb);
  ASSERT_TRUE(built);
  EXPECT_EQ(built->pixels, (std::vector<RawPixel>{0xE0, 0x1C, 0x03, 0x00}));
}

}  // namespace
}  // namespace kestrel::testing

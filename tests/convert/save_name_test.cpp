// The name each converter proposes in its save dialog: the input's own stem, not a placeholder.
#include <gtest/gtest.h>

#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "core/file_io.h"
#include "picture_fixture.h"
#include "scripted_seam.h"
#include "temp_dir.h"

namespace kestrel {
namespace {

using testing::Hex;
using testing::PictureFile;
using testing::ScriptedSeam;
using testing::TempDir;
using testing::WriteFile;

// Runs each command on a real input file as far as its save dialog, cancels there, and reads the
// file name the dialog was offered.
TEST(ConverterSaveNameTest, TheSaveDialogProposesTheInputsStem) {
  TempDir dir;
  const Bytes picture = PictureFile(kGpfMagic, 1, 1, 0x85, Hex("00 1C"));
  struct Case {
    const char* what;
    Outcome (*command)(AppContext&);
    const char* input;
    Bytes bytes;
    const char* proposed;
  };
  // ConvertGpfKind has two rows because it works in both directions: a .gpf input is offered as
  // .gpf2 and a .gpf2 input as .gpf. One stem has a blank and Cyrillic letters, which must come
  // through unchanged.
  const Case cases[] = {
      {"GPF-->BMP", ConvertGpfToBmp, "00C.gpf", picture, "00C.bmp"},
      {"GPF-->PNG", ConvertGpfToPng, "00C.gpf2", PictureFile(kGpf2Magic, 1, 1, 0x85, Hex("00 1C")),
       "00C.png"},
      {"GPF-->GPF2", ConvertGpfKind, "Заставка 1.gpf", picture, "Заставка 1.gpf2"},
      {"GPF2-->GPF", ConvertGpfKind, "6A4.gpf2", PictureFile(kGpf2Magic, 1, 1, 0x85, {}),
       "6A4.gpf"},
      {"PNG/BMP-->GPF", ConvertImageToGpf, "00C.png",
       EncodePng(RgbaImage{1, 1, Bytes{1, 2, 3, 255}, true}), "00C.gpf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto input = dir / c.input;
    WriteFile(input, c.bytes);
    // A new seam for each case, so that the single save dialog counted below belongs to this
    // command.
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(input);
    // An empty answer cancels the dialog, hence kCancelled below.
    seam.AnswerSave(std::nullopt);
    EXPECT_EQ(c.command(ctx), Outcome::kCancelled);
    const auto saves = seam.EventsOf(ScriptedSeam::Kind::kSaveDialog);
    // Fatal on a mismatch, since the next line reads the first element.
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].fileName, c.proposed);
  }
}

}  // namespace
}  // namespace kestrel

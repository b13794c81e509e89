// The fixture every fullflash test stands on: its layout rules and its picture data.
#include "fullflash_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_io.h"
#include "core/model_profile.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

// Pixels that a picture file's packets decode to, by the count-byte rules; -1 when a packet
// is cut short by the end of the file.
long DecodedPixels(const Bytes& file, std::size_t pixelSize) {
  // A count byte below 128 is a run: one stored pixel repeated that many times, so 5 stands for 5
  // pixels and takes 1 + pixelSize bytes. From 128 up, 256 - c separate pixels follow: 253 (0xFD)
  // means 3 of them.
  long pixels = 0;
  std::size_t at = kGpfHeaderSize;
  while (at < file.size()) {
    const std::uint8_t c = file[at];
    // A zero count with at most 17 bytes left, itself included, is taken as the end of the data.
    // Without this stop, the filler of a rounded-up file would be read as packets and could run
    // past the end.
    if (c == 0 && at + 17 >= file.size()) break;
    const std::size_t count = c < 128 ? 1 : 256u - c;
    at += 1 + count * pixelSize;
    // Checked before the pixels are added, so a packet cut off by the end of the file is never
    // counted.
    if (at > file.size()) return -1;
    pixels += c < 128 ? c : static_cast<long>(count);
  }
  return pixels;
}

// Bytes per pixel by the first type byte: two for 0x88, four for 0x8A, one for anything else.
std::size_t PixelSizeOf(std::uint8_t code) { return code == 0x88 ? 2 : code == 0x8A ? 4 : 1; }

TEST(FullflashBuilder, CleanLayoutOfEveryModel) {
  for (const ModelProfile& row : ModelTable()) {
    SCOPED_TRACE(std::string(row.name));
    FullflashBuilder ff(row.name);
    // picnum() is the number of the last picture, not a count, so the table has one entry more.
    EXPECT_EQ(ff.PitBytes().size(), (ff.picnum() + 1) * ff.entrySize());
    EXPECT_EQ(ff.EntryOffset(0), ff.startPB());
    EXPECT_EQ(ff.UsedEnd() + 1, ff.endPB());
    bool sawTypes[3] = {};
    for (int n = 0; n <= ff.picnum(); ++n) {
      const auto& pic = ff.picture(n);
      ASSERT_EQ(ff.EntryOffset(n), pic.offset) << n;
      if (n < ff.picnum()) {
        // Pictures lie back to back. The last one has no entry after it to compare with, hence the
        // check on n.
        ASSERT_EQ(pic.offset + pic.data.size(), ff.EntryOffset(n + 1)) << n;
      }
      ASSERT_FALSE(pic.data.empty());
      // The build cuts zero bytes off the end of a picture's data, so data ending in zero would
      // not come back with its length.
      ASSERT_NE(pic.data.back(), 0) << n;
      const PitEntry entry = ff.Entry(n);
      ASSERT_EQ(entry.sX, pic.sX);
      ASSERT_EQ(entry.sY, pic.sY);
      ASSERT_EQ(entry.pType, pic.pType);
      ASSERT_EQ(DecodedPixels(ff.PictureFile(n), PixelSizeOf(pic.pType[0])), long{pic.sX} * pic.sY)
          << n;
      sawTypes[n % 3] = true;
    }
    EXPECT_EQ(ff.picture(ff.picnum()).data.size(), static_cast<std::size_t>(row.lastplen));
    EXPECT_TRUE(sawTypes[0] && sawTypes[1] && sawTypes[2]);
  }
}

TEST(FullflashBuilder, AddressesCarryTheFlashBaseAndTheTopByteOfTheOffset) {
  // A pAdr is the file offset plus 0xA0000000, low byte first, so adr[3] is 0xA0 up to offset
  // 0xFFFFFF and 0xA1 from 0x1000000.
  FullflashBuilder ff("C75");  // its PB crosses 0x1000000
  bool below = false, above = false;
  for (int n = 0; n <= ff.picnum(); ++n) {
    const auto adr = ff.Entry(n).pAdr;
    const std::uint64_t offset = ff.picture(n).offset;
    EXPECT_EQ(adr[3], offset < 0x1000000 ? 0xA0 : 0xA1);
    (offset < 0x1000000 ? below : above) = true;
  }
  // Both sides must occur, or one of the two expected top bytes would go untested.
  EXPECT_TRUE(below && above);
}

TEST(FullflashBuilder, ChangedLayouts) {
  FullflashBuilder ff("E71");
  // Taken before any change, because the steps below all alter the same builder.
  const std::uint64_t clean5 = ff.EntryOffset(5);
  const std::uint64_t cleanLast = ff.EntryOffset(ff.picnum());
  const std::uint64_t length3 = ff.picture(3).data.size();

  ff.PictureLength(3, length3 + 20);
  EXPECT_EQ(ff.picture(3).data.size(), length3 + 20);
  EXPECT_EQ(ff.EntryOffset(5), clean5 + 20);
  EXPECT_EQ(ff.UsedEnd() + 1, ff.endPB() + 20);

  // The old length goes back first, so that cleanLast is valid again and the move of -40 is the
  // only difference left.
  ff.PictureLength(3, length3).MoveLast(-40);
  EXPECT_EQ(ff.EntryOffset(ff.picnum()), cleanLast - 40);
  EXPECT_EQ(ff.PbBytes().size(), ff.endPB() - 1 - 40 - ff.startPB());
  // The moved last picture overwrites the tail of the one before it.
  const auto& last = ff.picture(ff.picnum());
  EXPECT_EQ(ff.Read(last.offset, last.data.size()), last.data);

  // Less the base 0xA0000000 this is offset 0x1FFFFF0, and the entry stores it as F0 FF FF A1.
  ff.RawAddress(7, 0xA1FFFFF0);
  EXPECT_EQ(ff.EntryOffset(7), 0x1FFFFF0u);
  EXPECT_EQ(ff.Entry(7).pAdr, (std::array<std::uint8_t, 4>{0xF0, 0xFF, 0xFF, 0xA1}));

  ff.PictureLength(9, 100).PictureSize(9, 10, 3).PictureType(9, 0x8A, 0x07);
  EXPECT_EQ(ff.Entry(9).sX, 10);
  EXPECT_EQ(ff.Entry(9).pType, (std::array<std::uint8_t, 2>{0x8A, 0x07}));
  EXPECT_EQ(DecodedPixels(ff.PictureFile(9), 4), 30);

  EXPECT_THROW(FullflashBuilder("C76"), std::invalid_argument);
  // The last picture's length comes from the model's lastplen and can't be set.
  EXPECT_THROW(ff.PictureLength(ff.picnum(), 5), std::invalid_argument);
  // The whole chain stands inside the macro, so a throw from any of its calls passes.
  EXPECT_THROW(ff.PictureLength(2, 3).PictureSize(2, 1, 1).PitBytes(), std::invalid_argument);
}

TEST(FullflashBuilder, ShortPicturesAndPictureFiles) {
  FullflashBuilder ff("S65");
  ff.PictureLength(0, 0).PictureLength(1, 1).PictureLength(2, 17).PictureLength(3, 32);
  // A picture of no bytes takes no room, so its entry and the next one share an offset.
  EXPECT_EQ(ff.EntryOffset(0), ff.EntryOffset(1));
  EXPECT_TRUE(ff.picture(0).data.empty());
  EXPECT_EQ(ff.PictureFile(0).size(), 32u);
  EXPECT_EQ(ff.picture(1).data.size(), 1u);
  // Data in a picture file is filled up to a multiple of 16 after the 32-byte header: 17 bytes
  // become 32, while the 32 bytes of picture 3 stay as they are.
  EXPECT_EQ(ff.PictureFile(2).size(), 32u + 32u);
  EXPECT_EQ(ff.PictureFile(3).size(), 32u + 32u);
  EXPECT_EQ(ff.PictureFileName(12), "00C.gpf");
  EXPECT_EQ(FullflashBuilder("E71").PictureFileName(1700), "6A4.gpf2");
}

TEST(FullflashBuilder, WritesASparseFileThatReadsBackAsTheImage) {
  TempDir dir;
  FullflashBuilder ff("CX75");
  // The explicit length keeps the zero byte inside the tag. The literal is split because "\05"
  // would be read as a single octal escape.
  ff.Tag(std::string("C7\0"
                     "5",
                     4))
      .ReservedFill(0x55);
  const auto path = dir / "Фулл флеш.bin";
  ff.Write(path);
  EXPECT_EQ(RegularFileSize(path), FullflashBuilder::kDefaultFileSize);
  InputFile in(path);
  EXPECT_EQ(in.ReadAt(FullflashBuilder::kTagOffset, 4), ToBytes(std::string("C7\0"
                                                                            "5",
                                                                            4)));
  EXPECT_EQ(in.ReadAt(ff.startPIT(), ff.PitBytes().size()), ff.PitBytes());
  EXPECT_EQ(in.ReadAt(ff.startPB(), ff.PbBytes().size()), ff.PbBytes());
  EXPECT_EQ(in.ReadAt(0x1000, 16), Bytes(16, 0));

  // 12-byte entries carry the fill in their reserved bytes.
  const FullflashBuilder e71 = FullflashBuilder("E71").ReservedFill(0x55);
  EXPECT_EQ(e71.PitBytes()[1], 0x55);
  EXPECT_EQ(e71.PitBytes()[7], 0x55);

  // A short file keeps what lies below its end.
  FullflashBuilder cut("C75");
  cut.FileSize(cut.startPB() + 100);
  cut.Write(path);
  EXPECT_EQ(RegularFileSize(path), cut.startPB() + 100);
  // Reads are clipped at the end of the file: from 90 of the last 100 bytes only 10 remain.
  EXPECT_EQ(cut.Read(cut.startPB() + 90, 50).size(), 10u);
  EXPECT_EQ(ReadWholeFile(path), cut.Read(0, cut.fileSize()));

  const auto folder = dir / "Картинки";
  std::filesystem::create_directory(folder);
  cut.WritePictureFiles(folder);
  // Picture 1365 is hex 555. The picture files come out whole even though the fullflash was cut
  // 100 bytes into its PB.
  EXPECT_EQ(ReadWholeFile(folder / "555.gpf"), cut.PictureFile(1365));
}

}  // namespace
}  // namespace kestrel::testing

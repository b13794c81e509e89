/*
 * Writes a made C75 fullflash and a patch whose marker number disagrees with its table place, then
 * states what converting that patch must say and leave on disk. The constructor sets the files up;
 * the test runs the conversion itself and uses the two expectations with the same model flag.
 */
#include "numbered_patch_fixture.h"

#include <gtest/gtest.h>

#include <map>

#include "core/file_io.h"
#include "formats/gpf_header.h"
#include "picture_fixture.h"

namespace kestrel::testing {

namespace {

// A 4 x 2 picture of type 0x85 at 0x0FF0010, its entry written at C75 PIT entry 701.
const Bytes kPicture = Hex("04 11 FC 21 22 23 24");
// The C75 table starts at 0x00F80024 with eight bytes an entry, so the first data line hits entry
// (0x00F8160C - 0x00F80024) / 8 = 0x15E8 / 8 = 701, not the marker's 697.
constexpr char kPatch[] =
    "; ##### Picture 697 #####\r\n"
    "00F8160C: 0000000000000000 040285001000FFA0\r\n"
    ";\r\n"
    "00FF0010: 00000000000000 0411FC21222324\r\n"
    "\r\n";

}  // namespace

NumberedPatchFixture::NumberedPatchFixture() {
  FullflashBuilder("C75").Write(flash);
  WriteFile(patch, ToBytes(kPatch));
  std::filesystem::create_directories(pictures);
}

std::vector<std::string> NumberedPatchFixture::Messages(bool model) const {
  if (!model) return {"Типа всё гуд"};
  return {"Номера картинок в патче не совпадают с их местами в таблице модели C75, файлы названы "
          "по таблице: номер в патче 697, в таблице 701",
          "Типа всё гуд"};
}

void NumberedPatchFixture::ExpectFiles(bool model) const {
  std::map<std::string, Bytes> files;
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
    files[PathText(entry.path().filename())] = ReadWholeFile(entry.path());
  }
  Bytes data = kPicture;
  data.resize(DataAreaLength(data.size()), 0);
  // Stems are the number in hexadecimal: 701 is 2BD, 697 is 2B9.
  const std::string stem = model ? "2BD" : "2B9";
  const std::map<std::string, Bytes> expected = {
      {stem + ".gpf", PictureFile(kGpfMagic, 4, 2, 0x85, data)},
      {stem + ".gpf2", PictureFile(kGpf2Magic, 4, 2, 0x85, data)}};
  EXPECT_EQ(files, expected);
}

}  // namespace kestrel::testing

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "core/code_page.h"
#include "core/codecs.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"
#include "picture_fixture.h"
#include "vkp_applier.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDone = "Типа всё гуд;)";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// Picture n's file in the model's kind with other width and height and `length` data bytes,
// each unlike the byte the fullflash holds at its place, none zero.
Bytes ChangedPictureFile(const FullflashBuilder& ff, int n, std::size_t length) {
  const auto& own = ff.picture(n);
  Bytes data(length);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint8_t old = i < own.data.size() ? own.data[i] : 0x40;
    data[i] = static_cast<std::uint8_t>(old == 0xFF ? 0x01 : old + 1);
  }
  data.resize(DataAreaLength(length), 0);
  return PictureFile(ff.magic(), static_cast<std::uint8_t>(own.sX + 1),
                     static_cast<std::uint8_t>(own.sY + 2), own.pType[0], data);
}

class WriteFullflashTest : public FlashCommandTest {
 protected:
  // Every picture of the open fullflash into a new folder.
  fs::path Extract(std::string_view name) {
    const fs::path folder = Folder(name);
    ScriptedSeam user;
    AppContext run(user);
    run.settings = ctx.settings;
    user.AnswerSave(folder / "xxx");
    EXPECT_EQ(ExtractPictures(run), Outcome::kDone);
    return folder;
  }

  Outcome Write(const fs::path& pictures, const fs::path& output) {
    seam.AnswerFolder(pictures);
    seam.AnswerSave(output);
    return WritePicturesToFullflash(ctx);
  }

  // The offsets of the PIT and PB areas, where alone the new fullflash may differ.
  static bool InPictureAreas(const FullflashBuilder& ff, std::size_t offset) {
    const std::uint64_t pitEnd = ff.startPIT() + ff.PitBytes().size();
    return (offset >= ff.startPIT() && offset < pitEnd) ||
           (offset >= ff.startPB() && offset < ff.endPB());
  }
};

// The whole loop of a user, for every model: extract, export one picture as PNG, change it,
// import it, write, and read the change back from the new fullflash and from the patch.
class WriteLoopTest : public WriteFullflashTest,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(WriteLoopTest, ChangedPictureComesBackFromTheNewFullflashAndFromThePatch) {
  // A shorter picture 0 leaves the PB room in case the imported picture comes out larger.
  FullflashBuilder ff(GetParam());
  ff.PictureLength(0, 200);
  const int n = 4;  // a 16-bit picture
  const fs::path flash = Open(ff);
  const fs::path pictures = Extract("Картинки");
  const std::string name = ff.PictureFileName(n);

  ScriptedSeam user;
  AppContext run(user);
  const fs::path png = dir / "картинка.png";
  user.AnswerOpen(pictures / name);
  user.AnswerSave(png);
  ASSERT_EQ(ConvertGpfToPng(run), Outcome::kDone);
  RgbaImage image = LoadImage(png);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c)
      image.rgba[i + c] = static_cast<std::uint8_t>(~image.rgba[i + c]);
    image.rgba[i + 3] = 255;
  }
  WriteBytes(png, EncodePng(image));
  user.AnswerOpen(png);
  user.AnswerSave(pictures / name);
  user.AnswerOption(1);  // 16 bit
  ASSERT_EQ(ConvertImageToGpf(run), Outcome::kDone);
  const Bytes changedFile = ReadWholeFile(pictures / name);

  const fs::path output = dir / "новый.bin";
  ASSERT_EQ(Write(pictures, output), Outcome::kDone) << ::testing::PrintToString(seam.Messages());
  EXPECT_EQ(seam.Messages().back(), kDone);

  // The patch applied to the old fullflash gives the new one, and its old bytes are the old
  // fullflash's.
  const Bytes before = ReadWholeFile(flash);
  const Bytes after = ReadWholeFile(output);
  const std::string patch = ToText(ReadWholeFile(dir / "новый.vkp"));
  Bytes patched = before;
  const PatchApplied applied = ApplyPatchText(patch, patched);
  EXPECT_GT(applied.dataLines, 0u);
  EXPECT_EQ(applied.mismatched, 0u);
  EXPECT_EQ(applied.outside, 0u);
  EXPECT_EQ(applied.otherLines, std::vector<std::string>{});
  EXPECT_TRUE(patched == after);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) {
      ASSERT_TRUE(InPictureAreas(ff, i)) << "offset " << i;
    }
  }

  // Extracting the new fullflash: the changed picture, every other one as it was.
  const auto changed = DecodeRawPicture(changedFile);
  ASSERT_TRUE(changed);
  ctx.settings.ffName = output;
  const fs::path again = Extract("Снова");
  for (int m = 0; m <= ff.picnum(); ++m) {
    const std::string other = ff.PictureFileName(m);
    if (m != n) {
      ASSERT_EQ(ReadWholeFile(again / other), ReadWholeFile(pictures / other)) << other;
      continue;
    }
    const auto back = DecodeRawPicture(ReadWholeFile(again / other));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->header, changed->header);
    EXPECT_EQ(back->pixels, changed->pixels);
  }

  // The patch converter gives the changed picture from the patch alone.
  const fs::path converted = Folder("Из патча");
  user.AnswerOpen(dir / "новый.vkp");
  user.AnswerSave(converted / "xxx.gpf");
  ASSERT_EQ(ConvertSpc3Patch(run), Outcome::kDone);
  const auto fromPatch = DecodeRawPicture(ReadWholeFile(converted / name));
  ASSERT_TRUE(fromPatch);
  EXPECT_EQ(fromPatch->header, changed->header);
  EXPECT_EQ(fromPatch->pixels, changed->pixels);
}

INSTANTIATE_TEST_SUITE_P(Models, WriteLoopTest,
                         ::testing::Values("C75", "CX70", "CX75", "E71", "EL71", "S65", "S75"));

TEST_F(WriteFullflashTest, SmallerPictureChangesOnlyItsEntryFieldsAndItsOwnBytes) {
  // Reserved entry bytes that are not zero stay as they are.
  FullflashBuilder ff("E71");
  ff.ReservedFill(0x77);
  const fs::path flash = Open(ff, "Прошивка.bin");
  const fs::path pictures = Extract("Картинки");
  const int n = 12;
  const std::size_t length = ff.picture(n).data.size() / 2;
  const Bytes file = ChangedPictureFile(ff, n, length);
  WriteBytes(pictures / ff.PictureFileName(n), file);
  // Earlier outputs of those names are replaced after one warning that may be declined.
  const fs::path output = dir / "Прошивка_new.bin";
  WriteBytes(output, ToBytes("old"));
  WriteBytes(dir / "Прошивка_new.vkp", ToBytes("old"));
  const std::string warning = "В папке " + PathText(dir.path()) +
                              " уже существуют и будут перезаписаны файлы: 2 (Прошивка_new.bin, "
                              "Прошивка_new.vkp)";
  seam.AnswerFolder(pictures);
  seam.AnswerSave(output);
  seam.AnswerQuestion(false);
  ASSERT_EQ(WritePicturesToFullflash(ctx), Outcome::kCancelled);
  EXPECT_EQ(ReadWholeFile(output), ToBytes("old"));
  seam = ScriptedSeam();

  seam.AnswerFolder(pictures);
  seam.AnswerSave(output);
  seam.AnswerQuestion(true);
  ASSERT_EQ(WritePicturesToFullflash(ctx), Outcome::kDone);
  EXPECT_EQ(seam.Messages(), (std::vector<std::string>{warning, std::string(kDone)}));
  // The save dialog proposes the opened file's stem with "_new.bin" in its folder.
  const auto dialogs = seam.EventsOf(ScriptedSeam::Kind::kSaveDialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].fileName, PathText(output));

  Bytes expected = ReadWholeFile(flash);
  const std::size_t entry = ff.startPIT() + 12 * n;
  expected[entry] = file[20];      // sX
  expected[entry + 2] = file[22];  // sY
  std::copy(file.begin() + kGpfHeaderSize, file.begin() + kGpfHeaderSize + length,
            expected.begin() + static_cast<std::ptrdiff_t>(ff.picture(n).offset));
  EXPECT_TRUE(ReadWholeFile(output) == expected);

  // The patch: a header comment in the Cyrillic Windows code page, then the picture's marker,
  // its entry line, an empty line, its data lines of 16 bytes from its address, an empty line.
  const std::vector<std::string> lines = Lines(ToText(ReadWholeFile(dir / "Прошивка_new.vkp")));
  ASSERT_GE(lines.size(), 8u);
  std::string header;
  for (std::size_t i = 0; i < lines.size() && lines[i].starts_with(";") && i < 4; ++i) {
    header += lines[i] + "\n";
  }
  EXPECT_EQ(Cp1251ToUtf8(header),
            "; Kestrel: картинки, изменённые в fullflash, картинок: 1\n; Модель: E71\n"
            "; Сделан из файла: Прошивка.bin\n; Адреса - смещения в fullflash\n");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "; ##### Picture 12 #####");
  const Bytes oldEntry = ff.PitBytes();
  auto hex = [](auto first, auto last) {
    std::string text;
    for (auto it = first; it != last; ++it) text += HexText(*it, 2);
    return text;
  };
  const auto entryBytes = oldEntry.begin() + 12 * n;
  Bytes newEntry(entryBytes, entryBytes + 12);
  newEntry[0] = file[20];
  newEntry[2] = file[22];
  EXPECT_EQ(lines[6], HexText(entry, 8) + ": " + hex(entryBytes, entryBytes + 12) + " " +
                          hex(newEntry.begin(), newEntry.end()));
  EXPECT_EQ(lines[7], "");
  const std::size_t dataLines = (length + 15) / 16;
  ASSERT_EQ(lines.size(), 8 + dataLines + 1);
  const auto old = ff.picture(n).data.begin();
  for (std::size_t i = 0; i < dataLines; ++i) {
    const std::size_t from = 16 * i;
    const std::size_t to = std::min(length, from + 16);
    const auto at = file.begin() + kGpfHeaderSize;
    EXPECT_EQ(lines[8 + i], HexText(ff.picture(n).offset + from, 8) + ": " +
                                hex(old + from, old + to) + " " + hex(at + from, at + to));
  }
  EXPECT_EQ(lines.back(), "");
}

TEST_F(WriteFullflashTest, LargerPictureLaysTheBlockOutAsBuildingDoes) {
  // A shorter picture 0 leaves the PB room for a larger picture.
  FullflashBuilder ff("C75");
  ff.PictureLength(0, 100);
  const fs::path flash = Open(ff);
  const fs::path pictures = Extract("Картинки");
  const int n = 12;
  const std::size_t slot = ff.picture(n).data.size();
  WriteBytes(pictures / "00C.gpf", ChangedPictureFile(ff, n, slot + 40));

  const fs::path output = dir / "новый.bin";
  ASSERT_EQ(Write(pictures, output), Outcome::kDone);
  EXPECT_EQ(seam.Messages(),
            (std::vector<std::string>{
                "Блок картинок построен заново, как при «Слепить GPFки»: картинка 00C.gpf (" +
                    std::to_string(slot + 40) + " байт) не помещается на своё место (" +
                    std::to_string(slot) + " байт).",
                std::string(kDone)}));

  const fs::path blocks = Folder("Блоки");
  seam.AnswerFolder(pictures);
  seam.AnswerModelDialog({"C75"});
  seam.AnswerSave(blocks / "xxx.bin");
  ASSERT_EQ(BuildPitAndPb(ctx), Outcome::kDone);
  const Bytes pit = ReadWholeFile(blocks / "00F80024.bin");
  const Bytes pb = ReadWholeFile(blocks / "00F82B6C.bin");

  // The PIT and PB are the building's; every other byte is the old fullflash's.
  Bytes expected = ReadWholeFile(flash);
  std::copy(pit.begin(), pit.end(), expected.begin() + static_cast<std::ptrdiff_t>(ff.startPIT()));
  std::copy(pb.begin(), pb.end(), expected.begin() + static_cast<std::ptrdiff_t>(ff.startPB()));
  EXPECT_TRUE(ReadWholeFile(output) == expected);
  Bytes patched = ReadWholeFile(flash);
  EXPECT_EQ(ApplyPatchText(ToText(ReadWholeFile(dir / "новый.vkp")), patched).mismatched, 0u);
  EXPECT_TRUE(patched == expected);
}

TEST_F(WriteFullflashTest, PictureThatWouldCoverAnotherOnesDataLaysTheBlockOutAnew) {
  // Entry 7 points at picture 3's data, as a patch that moved it may leave it: its slot reaches
  // over pictures 3 to 6, and writing it there would destroy them.
  FullflashBuilder ff("S65");
  ff.PictureLength(0, 100);
  ff.RawAddress(7, kFlashBase + static_cast<std::uint32_t>(ff.picture(3).offset));
  Open(ff);
  const fs::path pictures = Extract("Картинки");
  WriteBytes(pictures / "007.gpf", ChangedPictureFile(ff, 7, 20));

  ASSERT_EQ(Write(pictures, dir / "новый.bin"), Outcome::kDone);
  EXPECT_EQ(seam.Messages(),
            (std::vector<std::string>{"Блок картинок построен заново, как при «Слепить GPFки»: "
                                      "картинка 007.gpf (20 байт) заняла бы данные картинки "
                                      "003.gpf.",
                                      std::string(kDone)}));
  ctx.settings.ffName = dir / "новый.bin";
  const fs::path again = Extract("Снова");
  for (const char* name : {"003.gpf", "006.gpf", "007.gpf"}) {
    EXPECT_EQ(ReadWholeFile(again / name), ReadWholeFile(pictures / name)) << name;
  }
}

TEST_F(WriteFullflashTest, AMovedTableIsWrittenBackInTheLayoutFound) {
  struct Case {
    const char* model;
    std::int64_t delta;  // the PIT and PB this far from the model's places
    std::int64_t grow;   // picture 12 this many bytes longer than its place (below 0: shorter)
  };
  const Case cases[] = {{"C75", -4, -50}, {"E71", 0x20, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + std::to_string(c.delta));
    ScriptedSeam user;
    AppContext run(user);
    FullflashBuilder ff(c.model);
    ff.PictureLength(0, 100).MoveTable(c.delta);
    const fs::path folder = Folder(c.model);
    const fs::path flash = folder / "фулл.bin";
    ff.Write(flash);
    ctx.settings.ffName = run.settings.ffName = flash;
    PutInForce(ctx, c.model);
    PutInForce(run, c.model);
    const fs::path pictures = Extract(std::string(c.model) + " картинки");
    const std::size_t length =
        static_cast<std::size_t>(static_cast<std::int64_t>(ff.picture(12).data.size()) + c.grow);
    const Bytes file = ChangedPictureFile(ff, 12, length);
    WriteBytes(pictures / ff.PictureFileName(12), file);
    // The table found ends its PB at its last picture: a larger picture needs another to
    // give up room.
    if (c.grow > 0) {
      WriteBytes(pictures / ff.PictureFileName(13),
                 ChangedPictureFile(ff, 13, ff.picture(13).data.size() - 2 * c.grow));
    }

    user.AnswerFolder(pictures);
    user.AnswerSave(folder / "новый.bin");
    ASSERT_EQ(WritePicturesToFullflash(run), Outcome::kDone)
        << ::testing::PrintToString(user.Messages());
    Bytes expected = ReadWholeFile(flash);
    if (c.grow < 0) {
      // In place, at the entry and the data of the table found.
      const std::size_t entry = ff.startPIT() + ff.entrySize() * 12;
      const GpfHeader header = ParseGpfHeader(file.data());
      expected[entry] = header.sX;
      expected[entry + (ff.entrySize() == 8 ? 1 : 2)] = header.sY;
      std::copy(file.begin() + kGpfHeaderSize, file.begin() + kGpfHeaderSize + length,
                expected.begin() + static_cast<std::ptrdiff_t>(ff.picture(12).offset));
    } else {
      // Laid out as building lays it out with this fullflash open.
      const fs::path built = Folder(std::string(c.model) + " сборка");
      user.AnswerFolder(pictures);
      user.AnswerModelDialog({c.model});
      user.AnswerSave(built / "xxx.bin");
      ASSERT_EQ(BuildPitAndPb(run), Outcome::kDone);
      for (const std::uint64_t start : {ff.startPIT(), ff.startPB()}) {
        const Bytes block = ReadWholeFile(built / ("0" + HexText(start, 7) + ".bin"));
        std::copy(block.begin(), block.end(),
                  expected.begin() + static_cast<std::ptrdiff_t>(start));
      }
    }
    const Bytes written = ReadWholeFile(folder / "новый.bin");
    ASSERT_EQ(written.size(), expected.size());
    const auto differ = std::mismatch(written.begin(), written.end(), expected.begin());
    EXPECT_EQ(differ.first, written.end()) << "offset " << (differ.first - written.begin());
    EXPECT_TRUE(user.AllAnswered());
  }
}

// Each way the command stops before writing: its message, and neither output nor patch.
struct StopCase {
  const char* what;
  // Changes the extracted folder; gives the output to choose.
  fs::path (*prepare)(const FullflashBuilder& ff, const fs::path& dir, const fs::path& pictures,
                      const fs::path& flash);
  const char* message;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.what; }

class WriteStopTest : public WriteFullflashTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WriteStopTest, StopsWithItsMessageAndWritesNothing) {
  const FullflashBuilder ff("C75");
  const fs::path flash = Open(ff);
  const fs::path pictures = Extract("Картинки");
  const fs::path output = GetParam().prepare(ff, dir.path(), pictures, flash);
  const std::size_t entries = FileCount(dir.path());
  EXPECT_EQ(Write(pictures, output), Outcome::kStopped);
  EXPECT_EQ(seam.Messages(), std::vector<std::string>{GetParam().message});
  EXPECT_EQ(FileCount(dir.path()), entries);  // no output, no patch, no temporary file
  EXPECT_TRUE(ReadWholeFile(flash) == ff.Read(0, ff.fileSize()));
}

void ChangePicture12(const FullflashBuilder& ff, const fs::path& pictures, std::size_t length) {
  WriteFile(pictures / "00C.gpf", ChangedPictureFile(ff, 12, length));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteStopTest,
    ::testing::Values(
        StopCase{"nothing changed",
                 [](auto&, auto& dir, auto&, auto&) { return dir / "новый.bin"; },
                 "Картинки папки не отличаются от картинок fullflash: ничего не записано."},
        StopCase{"the opened fullflash as output",
                 [](auto& ff, auto&, auto& pictures, auto& flash) {
                   ChangePicture12(ff, pictures, 30);
                   return flash;
                 },
                 "Новый fullflash нельзя записать поверх открытого файла: выберите другое имя."},
        StopCase{"an output named as its patch",
                 [](auto& ff, auto& dir, auto& pictures, auto&) {
                   ChangePicture12(ff, pictures, 30);
                   return dir / "новый.VKP";
                 },
                 "Имя нового fullflash не может оканчиваться на .vkp: так будет назван патч."},
        StopCase{"a missing picture",
                 [](auto&, auto& dir, auto& pictures, auto&) {
                   fs::remove(pictures / "00C.gpf");
                   return dir / "новый.bin";
                 },
                 "Не обнаружен файл 00C.gpf"},
        StopCase{"a picture file shorter than its header",
                 [](auto&, auto& dir, auto& pictures, auto&) {
                   WriteFile(pictures / "555.gpf", Bytes(31, 1));
                   return dir / "новый.bin";
                 },
                 "Не обнаружен файл 555.gpf"},
        StopCase{"pictures beyond the end of the PB",
                 [](auto& ff, auto& dir, auto& pictures, auto&) {
                   ChangePicture12(ff, pictures, 5000);
                   return dir / "новый.bin";
                 },
                 "Слишком большой размер всех файлов GPF!"}));

}  // namespace
}  // namespace kestrel::testing

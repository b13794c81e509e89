#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
#include "convert/picture_folders.h"
#include "core/code_page.h"
#include "core/codecs.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"
#include "formats/pit_entry.h"
#include "formats/vkp_patch.h"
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

// The model's free areas filled with 0xFF in the written fullflash, as a phone's free flash is.
void FillFreeAreas(const fs::path& flash, std::string_view model) {
  std::fstream file(flash, std::ios::in | std::ios::out | std::ios::binary);
  for (const FlashArea& area : ModelFreeAreas(model)) {
    const std::string ff(area.last - area.first + 1, '\xFF');
    file.seekp(static_cast<std::streamoff>(area.first));
    file.write(ff.data(), static_cast<std::streamsize>(ff.size()));
  }
}

// `bytes` written over the file at `offset`.
void Overwrite(const fs::path& path, std::uint64_t offset, const Bytes& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

WriteOptions WithRelayout(Relayout relayout,
                          std::optional<std::vector<FlashArea>> freeAreas = std::nullopt) {
  WriteOptions options;
  options.relayout = relayout;
  options.freeAreas = std::move(freeAreas);
  return options;
}

// A picture file of `type` whose data, less the zero bytes at its end, takes at least `target`
// bytes, and as few more as noise allows: rows of `width` pixels, as many noise pixels as that
// takes, the rest black.
Bytes PictureOfAtLeast(std::string_view magic, std::uint8_t type, std::uint8_t second, int width,
                       std::size_t target) {
  for (int height = 1; height <= 255; ++height) {
    const auto pixels = static_cast<std::size_t>(width * height);
    auto encode = [&](std::size_t noisy) {
      RgbaImage image{width, height, Bytes(pixels * 4, 0)};
      std::uint32_t state = 12345;
      for (std::size_t i = 0; i < pixels; ++i) {
        for (std::size_t c = 0; c < 3 && i < noisy; ++c) {
          state = state * 1103515245 + 12345;
          image.rgba[4 * i + c] = static_cast<std::uint8_t>(state >> 16);
        }
        image.rgba[4 * i + 3] = 255;
      }
      return EncodePictureFile(image, type, magic, second);
    };
    auto kept = [](const Bytes& file) {
      return KeptLength(file.data() + kGpfHeaderSize, file.size() - kGpfHeaderSize);
    };
    if (kept(encode(pixels)) < target) continue;
    std::size_t low = 0;
    std::size_t high = pixels;
    while (low < high) {
      const std::size_t mid = (low + high) / 2;
      if (kept(encode(mid)) < target) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return encode(low);
  }
  ADD_FAILURE() << "no picture of " << target << " bytes";
  return {};
}

// The pictures a patch names by its markers, in order.
std::vector<std::uint32_t> Markers(const std::string& patch) {
  std::vector<std::uint32_t> numbers;
  for (const std::string& line : Lines(patch)) {
    if (IsMarkerLine(line)) numbers.push_back(MarkerNumbers(line, 1).front());
  }
  return numbers;
}

// The data lines of a patch (address lines), in order.
std::vector<std::string> DataLinesOf(const std::string& patch) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(patch)) {
    if (!line.empty() && line[0] != ';') lines.push_back(line);
  }
  return lines;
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

  Outcome Write(const fs::path& pictures, const fs::path& output,
                const WriteOptions& options = {}) {
    seam.AnswerFolder(pictures);
    seam.AnswerSave(output);
    return WritePicturesToFullflash(ctx, options);
  }

  // The same, the question whether to lay the picture block out anew answered with `ok`.
  Outcome WriteAnswering(const fs::path& pictures, const fs::path& output, bool ok) {
    seam.AnswerFolder(pictures);
    seam.AnswerSave(output);
    seam.AnswerQuestion(ok);
    return WritePicturesToFullflash(ctx);
  }

  // The closing message of a write into `output`, up to the count of bytes changed.
  static std::string Closing(const fs::path& output, std::string_view counts) {
    fs::path patch = output;
    patch.replace_extension(".vkp");
    return std::string(kDone) + "\rНовый fullflash: " + PathText(output) +
           "\rПатч: " + PathText(patch) + "\r" + std::string(counts) + "\rПатч меняет байт: ";
  }

  // The bytes in which two files differ.
  static std::size_t Differing(const Bytes& a, const Bytes& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) count += a[i] != b[i];
    return count;
  }

  // The offsets of the PIT and PB areas, where alone the new fullflash may differ.
  static bool InPictureAreas(const FullflashBuilder& ff, std::size_t offset) {
    const std::uint64_t pitEnd = ff.startPIT() + ff.PitBytes().size();
    return (offset >= ff.startPIT() && offset < pitEnd) ||
           (offset >= ff.startPB() && offset < ff.endPB());
  }
};

// The patch beside `output` applied to the old fullflash `before` as a flasher applies it, old
// bytes checked, gives `output`; the two differ only at picture n's entry and in `data`.
void ExpectPatchGivesOutput(const Bytes& before, const fs::path& output, const FullflashBuilder& ff,
                            int n, std::uint64_t dataAt, std::size_t dataLength) {
  fs::path patchPath = output;
  patchPath.replace_extension(".vkp");
  const Bytes after = ReadWholeFile(output);
  Bytes patched = before;
  const PatchApplied applied = ApplyPatchText(ToText(ReadWholeFile(patchPath)), patched);
  EXPECT_GT(applied.dataLines, 1u);
  EXPECT_EQ(applied.mismatched, 0u);
  EXPECT_EQ(applied.outside, 0u);
  EXPECT_EQ(applied.otherLines, std::vector<std::string>{});
  EXPECT_TRUE(patched == after);
  ASSERT_EQ(after.size(), before.size());
  const std::uint64_t entry = ff.startPIT() + ff.entrySize() * static_cast<std::uint64_t>(n);
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const bool inEntry = i >= entry && i < entry + ff.entrySize();
    const bool inData = i >= dataAt && i < dataAt + dataLength;
    ASSERT_TRUE(inEntry || inData) << "offset " << i;
  }
}

// The whole loop of a modder, for every model: extract, export every picture as PNG, change
// one, import every PNG back, write. The patch holds that picture alone; grown past its place,
// it goes into the model's first free area with one entry line beside its data (old bytes
// FF). Either patch applied to the old fullflash gives the new one, and the patch converter
// gives the picture back from it.
struct LoopCase {
  const char* model;
  std::size_t grow;  // bytes the picture grows by at least in the second round
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.model; }

class WriteLoopTest : public WriteFullflashTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(WriteLoopTest, OneChangedPictureGivesAPatchOfThatPictureAlone) {
  const FullflashBuilder ff(GetParam().model);
  const int n = 4;  // a 16-bit picture
  const fs::path flash = Open(ff);
  FillFreeAreas(flash, ff.model());
  const Bytes before = ReadWholeFile(flash);
  const fs::path pictures = Extract("Картинки");
  const std::string name = ff.PictureFileName(n);

  ScriptedSeam user;
  AppContext run(user);
  const fs::path pngs = dir / "PNG";
  const FolderReport exported = ExportFolderToPng(user, pictures, pngs);
  ASSERT_EQ(exported.failures, std::vector<std::string>{});
  const fs::path png = pngs / (PictureFileStem(n) + ".png");
  RgbaImage image = LoadImage(png);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c)
      image.rgba[i + c] = static_cast<std::uint8_t>(~image.rgba[i + c]);
    image.rgba[i + 3] = 255;
  }
  WriteBytes(png, EncodePng(image));
  const FolderReport imported = ImportFolder(user, pngs, pictures, std::nullopt);
  ASSERT_EQ(imported.failures, std::vector<std::string>{});
  EXPECT_EQ(imported.written, 1u);
  EXPECT_EQ(imported.kept, exported.written - 1);
  const Bytes changedFile = ReadWholeFile(pictures / name);

  // In place.
  const fs::path output = dir / "новый.bin";
  ASSERT_EQ(Write(pictures, output), Outcome::kDone) << ::testing::PrintToString(seam.Messages());
  const std::string patch = ToText(ReadWholeFile(dir / "новый.vkp"));
  EXPECT_EQ(Markers(patch), std::vector<std::uint32_t>{n});
  ExpectPatchGivesOutput(before, output, ff, n, ff.picture(n).offset,
                         changedFile.size() - kGpfHeaderSize);
  ASSERT_EQ(seam.Messages().size(), 1u);
  EXPECT_TRUE(seam.Messages()[0].starts_with(std::string(kDone) +
                                             "\rНовый fullflash: " + PathText(output) +
                                             "\rПатч: " + PathText(dir / "новый.vkp") +
                                             "\rКартинок изменено на своих местах: 1\r"
                                             "Перенесено в свободную память: 0\r"
                                             "Патч меняет байт: "))
      << seam.Messages()[0];
  const auto changed = DecodeRawPicture(changedFile);
  ASSERT_TRUE(changed);
  ctx.settings.ffName = output;
  const fs::path again = Extract("Снова");
  ctx.settings.ffName = flash;
  const auto back = DecodeRawPicture(ReadWholeFile(again / name));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->header, changed->header);
  EXPECT_EQ(back->pixels, changed->pixels);

  // Grown: into free flash, at the first multiple of 4 of the model's first free area.
  const std::size_t slot = ff.picture(n).data.size();
  const Bytes grownFile =
      PictureOfAtLeast(ff.magic(), ff.picture(n).pType[0], ff.picture(n).pType[1], ff.picture(n).sX,
                       slot + GetParam().grow);
  WriteBytes(pictures / name, grownFile);
  seam = ScriptedSeam();
  const fs::path grownOutput = dir / "больше.bin";
  ASSERT_EQ(Write(pictures, grownOutput), Outcome::kDone)
      << ::testing::PrintToString(seam.Messages());
  const std::uint64_t at = (ModelFreeAreas(ff.model())[0].first + 3) / 4 * 4;
  const std::size_t written = grownFile.size() - kGpfHeaderSize;
  ASSERT_GE(written, slot + 1);
  ASSERT_LE(written, slot + 2000);
  const std::string grownPatch = ToText(ReadWholeFile(dir / "больше.vkp"));
  EXPECT_EQ(Markers(grownPatch), std::vector<std::uint32_t>{n});
  const std::vector<std::string> lines = DataLinesOf(grownPatch);
  ASSERT_EQ(lines.size(), 1 + (written + 15) / 16);
  // The entry line: the new header fields and the address in free flash.
  const std::uint64_t entryAt = ff.startPIT() + ff.entrySize() * n;
  EXPECT_TRUE(lines[0].starts_with(HexText(entryAt, 8) + ": ")) << lines[0];
  const Bytes after = ReadWholeFile(grownOutput);
  const PitEntry entry = ParsePitEntry(after.data() + entryAt, ff.magic());
  const GpfHeader header = ParseGpfHeader(grownFile.data());
  EXPECT_EQ(entry.sX, header.sX);
  EXPECT_EQ(entry.sY, header.sY);
  EXPECT_EQ(entry.pType, header.pType);
  EXPECT_EQ(FullflashOffset(entry.pAdr), at);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t bytes = std::min<std::size_t>(16, written - 16 * (i - 1));
    EXPECT_TRUE(lines[i].starts_with(HexText(at + 16 * (i - 1), 8) + ": " +
                                     std::string(2 * bytes, 'F') + " "))
        << lines[i];
  }
  ExpectPatchGivesOutput(before, grownOutput, ff, n, at, written);
  ASSERT_EQ(seam.Messages().size(), 1u);
  EXPECT_NE(seam.Messages()[0].find("\rКартинок изменено на своих местах: 0\r"
                                    "Перенесено в свободную память: 1 (" +
                                    name + " - " + HexText(at, 7) + ")\r"),
            std::string::npos)
      << seam.Messages()[0];

  // The patch converter gives the grown picture from the patch alone.
  const fs::path converted = Folder("Из патча");
  user.AnswerOpen(dir / "больше.vkp");
  user.AnswerSave(converted / "xxx.gpf");
  ASSERT_EQ(ConvertSpc3Patch(run), Outcome::kDone);
  const auto fromPatch = DecodeRawPicture(ReadWholeFile(converted / name));
  const auto grownPicture = DecodeRawPicture(grownFile);
  ASSERT_TRUE(fromPatch);
  ASSERT_TRUE(grownPicture);
  EXPECT_EQ(fromPatch->header, grownPicture->header);
  EXPECT_EQ(fromPatch->pixels, grownPicture->pixels);
}

INSTANTIATE_TEST_SUITE_P(Models, WriteLoopTest,
                         ::testing::Values(LoopCase{"C75", 1}, LoopCase{"CX70", 17},
                                           LoopCase{"CX75", 500}, LoopCase{"E71", 1980},
                                           LoopCase{"EL71", 999}, LoopCase{"S65", 64},
                                           LoopCase{"S75", 1234}));

TEST_F(WriteFullflashTest, SmallerPictureChangesOnlyItsEntryFieldsAndItsOwnBytes) {
  // Reserved entry bytes that are not zero stay as they are.
  FullflashBuilder ff("E71");
  ff.ReservedFill(0x77);
  const fs::path flash = Open(ff, "Прошивка.bin");
  const fs::path pictures = Extract("Картинки");
  const int n = 12;
  const std::size_t length = ff.picture(n).data.size() / 2 + 3;
  const Bytes file = ChangedPictureFile(ff, n, length);
  // The zero bytes that end the file's data go too: the phone reads the picture until it has
  // all its pixels, and the old bytes behind it are no zeros.
  const std::size_t written = DataAreaLength(length);
  ASSERT_LT(written, ff.picture(n).data.size());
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
  const std::string closing =
      Closing(output, "Картинок изменено на своих местах: 1\rПеренесено в свободную память: 0") +
      std::to_string(Differing(ReadWholeFile(flash), ReadWholeFile(output)));
  EXPECT_EQ(seam.Messages(), (std::vector<std::string>{warning, closing}));
  // The save dialog proposes the opened file's stem with "_new.bin" in its folder.
  const auto dialogs = seam.EventsOf(ScriptedSeam::Kind::kSaveDialog);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].fileName, PathText(output));

  Bytes expected = ReadWholeFile(flash);
  const std::size_t entry = ff.startPIT() + 12 * n;
  expected[entry] = file[20];      // sX
  expected[entry + 2] = file[22];  // sY
  std::copy(file.begin() + kGpfHeaderSize, file.begin() + kGpfHeaderSize + written,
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
  const std::size_t dataLines = (written + 15) / 16;
  ASSERT_EQ(lines.size(), 8 + dataLines + 1);
  const auto old = ff.picture(n).data.begin();
  for (std::size_t i = 0; i < dataLines; ++i) {
    const std::size_t from = 16 * i;
    const std::size_t to = std::min(written, from + 16);
    const auto at = file.begin() + kGpfHeaderSize;
    EXPECT_EQ(lines[8 + i], HexText(ff.picture(n).offset + from, 8) + ": " +
                                hex(old + from, old + to) + " " + hex(at + from, at + to));
  }
  EXPECT_EQ(lines.back(), "");
}

TEST_F(WriteFullflashTest, LargerPictureWithoutFreeFlashLaysTheBlockOutAnewWhenAsked) {
  // A shorter picture 0 leaves the PB room for a larger picture; the free areas hold no 0xFF.
  FullflashBuilder ff("C75");
  ff.PictureLength(0, 100);
  const fs::path flash = Open(ff);
  const fs::path pictures = Extract("Картинки");
  const int n = 12;
  const std::size_t slot = ff.picture(n).data.size();
  WriteBytes(pictures / "00C.gpf", ChangedPictureFile(ff, n, slot + 40));
  const std::string misfit = "Картинка 00C.gpf: " + std::to_string(DataAreaLength(slot + 40)) +
                             " байт, место " + std::to_string(slot) +
                             " байт, свободного места не найдено (наибольшее 0 байт).";

  // The window asks; "Отмена" writes nothing.
  const fs::path output = dir / "новый.bin";
  const std::size_t entries = FileCount(dir.path());
  ASSERT_EQ(WriteAnswering(pictures, output, false), Outcome::kCancelled);
  const std::string question = misfit +
                               "\rПостроить блок картинок заново, как при «Слепить GPFки»? "
                               "Патч тогда перепишет весь блок картинок.";
  EXPECT_EQ(seam.Messages(), std::vector<std::string>{question});
  EXPECT_EQ(seam.LastText(ScriptedSeam::Kind::kStatus), "Ничего не записано");
  EXPECT_EQ(FileCount(dir.path()), entries);

  // kestrel-cli without --relayout says so and writes nothing.
  seam = ScriptedSeam();
  ASSERT_EQ(Write(pictures, output, WithRelayout(Relayout::kNo)), Outcome::kStopped);
  EXPECT_EQ(seam.Messages(),
            std::vector<std::string>{misfit +
                                     "\rНичего не записано. Блок картинок можно построить заново: "
                                     "kestrel-cli write --relayout."});
  EXPECT_EQ(FileCount(dir.path()), entries);

  // OK: laid out anew.
  seam = ScriptedSeam();
  ASSERT_EQ(WriteAnswering(pictures, output, true), Outcome::kDone);
  ASSERT_EQ(seam.Messages().size(), 2u);
  EXPECT_EQ(seam.Messages()[0], question);
  EXPECT_TRUE(seam.Messages()[1].starts_with(Closing(
      output,
      "Блок картинок построен заново, картинок изменено: " + std::to_string(ff.picnum() - n + 1))))
      << seam.Messages()[1];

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

  ASSERT_EQ(WriteAnswering(pictures, dir / "новый.bin", true), Outcome::kDone);
  const auto questions = seam.Texts(ScriptedSeam::Kind::kQuestion);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_TRUE(questions[0].starts_with("Картинка 007.gpf: 32 байт, место ")) << questions[0];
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
    if (c.grow > 0) user.AnswerQuestion(true);  // no free flash: laid out anew
    ASSERT_EQ(WritePicturesToFullflash(run), Outcome::kDone)
        << ::testing::PrintToString(user.Messages());
    Bytes expected = ReadWholeFile(flash);
    if (c.grow < 0) {
      // In place, at the entry and the data of the table found.
      const std::size_t entry = ff.startPIT() + ff.entrySize() * 12;
      const GpfHeader header = ParseGpfHeader(file.data());
      expected[entry] = header.sX;
      expected[entry + (ff.entrySize() == 8 ? 1 : 2)] = header.sY;
      // With the zero bytes that end the file's data.
      std::copy(file.begin() + kGpfHeaderSize, file.end(),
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

// Where a grown picture goes: the first run of 0xFF bytes that holds it, starting at a multiple
// of 4, in the free areas in their order (the model's, or those given instead), never in the
// added picture tables' area.
struct RoomCase {
  const char* what;
  const char* model;
  // Bytes written over the fullflash after the model's free areas were filled with 0xFF.
  std::vector<std::pair<std::uint64_t, Bytes>> writes;
  std::optional<std::vector<FlashArea>> freeAreas;
  std::uint64_t expected;  // where the grown picture's data goes
  // A picture an earlier patch put at this offset: uncompressed 16-bit, 41 x 39 pixels, its
  // data 0xFF (the free area's filling) but for what `writes` puts over it.
  std::optional<std::uint64_t> movedTo = std::nullopt;
};

constexpr int kMovedPicture = 20;
constexpr std::uint64_t kMovedLength = 41 * 39 * 2;

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.what; }

class WriteRoomTest : public WriteFullflashTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(WriteRoomTest, GrownPictureGoesIntoTheFirstRunThatHoldsIt) {
  const RoomCase& c = GetParam();
  FullflashBuilder ff(c.model);
  if (c.movedTo) {
    ff.PictureType(kMovedPicture, 0x08).PictureSize(kMovedPicture, 41, 39);
    ff.MovePicture(kMovedPicture, *c.movedTo, kMovedLength);
  }
  const fs::path flash = Open(ff);
  FillFreeAreas(flash, c.model);
  for (const auto& [offset, bytes] : c.writes) Overwrite(flash, offset, bytes);
  const Bytes before = ReadWholeFile(flash);
  const fs::path pictures = Extract("Картинки");
  const int n = 12;
  const std::size_t grown = DataAreaLength(ff.picture(n).data.size() + 300);
  const Bytes file = ChangedPictureFile(ff, n, grown);
  WriteBytes(pictures / ff.PictureFileName(n), file);

  const fs::path output = dir / "новый.bin";
  ASSERT_EQ(Write(pictures, output, WithRelayout(Relayout::kNo, c.freeAreas)), Outcome::kDone)
      << ::testing::PrintToString(seam.Messages());
  ExpectPatchGivesOutput(before, output, ff, n, c.expected, grown);
  const Bytes after = ReadWholeFile(output);
  EXPECT_TRUE(std::equal(file.begin() + kGpfHeaderSize, file.end(),
                         after.begin() + static_cast<std::ptrdiff_t>(c.expected)));
}

const FlashArea kC75First = ModelFreeAreas("C75")[0];
const std::size_t kC75Grown = DataAreaLength(FullflashBuilder("C75").picture(12).data.size() + 300);
const FlashArea kC75Second = ModelFreeAreas("C75")[1];

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRoomTest,
    ::testing::Values(
        RoomCase{"the first area", "C75", {}, std::nullopt, kC75First.first},
        // An earlier patch took the first area.
        RoomCase{"the first area taken",
                 "C75",
                 {{kC75First.first, Bytes(kC75First.last - kC75First.first + 1, 0x5A)}},
                 std::nullopt,
                 kC75Second.first},
        // What is left of the first area is a byte too short.
        RoomCase{
            "a run too short",
            "C75",
            {{kC75First.first, Bytes(kC75First.last - kC75First.first + 1 - kC75Grown + 1, 0x00)}},
            std::nullopt,
            kC75Second.first},
        // The run starts a byte past a multiple of 4.
        RoomCase{"an unaligned run",
                 "C75",
                 {{kC75First.first, Bytes(1, 0)}},
                 std::nullopt,
                 kC75First.first + 4},
        // A picture of an earlier patch at the start of the first area, whose data hold a run
        // of 0xFF long enough for the grown picture: it goes behind that picture, at the next
        // multiple of 4.
        RoomCase{"behind a moved picture holding 0xFF bytes",
                 "C75",
                 {{kC75First.first, Bytes(3, 0x12)},
                  {kC75First.first + kMovedLength - 3, Bytes(3, 0x34)}},
                 std::nullopt,
                 kC75First.first + kMovedLength + 2,
                 kC75First.first},
        RoomCase{"an area given instead",
                 "E71",
                 {{0x1800000, Bytes(0x1000, 0xFF)}},
                 std::vector<FlashArea>{{0x1800000, 0x1800FFF}},
                 0x1800000},
        // The added tables' area stays out, although its bytes are 0xFF.
        RoomCase{"around the added tables",
                 "E71",
                 {{0xFCFF00, Bytes(0x11100, 0xFF)}},
                 std::vector<FlashArea>{{0xFCFF00, 0xFE0FFF}},
                 0xFE0000}));

// The pictures of an added table are written back as the firmware's own are: a changed one that
// fits its place stays there, entry and data; a grown one goes into free flash, its entry in the
// added table taking the new address. The patch holds exactly the changed pictures' lines, and
// applied to the old fullflash it gives the new one, whose pictures extract as changed.
enum class Change {
  kInverted,  // the same size, every colour inverted
  kBlackEnd,  // the same, its last pixels black: its data ends in zero bytes that are pixels
  kGrown,     // past its place
};

struct AddedChange {
  int k;  // the added picture (from 0); below 0: the firmware's own picture -k
  Change change;
};

struct AddedCase {
  const char* what;
  const char* model;
  int count;  // added pictures
  std::vector<AddedChange> changes;
  // Where a grown picture may go instead of the model's free areas (a measured model has none).
  std::optional<std::vector<FlashArea>> freeAreas;
};

void PrintTo(const AddedCase& c, std::ostream* out) { *out << c.what; }

class WriteAddedTest : public WriteFullflashTest,
                       public ::testing::WithParamInterface<AddedCase> {};

// `file` with every pixel's colour inverted, the last `black` pixels black, encoded in its own
// type: for an uncompressed type as long as it was.
Bytes Inverted(const Bytes& file, std::size_t black = 0) {
  std::optional<RgbaImage> image = DecodePictureRgba(file);
  EXPECT_TRUE(image);
  if (!image) return file;
  for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
    for (std::size_t c = 0; c < 3; ++c)
      image->rgba[i + c] = static_cast<std::uint8_t>(~image->rgba[i + c]);
    image->rgba[i + 3] = 255;
  }
  for (std::size_t i = 0; i < black; ++i) {
    std::fill_n(image->rgba.end() - static_cast<std::ptrdiff_t>(4 * i + 4), 3, 0);
  }
  const GpfHeader header = ParseGpfHeader(file.data());
  return EncodePictureFile(*image, header.pType[0], kGpfMagic, header.pType[1]);
}

TEST_P(WriteAddedTest, ChangedPicturesStayInPlaceOrGoIntoFreeFlash) {
  const AddedCase& c = GetParam();
  FullflashBuilder ff(c.model);
  ff.AddedTable(c.count);
  // Free flash as the phone has it: 0xFF wherever the builder put nothing (CX75's first area
  // holds the added table).
  const std::vector<FlashArea> areas =
      c.freeAreas
          ? *c.freeAreas
          : std::vector<FlashArea>(ModelFreeAreas(c.model).begin(), ModelFreeAreas(c.model).end());
  for (const FlashArea& area : areas) ff.Fill(area.first, area.last - area.first + 1);
  const fs::path flash = dir / "фулл.bin";
  ff.Write(flash);
  {
    // Opened as the user opens it: a measured model's table is measured there.
    seam.AnswerOpen(flash);
    ASSERT_EQ(OpenFullflash(ctx), Outcome::kDone);
    seam = ScriptedSeam();
  }
  const Bytes before = ReadWholeFile(flash);
  const fs::path pictures = Extract("Картинки");
  const fs::path untouched = Extract("Как было");
  const std::uint32_t first = *AddedTableFirstNumber(c.model);

  struct Expected {
    std::uint32_t number;
    std::uint64_t entryAt;
    std::uint64_t oldOffset;
    bool grow;
    Bytes file;
  };
  std::vector<Expected> expected;
  for (const AddedChange& change : c.changes) {
    Expected e;
    e.grow = change.change == Change::kGrown;
    std::size_t slot = 0;
    if (change.k < 0) {
      const int n = -change.k;
      e.number = static_cast<std::uint32_t>(n);
      e.entryAt = ff.startPIT() + ff.entrySize() * static_cast<std::uint64_t>(n);
      e.oldOffset = ff.picture(n).offset;
      slot = ff.picture(n).data.size();
    } else {
      const auto& added = ff.addedPicture(change.k);
      e.number = first + static_cast<std::uint32_t>(change.k);
      e.entryAt = FullflashBuilder::kAddedTableAt + 8 * static_cast<std::uint64_t>(change.k);
      e.oldOffset = added.offset;
      slot = added.data.size();
    }
    const fs::path path = pictures / PathFromText(PictureFileStem(e.number) + ".gpf");
    const Bytes old = ReadWholeFile(path);
    const GpfHeader header = ParseGpfHeader(old.data());
    e.file = e.grow ? PictureOfAtLeast(ff.magic(), header.pType[0], header.pType[1], header.sX + 3,
                                       slot + 1 + 37 * change.k % 900)
                    : Inverted(old, change.change == Change::kBlackEnd ? 3 : 0);
    if (!e.grow) {
      ASSERT_LE(e.file.size(), old.size()) << e.number;
    }
    WriteBytes(path, e.file);
    expected.push_back(std::move(e));
  }
  // In the patch's order: the own pictures, then the added table's, each by number.
  std::ranges::sort(expected, {}, &Expected::number);

  WriteOptions options = WithRelayout(Relayout::kNo, c.freeAreas);
  options.list = true;
  const fs::path output = dir / "новый.bin";
  ASSERT_EQ(Write(pictures, output, options), Outcome::kDone)
      << ::testing::PrintToString(seam.Messages());
  const std::string patch = ToText(ReadWholeFile(dir / "новый.vkp"));
  std::vector<std::uint32_t> numbers;
  for (const Expected& e : expected) numbers.push_back(e.number);
  EXPECT_EQ(Markers(patch), numbers);

  // Applied to the old fullflash, old bytes checked, the patch gives the new one.
  const Bytes after = ReadWholeFile(output);
  Bytes patched = before;
  const PatchApplied applied = ApplyPatchText(patch, patched);
  EXPECT_EQ(applied.mismatched, 0u);
  EXPECT_EQ(applied.outside, 0u);
  EXPECT_EQ(applied.otherLines, std::vector<std::string>{});
  ASSERT_TRUE(patched == after);

  // Each changed picture: its entry's fields; in place at its old offset, grown at a multiple
  // of 4 in a free area outside the added tables' area, whose lines carry old bytes FF.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> changed;  // [from, to)
  std::size_t inPlace = 0;
  std::size_t moved = 0;
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.number);
    const PitEntry entry = ParsePitEntry(after.data() + e.entryAt, kGpfMagic);
    const GpfHeader header = ParseGpfHeader(e.file.data());
    EXPECT_EQ(entry.sX, header.sX);
    EXPECT_EQ(entry.sY, header.sY);
    EXPECT_EQ(entry.pType, header.pType);
    const std::uint64_t at = FullflashOffset(entry.pAdr);
    const std::size_t length = e.file.size() - kGpfHeaderSize;
    if (e.grow) {
      ++moved;
      EXPECT_EQ(at % 4, 0u);
      EXPECT_TRUE(std::ranges::any_of(areas, [&](const FlashArea& a) {
        return at >= a.first && at + length - 1 <= a.last;
      })) << HexText(at, 7);
      EXPECT_FALSE(at + length > kAddedTablesArea.first && at <= kAddedTablesArea.last);
      for (const std::string& line : DataLinesOf(patch)) {
        const std::uint64_t lineAt = std::stoull(line.substr(0, 8), nullptr, 16);
        if (lineAt < at || lineAt >= at + length) continue;
        const std::string old = line.substr(10, line.find(' ', 10) - 10);
        EXPECT_EQ(old, std::string(old.size(), 'F')) << line;
      }
    } else {
      ++inPlace;
      EXPECT_EQ(at, e.oldOffset);
    }
    changed.emplace_back(e.entryAt, e.entryAt + ff.entrySize());
    changed.emplace_back(at, at + length);
  }
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    ASSERT_TRUE(
        std::ranges::any_of(changed, [&](const auto& r) { return i >= r.first && i < r.second; }))
        << "offset " << HexText(i, 7);
  }
  ASSERT_EQ(seam.Messages().size(), 1u);
  const std::string closing = seam.Messages()[0];
  EXPECT_NE(closing.find("\rКартинок изменено на своих местах: " + std::to_string(inPlace) +
                         "\rПеренесено в свободную память: " + std::to_string(moved)),
            std::string::npos)
      << closing;
  for (const Expected& e : expected) {
    const std::string name = PictureFileStem(e.number) + ".gpf";
    EXPECT_NE(closing.find("\r" + name + (e.grow ? ": перенесена в " : ": на своём месте ")),
              std::string::npos)
        << closing;
  }

  // Extracted again, the changed pictures show what was written, every other file is as it was.
  ctx.settings.ffName = output;
  const fs::path again = Extract("Снова");
  for (const auto& item : fs::directory_iterator(untouched)) {
    const fs::path name = item.path().filename();
    const auto e = std::ranges::find_if(expected, [&](const Expected& x) {
      return PathFromText(PictureFileStem(x.number) + ".gpf") == name;
    });
    const Bytes back = ReadWholeFile(again / name);
    if (e == expected.end()) {
      EXPECT_TRUE(back == ReadWholeFile(item.path())) << PathText(name);
      continue;
    }
    const auto wanted = DecodeRawPicture(e->file);
    const auto got = DecodeRawPicture(back);
    ASSERT_TRUE(wanted && got) << PathText(name);
    EXPECT_EQ(got->header, wanted->header) << PathText(name);
    EXPECT_EQ(got->pixels, wanted->pixels) << PathText(name);
  }
  EXPECT_EQ(FileCount(again), FileCount(untouched));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteAddedTest,
    ::testing::Values(
        AddedCase{"CX70, its one picture the same size", "CX70", 1, {{0, Change::kInverted}}, std::nullopt},
        AddedCase{"CX70, its one picture grown", "CX70", 1, {{0, Change::kGrown}}, std::nullopt},
        AddedCase{"S65, 57 pictures, some the same size, some grown, one compressed",
                  "S65",
                  57,
                  {{0, Change::kInverted},
                   {1, Change::kBlackEnd},
                   {3, Change::kGrown},
                   {9, Change::kGrown},
                   {20, Change::kInverted},
                   {56, Change::kInverted}},
                  std::nullopt},
        AddedCase{"CX75, 100 pictures and an own one",
                  "CX75",
                  100,
                  {{-12, Change::kInverted},
                   {1, Change::kGrown},
                   {14, Change::kGrown},
                   {50, Change::kInverted},
                   {98, Change::kGrown},
                   {99, Change::kGrown}},
                  std::nullopt},
        AddedCase{"M75, a measured table",
                  "M75",
                  6,
                  {{2, Change::kInverted}, {5, Change::kGrown}},
                  std::vector<FlashArea>{{0x1800000, 0x1800FFF}}}));

// Laid out anew, the block holds the firmware's own pictures alone: a grown added picture still
// goes into free flash; one that finds no room there stops the command, since a new block
// cannot help it, and so does a new block that would cover an added picture's data (an added
// entry pointing at an own picture's data in the PB). Nothing is written then.
TEST_F(WriteFullflashTest, LaidOutAnewTheAddedPicturesKeepToTheirPlacesOrFreeFlash) {
  struct Case {
    const char* what;
    bool ownGrown;     // own picture 12 past its place, with no free flash for it
    bool coverAdded;   // added entry 0 points at own picture 20's data
    bool freeArea;     // 1 KiB of free flash given at 0x1800000
    const char* stop;  // the message, or nullptr: written
  };
  const Case cases[] = {
      {"both grown", true, false, true, nullptr},
      {"an added picture without room", false, false, false,
       "Картинка 4DC.gpf: 3136 байт, место 160 байт, свободного места не найдено (наибольшее 0 "
       "байт).\rКартинки добавленной таблицы пишутся только на свои места или в свободную "
       "память. Ничего не записано."},
      {"a block over an added picture", true, true, true,
       "Новый блок картинок закрыл бы данные картинки 4DA.gpf добавленной таблицы. Ничего не "
       "записано."},
  };
  const int k = 2;  // the grown added picture: 1244 on S65
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seam = ScriptedSeam();
    FullflashBuilder ff("S65");
    ff.PictureLength(0, 100).AddedTable(4);  // a shorter picture 0 leaves the PB room
    const FlashArea area{0x1800000, 0x18003FF};
    if (c.freeArea) ff.Fill(area.first, area.last - area.first + 1);
    const fs::path flash = Open(ff, std::string(c.what) + ".bin");
    if (c.coverAdded) {
      const Bytes pit = ff.PitBytes();
      Overwrite(flash, FullflashBuilder::kAddedTableAt,
                Bytes(pit.begin() + 20 * 8, pit.begin() + 21 * 8));
    }
    const Bytes before = ReadWholeFile(flash);
    const fs::path pictures = Extract(std::string(c.what) + " картинки");
    const fs::path untouched = Extract(std::string(c.what) + " как было");
    std::vector<std::string> changed;
    if (c.ownGrown) {
      WriteBytes(pictures / "00C.gpf", ChangedPictureFile(ff, 12, ff.picture(12).data.size() + 40));
      changed.push_back("00C.gpf");
    }
    const Bytes grown =
        c.stop && !c.coverAdded
            ? PictureOfAtLeast(ff.magic(), 0x08, 0, 40, 3080)
            : PictureOfAtLeast(ff.magic(), 0x08, 0, 12, ff.addedPicture(k).data.size() + 200);
    WriteBytes(pictures / "4DC.gpf", grown);
    changed.push_back("4DC.gpf");
    WriteOptions options = WithRelayout(Relayout::kYes);
    if (c.freeArea) options.freeAreas = std::vector<FlashArea>{area};
    const fs::path output = dir / (std::string(c.what) + " новый.bin");
    const std::size_t entries = FileCount(dir.path());
    if (c.stop) {
      EXPECT_EQ(Write(pictures, output, options), Outcome::kStopped);
      EXPECT_EQ(seam.Messages(), std::vector<std::string>{c.stop});
      EXPECT_EQ(FileCount(dir.path()), entries);
      continue;
    }
    ASSERT_EQ(Write(pictures, output, options), Outcome::kDone)
        << ::testing::PrintToString(seam.Messages());
    ASSERT_EQ(seam.Messages().size(), 1u);
    EXPECT_NE(seam.Messages()[0].find("\rБлок картинок построен заново, картинок изменено: " +
                                      std::to_string(ff.picnum() - 12 + 1) +
                                      "\rКартинок изменено на своих местах: 0"
                                      "\rПеренесено в свободную память: 1 (4DC.gpf - 1800000)\r"),
              std::string::npos)
        << seam.Messages()[0];
    fs::path patchPath = output;
    patchPath.replace_extension(".vkp");
    Bytes patched = before;
    const PatchApplied applied = ApplyPatchText(ToText(ReadWholeFile(patchPath)), patched);
    EXPECT_EQ(applied.mismatched, 0u);
    EXPECT_EQ(applied.outside, 0u);
    EXPECT_TRUE(patched == ReadWholeFile(output));
    ctx.settings.ffName = output;
    const fs::path again = Extract(std::string(c.what) + " снова");
    ctx.settings.ffName = flash;
    for (const auto& item : fs::directory_iterator(untouched)) {
      const fs::path name = item.path().filename();
      const bool isChanged = std::ranges::find(changed, PathText(name)) != changed.end();
      const Bytes& wanted = isChanged ? ReadWholeFile(pictures / name) : ReadWholeFile(item.path());
      const auto a = DecodeRawPicture(ReadWholeFile(again / name));
      const auto b = DecodeRawPicture(wanted);
      ASSERT_TRUE(a && b) << PathText(name);
      EXPECT_EQ(a->header, b->header) << PathText(name);
      EXPECT_EQ(a->pixels, b->pixels) << PathText(name);
    }
  }
}

// No room in place nor in free flash, for two pictures: a line for each with its size, its
// place and the largest run of free flash left for it.
TEST_F(WriteFullflashTest, PicturesWithoutRoomAreNamedEachAndNothingIsWritten) {
  const FullflashBuilder ff("E71");
  const fs::path flash = Open(ff);
  const FlashArea area = ModelFreeAreas("E71")[0];
  Overwrite(flash, area.first, Bytes(1200, 0xFF));
  const fs::path pictures = Extract("Картинки");
  for (const int n : {12, 13}) {
    WriteBytes(pictures / ff.PictureFileName(n),
               ChangedPictureFile(ff, n, ff.picture(n).data.size() + 1500));
  }
  const std::size_t entries = FileCount(dir.path());
  ASSERT_EQ(Write(pictures, dir / "новый.bin", WithRelayout(Relayout::kNo)), Outcome::kStopped);
  auto line = [&](int n) {
    return "Картинка " + ff.PictureFileName(n) + ": " +
           std::to_string(DataAreaLength(ff.picture(n).data.size() + 1500)) + " байт, место " +
           std::to_string(ff.picture(n).data.size()) +
           " байт, свободного места не найдено (наибольшее 1200 байт).";
  };
  EXPECT_EQ(seam.Messages(),
            std::vector<std::string>{line(12) + "\r" + line(13) +
                                     "\rНичего не записано. Блок картинок можно построить "
                                     "заново: kestrel-cli write --relayout."});
  EXPECT_EQ(FileCount(dir.path()), entries);
}

// Each way the command stops before writing: its message, and neither output nor patch.
struct StopCase {
  const char* what;
  // Changes the extracted folder; gives the output to choose.
  fs::path (*prepare)(const FullflashBuilder& ff, const fs::path& dir, const fs::path& pictures,
                      const fs::path& flash);
  const char* message;
  Relayout relayout = Relayout::kNo;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.what; }

class WriteStopTest : public WriteFullflashTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WriteStopTest, StopsWithItsMessageAndWritesNothing) {
  const FullflashBuilder ff("C75");
  const fs::path flash = Open(ff);
  const fs::path pictures = Extract("Картинки");
  const fs::path output = GetParam().prepare(ff, dir.path(), pictures, flash);
  const std::size_t entries = FileCount(dir.path());
  EXPECT_EQ(Write(pictures, output, WithRelayout(GetParam().relayout)), Outcome::kStopped);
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
                 "Слишком большой размер всех файлов GPF!", Relayout::kYes}));

}  // namespace
}  // namespace kestrel::testing

/*
 * Runs ConvertSpc3Patch with scripted dialogs on patch texts and compares its outcome, its
 * messages and the complete set of written files with what is expected. The first tests use lines
 * whose values are found by their position in the line. The later ones use entry and data lines
 * whose addresses decide which bytes make up a picture, and then a model's table that decides the
 * file names. Convert does the common run, while the small functions around it build patch lines,
 * and the pictures in the tables are turned into files by Expected.
 */
#include <gtest/gtest.h>

#include <map>

#include "convert/convert_commands.h"
#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
#include "core/codecs.h"
#include "core/model_profile.h"
#include "core/model_selection.h"
#include "fault_fixtures.h"
#include "picture_fixture.h"
#include "scripted_seam.h"
#include "temp_dir.h"

namespace kestrel {
namespace {

using testing::Concat;
using testing::Hex;
using testing::PictureFile;
using testing::ScriptedSeam;
using testing::TempDir;
using testing::WriteFile;
using testing::Zeros;
using Kind = ScriptedSeam::Kind;
using Files = std::map<std::string, Bytes>;

// Lines of a patch.
std::string Marker(std::string_view number) { return "; ##### Picture " + std::string(number); }
// An entry line whose new value starts at column 28 with `whs` (width, height, type code).
std::string Entry(std::string_view whs) {
  // Address, colon and blank take 10 characters, the old value 16 and the blank after it 1, so the
  // new value starts at column 28, counted from 1. Entry("1A2B85") is a picture 0x1A wide and 0x2B
  // high of type 0x85.
  return "A0F82B6C: 0000000000000000 " + std::string(whs) + "0018A0A0";
}
// Stands between the entry line and the data lines. The cases expect none of its bytes in the
// picture.
const std::string kSkipped = "A0F82B70: 00000000 00000000";
// A data line whose new bytes are exactly `hex`.
std::string Data(std::string_view hex) {
  // The old side is as long as the new one, because the new bytes are found from the length of the
  // line and not by looking for the blank.
  return "A0F9C000: " + std::string(hex.size(), '0') + " " + std::string(hex);
}

// One picture as the command should write it: both kinds, same values and data.
struct Picture {
  // The picture number as three hex digits: picture 26 has the stem 01A.
  std::string stem;
  std::uint8_t sX, sY, type;
  Bytes data;
};

// Gives the whole content of the output folder, so comparing it with FilesIn also catches a
// missing or an extra file. Where a stem comes twice, the later picture replaces the earlier one.
Files Expected(const std::vector<Picture>& pictures) {
  Files files;
  for (const Picture& p : pictures) {
    files[p.stem + ".gpf"] = PictureFile(kGpfMagic, p.sX, p.sY, p.type, p.data);
    files[p.stem + ".gpf2"] = PictureFile(kGpf2Magic, p.sX, p.sY, p.type, p.data);
  }
  return files;
}

Files FilesIn(const std::filesystem::path& folder) {
  Files files;
  // Does not descend into subfolders, and reads each entry as a file, so the folder must hold
  // files alone.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[PathText(entry.path().filename())] = ReadWholeFile(entry.path());
  }
  return files;
}

std::string Joined(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string text;
  // The last line gets its line end too. A list that ends with an empty string therefore ends the
  // patch with an empty line, which closes the data of a picture.
  for (const std::string& line : lines) text += line + std::string(lineEnd);
  return text;
}

struct PatchRun {
  Outcome outcome;
  std::vector<std::string> messages;
  Files files;
};

// Converts `patch` with the output folder "Картинки" chosen through a name in it, with the
// profile of `model` in force when one is named.
PatchRun Convert(const TempDir& dir, const std::string& patch, std::string_view model = {}) {
  // The patch lies beside the output folder and not in it, so the files collected at the end are
  // output alone.
  const auto patchPath = dir / "Патч 1.vkp";
  WriteFile(patchPath, ToBytes(patch));
  const auto folder = dir / "Картинки";
  std::filesystem::create_directories(folder);
  ScriptedSeam seam;
  AppContext ctx(seam);
  // Comes before the command, and through the same seam: a message about the profile is therefore
  // the first in the list. The model must be one that FindModelRow knows, as its result is used
  // without a check.
  if (!model.empty()) ApplyProfile(ModelTable()[*FindModelRow(model)], ctx.settings, seam);
  seam.AnswerOpen(patchPath);
  // The folder of this name is what counts; the files are named after the pictures' numbers.
  seam.AnswerSave(folder / "любое имя.gpf");
  const Outcome outcome = ConvertSpc3Patch(ctx);
  // A dialog that never came would leave its answer unused. This is checked for patches without a
  // picture as well.
  EXPECT_TRUE(seam.AllAnswered());
  return {outcome, seam.Messages(), FilesIn(folder)};
}

// Exactly one full line of data, which needs no zeros to fill it.
const Bytes k16 = Hex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");

TEST(ConvertSpc3PatchTest, PicturesFromPatchLines) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Picture> pictures;
  };
  // The expected data fits a rule: the value is the last (length - 11) / 2 characters, with a half
  // going to the even number. A line of 28 characters gives 8.5, so 8, and one of 30 gives 9.5, so
  // 10. The characters are then read in pairs, in which a leading blank is passed over and reading
  // stops at the first character that is no hex digit: "1G" is 01 and "ZZ" is 00. Lines giving
  // fewer than 16 bytes are filled with zeros to 16, each line by itself.
  const Case cases[] = {
      {"worked data line; the line after the end marker is skipped",
       {Marker("1"), Entry("1A2B85"), kSkipped, "A0123450: 00000000 11220F0F", Data("3344")},
       {{"001", 0x1A, 0x2B, 0x85, Concat(Hex("11 22"), Zeros(14))}}},
      {"28 characters give 8 value characters",
       {Marker("1"), Entry("010188"), kSkipped, "A0123450: 000000000 11223344", ""},
       {{"001", 1, 1, 0x88, Concat(Hex("11 22 33 44"), Zeros(12))}}},
      {"30 characters give 10 value characters",
       {Marker("1"), Entry("010188"), kSkipped, "A0123450: 0000000000 112233445", ""},
       {{"001", 1, 1, 0x88, Concat(Hex("01 12 23 34 45"), Zeros(11))}}},
      {"number ended by a blank",
       {Marker("26 (иконка)"), Entry("02038A"), kSkipped, Data("AB"), ""},
       {{"01A", 2, 3, 0x8A, Concat(Hex("AB"), Zeros(15))}}},
      {"number with letters after its digits",
       {Marker("7a"), Entry("010185"), kSkipped, ""},
       {{"007", 1, 1, 0x85, {}}}},
      {"number without a digit",
       {Marker("x1"), Entry("010185"), kSkipped, ""},
       {{"000", 1, 1, 0x85, {}}}},
      {"marker text is compared exactly",
       {"; ##### picture 5", Entry("010185"), kSkipped, Data("AB"), "", "x; ##### Picture 6",
        "; #####  Picture 7", "##### Picture 8"},
       {}},
      {"end marker in the middle of a line",
       {Marker("2"), Entry("010185"), kSkipped, Data("110F0F22"), Data("33")},
       {{"002", 1, 1, 0x85, Concat(Hex("11"), Zeros(15))}}},
      {"end marker split over two lines is no end marker",
       {Marker("2"), Entry("010185"), kSkipped, Data("110F"), Data("0F22"), ""},
       {{"002", 1, 1, 0x85,
         Concat(Concat(Hex("11 0F"), Zeros(14)), Concat(Hex("0F 22"), Zeros(14)))}}},
      {"end marker alone writes nothing",
       {Marker("2"), Entry("010185"), kSkipped, Data("AA"), Data("0F0F"), Data("BB")},
       {{"002", 1, 1, 0x85, Concat(Hex("AA"), Zeros(15))}}},
      {"end marker after a whole line",
       {Marker("2"), Entry("010185"), kSkipped, Data("0F0F")},
       {{"002", 1, 1, 0x85, {}}}},
      {"a pair 0F 0F across a pair boundary is no end marker",
       {Marker("2"), Entry("010185"), kSkipped, Data("10F0F1"), ""},
       {{"002", 1, 1, 0x85, Concat(Hex("10 F0 F1"), Zeros(13))}}},
      {"16 and 20 bytes get no fill",
       {Marker("3"), Entry("010185"), kSkipped, Data("00112233445566778899AABBCCDDEEFF"),
        Data("00112233445566778899AABBCCDDEEFF01020304"), ""},
       {{"003", 1, 1, 0x85, Concat(Concat(k16, k16), Hex("01 02 03 04"))}}},
      {"short lines give no bytes and no fill",
       {Marker("3"), Entry("010185"), kSkipped, "0F0F", "ABCDEF0123", "A0F9C000: ", "A0F9C000: 1",
        "A0F9C000: 12", Data("99"), ""},
       {{"003", 1, 1, 0x85, Concat(Hex("99"), Zeros(15))}}},
      {"pairs are not checked",
       {Marker("3"), Entry("010185"), kSkipped, Data("ZZ1GG1"), ""},
       {{"003", 1, 1, 0x85, Concat(Hex("00 01 00"), Zeros(13))}}},
      {"a marker line among data lines is data",
       {Marker("3"), Entry("010185"), kSkipped, Marker("5"), ""},
       {{"003", 1, 1, 0x85, Concat(Hex("0E"), Zeros(15))}}},
      {"an entry line shorter than 33 characters gives its last six",
       {Marker("4"), "1A2B85", kSkipped, ""},
       {{"004", 0x1A, 0x2B, 0x85, {}}}},
      {"an entry line of fewer than six characters",
       {Marker("4"), "1A2", kSkipped, ""},
       {{"004", 0x1A, 2, 0, {}}}},
      {"several pictures, lines between them ignored",
       {"; header of the patch", Marker("10"), Entry("0A0B85"), kSkipped, Data("01"), "",
        "A0F9C000: 00 FF", Marker("11"), Entry("0C0D88"), kSkipped, Data("020F0F"), "",
        Marker("12"), Entry("0E0F8A"), kSkipped, Data("03")},
       {{"00A", 0x0A, 0x0B, 0x85, Concat(Hex("01"), Zeros(15))},
        {"00B", 0x0C, 0x0D, 0x88, Concat(Hex("02"), Zeros(15))},
        {"00C", 0x0E, 0x0F, 0x8A, Concat(Hex("03"), Zeros(15))}}},
      {"a picture right after an end marker is kept",
       {Marker("1"), Entry("010185"), kSkipped, Data("010F0F"), Marker("2"), Entry("020285"),
        kSkipped, Data("02")},
       {{"001", 1, 1, 0x85, Concat(Hex("01"), Zeros(15))},
        {"002", 2, 2, 0x85, Concat(Hex("02"), Zeros(15))}}},
      {"no marker at all", {"A0F9C000: 00 FF", Data("0F0F"), ""}, {}},
      {"patch ends in the data",
       {Marker("5"), Entry("010185"), kSkipped, Data("01"), Data("02")},
       {{"005", 1, 1, 0x85, Concat(Concat(Hex("01"), Zeros(15)), Concat(Hex("02"), Zeros(15)))}}},
      {"patch ends after the entry line",
       {Marker("5"), Entry("010185")},
       {{"005", 1, 1, 0x85, {}}}},
      {"patch ends after the marker line", {Marker("5")}, {}},
  };
  for (const Case& c : cases) {
    // The expected files are the same for each kind of line end, so line lengths must not count a
    // stray CR or LF.
    for (std::string_view lineEnd : {"\r\n", "\r", "\n"}) {
      SCOPED_TRACE(std::string(c.what) + (lineEnd == "\r\n" ? ", CR LF"
                                          : lineEnd == "\r" ? ", CR"
                                                            : ", LF"));
      // New for each run, so that no file of an earlier run can trigger the question about
      // overwriting.
      TempDir dir;
      const PatchRun run = Convert(dir, Joined(c.lines, lineEnd));
      // A patch without a picture stops with its message and writes nothing.
      const bool none = c.pictures.empty();
      EXPECT_EQ(run.outcome, none ? Outcome::kStopped : Outcome::kDone);
      EXPECT_EQ(run.messages,
                std::vector<std::string>{none ? "В патче нет картинок" : "Типа всё гуд"});
      EXPECT_EQ(run.files, Expected(c.pictures));
    }
  }
}

TEST(ConvertSpc3PatchTest, LastLineWithoutALineEnd) {
  TempDir dir;
  // The data line is added outside Joined, which would have ended it. It must still count as a
  // full line when the text stops there.
  const PatchRun run =
      Convert(dir, Joined({Marker("1"), Entry("010185"), kSkipped}, "\r\n") + Data("0102"));
  EXPECT_EQ(run.files, Expected({{"001", 1, 1, 0x85, Concat(Hex("01 02"), Zeros(14))}}));
}

TEST(ConvertSpc3PatchTest, AsksForThePatchAndTheFolder) {
  TempDir dir;
  const auto patchPath = dir / "Патч.vkp";
  WriteFile(patchPath, ToBytes(Joined({Marker("1"), Entry("010185"), kSkipped, ""}, "\r\n")));
  ScriptedSeam seam;
  AppContext ctx(seam);
  seam.AnswerOpen(patchPath);
  // The typed name only chooses the folder: the checks at the end want 001.gpf and 001.gpf2 beside
  // it and no file of this name.
  seam.AnswerSave(dir / "не используется.txt");
  EXPECT_EQ(ConvertSpc3Patch(ctx), Outcome::kDone);
  const auto& events = seam.events();
  // The order matters: the patch is asked for first, then the folder, and the closing message
  // comes last. The test stops here on another count, as the elements are read by index.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, Kind::kOpenDialog);
  EXPECT_EQ(events[0].text, "Выбирете патч для конвертирования:");
  EXPECT_EQ(events[0].filter, "SiemensPictureChange3 patch(*.vkp)|*.vkp");
  EXPECT_EQ(events[0].fileName, "xxx.vkp");
  EXPECT_EQ(events[1].kind, Kind::kSaveDialog);
  EXPECT_EQ(events[1].text, "Выбирете папку для сохранения GPGок:");
  EXPECT_EQ(events[1].filter, "Graphic Patch File (*.gpf or *.gpf2)|*.*");
  EXPECT_EQ(events[1].fileName, "xxx.gpf");
  EXPECT_EQ(events[2].text, "Типа всё гуд");
  EXPECT_TRUE(std::filesystem::exists(dir / "001.gpf"));
  EXPECT_TRUE(std::filesystem::exists(dir / "001.gpf2"));
  EXPECT_FALSE(std::filesystem::exists(dir / "не используется.txt"));
}

TEST(ConvertSpc3PatchTest, CancelledDialogsWriteNothing) {
  for (const bool cancelOpen : {true, false}) {
    TempDir dir;
    const auto patchPath = dir / "Патч.vkp";
    WriteFile(patchPath, ToBytes(Joined({Marker("1"), Entry("010185"), kSkipped, ""}, "\r\n")));
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(cancelOpen ? std::nullopt : std::optional(patchPath));
    // Scripted only when the first dialog goes through. After a cancelled open dialog the save
    // dialog must not come, and an answer prepared for it would remain unused.
    if (!cancelOpen) seam.AnswerSave(std::nullopt);
    EXPECT_EQ(ConvertSpc3Patch(ctx), Outcome::kCancelled);
    EXPECT_TRUE(seam.AllAnswered());
    EXPECT_TRUE(seam.Messages().empty());
    // The one file is the patch itself.
    EXPECT_EQ(FilesIn(dir.path()).size(), 1u);
  }
}

TEST(ConvertSpc3PatchTest, WarnsOnceBeforeWritingAnythingAndOtmenaWritesNothing) {
  const std::vector<std::string> twoPictures = {Marker("26"), Entry("010185"), kSkipped, "",
                                                Marker("27"), Entry("010185"), kSkipped, ""};
  const std::vector<std::string> sameNumberTwice = {
      Marker("9"), Entry("010185"), kSkipped, Data("01"), "",
      Marker("9"), Entry("020285"), kSkipped, Data("02"), ""};
  const std::string several = "В папке {folder} уже существуют и будут перезаписаны файлы: ";
  struct Case {
    const char* what;
    Files earlier;
    std::vector<std::string> lines;
    std::optional<bool> ok;             // the answer to the question; none when none comes
    std::vector<std::string> messages;  // "{folder}" stands for the output folder
    std::vector<Picture> written;       // the pictures written when the run goes on
  };
  // An existing file counts only when it is longer than 2 bytes. In the first case 01A.gpf has 3
  // bytes and 01A.gpf2 has 2, so one file is named, in the message for a single file. With two
  // such files the message gives their number and lists them instead. Either way there is one
  // question for the whole run, before the first file is written.
  const Case cases[] = {
      {"one file longer than 2 bytes keeps its own message, OK",
       {{"01A.gpf", Bytes(3, 1)}, {"01A.gpf2", Bytes(2, 1)}},
       twoPictures,
       true,
       {"Файл 01A.gpf уже существует и будет перезаписан", "Типа всё гуд"},
       {{"01A", 1, 1, 0x85, {}}, {"01B", 1, 1, 0x85, {}}}},
      {"two files, OK",
       {{"01A.gpf", Bytes(3, 1)}, {"01A.gpf2", Bytes(2, 1)}, {"01B.gpf2", Bytes(40, 1)}},
       twoPictures,
       true,
       {several + "2 (01A.gpf, 01B.gpf2)", "Типа всё гуд"},
       {{"01A", 1, 1, 0x85, {}}, {"01B", 1, 1, 0x85, {}}}},
      {"two files, Отмена",
       {{"01A.gpf", Bytes(3, 1)}, {"01B.gpf2", Bytes(40, 1)}},
       twoPictures,
       false,
       {several + "2 (01A.gpf, 01B.gpf2)"},
       {}},
      // Only files of this very run are replaced: nothing to warn about.
      {"a picture number twice replaces the files of its first picture",
       {},
       sameNumberTwice,
       std::nullopt,
       {"Типа всё гуд"},
       {{"009", 2, 2, 0x85, Concat(Hex("02"), Zeros(15))}}},
      {"one file, Отмена",
       {{"01A.gpf", Bytes(3, 1)}},
       twoPictures,
       false,
       {"Файл 01A.gpf уже существует и будет перезаписан"},
       {}},
      {"a picture number twice over an earlier file",
       {{"009.gpf", Bytes(40, 1)}},
       sameNumberTwice,
       true,
       {"Файл 009.gpf уже существует и будет перезаписан", "Типа всё гуд"},
       {{"009", 2, 2, 0x85, Concat(Hex("02"), Zeros(15))}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const auto patchPath = dir / "Патч.vkp";
    WriteFile(patchPath, ToBytes(Joined(c.lines, "\r\n")));
    const auto folder = dir / "Картинки";
    std::filesystem::create_directories(folder);
    for (const auto& [name, bytes] : c.earlier) WriteFile(folder / name, bytes);
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(patchPath);
    seam.AnswerSave(folder / "xxx.gpf");
    // An answer is scripted just for the cases that expect a question, so the count of questions
    // below must agree with it.
    if (c.ok) seam.AnswerQuestion(*c.ok);
    // True only for an answer of Отмена: an empty optional is not equal to false, so a run without
    // a question is expected to finish.
    const bool cancelled = c.ok == false;
    EXPECT_EQ(ConvertSpc3Patch(ctx), cancelled ? Outcome::kCancelled : Outcome::kDone);
    EXPECT_TRUE(seam.AllAnswered());
    EXPECT_EQ(seam.Messages(), testing::WithFolder(c.messages, folder / "xxx.gpf"));
    EXPECT_EQ(seam.EventsOf(Kind::kQuestion).size(), c.ok ? 1u : 0u);
    // Starts from the earlier files and lays the written ones over them. After Отмена nothing is
    // laid over, so the earlier files must still be there byte for byte.
    Files expected = c.earlier;
    for (auto& [name, bytes] : Expected(c.written)) expected[name] = bytes;
    EXPECT_EQ(FilesIn(folder), expected);
  }
}

TEST(ConvertSpc3PatchTest, ErrorsAreReported) {
  TempDir dir;
  {
    ScriptedSeam seam;
    AppContext ctx(seam);
    // No such file exists, and the message must give its full path.
    seam.AnswerOpen(dir / "нет.vkp");
    seam.AnswerSave(dir / "x.gpf");
    EXPECT_EQ(ConvertSpc3Patch(ctx), Outcome::kStopped);
    EXPECT_EQ(seam.Messages(),
              std::vector<std::string>{"Не удалось открыть файл " + PathText(dir / "нет.vkp")});
  }
  {
    const auto patchPath = dir / "Патч.vkp";
    WriteFile(patchPath, ToBytes(Joined({Marker("1"), Entry("010185"), kSkipped, ""}, "\r\n")));
    ScriptedSeam seam;
    AppContext ctx(seam);
    seam.AnswerOpen(patchPath);
    // The missing folder is not created. The run stops at 001.gpf, the first file it would have
    // written, and the message names that path.
    seam.AnswerSave(dir / "нет папки" / "x.gpf");
    EXPECT_EQ(ConvertSpc3Patch(ctx), Outcome::kStopped);
    EXPECT_EQ(seam.Messages(), std::vector<std::string>{
                                   testing::CannotCreateNoFolder(dir / "нет папки" / "001.gpf")});
  }
}

// Patch lines in the shapes of shared patches, and pictures checked by what the patch writes.

std::string Hex8(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text(8, '0');
  // Fills the digits from the right, four bits at a time, always to eight digits: 0x0F9C000
  // becomes 00F9C000.
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
  return text;
}

std::string HexText(const Bytes& bytes) {
  std::string text;
  // The last two of the eight digits are the byte.
  for (std::uint8_t b : bytes) text += Hex8(b).substr(6);
  return text;
}

// The two shapes of a patch line: old bytes, a blank and new bytes, or the new bytes alone. In the
// second shape there is no half of the line to skip, so reading by position goes wrong.
enum class Form { kOldNew, kNewOnly };

// A patch line writing `bytes` at `address`; old bytes are zeros.
std::string Line(std::uint32_t address, const Bytes& bytes, Form form = Form::kOldNew) {
  const std::string old = form == Form::kOldNew ? std::string(bytes.size() * 2, '0') + " " : "";
  return Hex8(address) + ": " + old + HexText(bytes);
}

// Data lines of `perLine` bytes each from `address` on.
std::vector<std::string> DataLines(std::uint32_t address, const Bytes& bytes,
                                   Form form = Form::kOldNew, std::size_t perLine = 16) {
  std::vector<std::string> lines;
  // The last line may be shorter. The seven bytes of kP with four to a line give a line of 4 bytes
  // at the address and one of 3 bytes four further on.
  for (std::size_t at = 0; at < bytes.size(); at += perLine) {
    const std::size_t n = std::min(perLine, bytes.size() - at);
    lines.push_back(Line(address + static_cast<std::uint32_t>(at),
                         Bytes(bytes.begin() + at, bytes.begin() + at + n), form));
  }
  return lines;
}

// An entry holds the full address, lowest byte first, with 0xA0000000 added to the offset:
// 0x0F9C000 is stored as 00 C0 F9 A0.
Bytes AddressBytesOf(std::uint32_t offset) {
  const std::uint32_t a = 0xA0000000 + offset;
  return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8),
          static_cast<std::uint8_t>(a >> 16), static_cast<std::uint8_t>(a >> 24)};
}

// Offsets without the top byte A0. Lines may be written with either form, while entries get the
// full address from AddressBytesOf.
constexpr std::uint32_t kPitAt = 0x0F82B6C;
constexpr std::uint32_t kDataAt = 0x0F9C000;

// An 8-byte PIT entry line at PIT entry `n` of a PIT at `pitAt`, as the GPF kind's patches
// write it.
std::string EntryIn(std::uint32_t pitAt, std::uint32_t n, std::uint8_t sX, std::uint8_t sY,
                    std::uint8_t type, std::uint32_t dataAt, Form form = Form::kOldNew,
                    std::uint8_t type2 = 0) {
  // Entry 1 of the PIT at 0x0F82B6C, for a 4 x 2 picture of type 0x85 at kDataAt, becomes address
  // 00F82B74 with the new bytes 04 02 85 00 00 C0 F9 A0. Both type bytes are followed directly by
  // the address.
  return Line(pitAt + 8 * n, Concat(Bytes{sX, sY, type, type2}, AddressBytesOf(dataAt)), form);
}

std::string Entry8(std::uint32_t n, std::uint8_t sX, std::uint8_t sY, std::uint8_t type,
                   std::uint32_t dataAt, Form form = Form::kOldNew, std::uint8_t type2 = 0) {
  return EntryIn(kPitAt, n, sX, sY, type, dataAt, form, type2);
}

// Takes lists so that single lines and the output of DataLines can be mixed in one patch, in the
// order given.
std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Repeat packets giving `pixels` pixels of `pixel` (its bytes).
Bytes Repeats(std::size_t pixels, const Bytes& pixel) {
  // A repeat packet is a count byte and one pixel, and a count goes up to 127. For 36 * 72 = 2592
  // pixels this gives 20 packets of 127 and one of 52.
  Bytes data;
  while (pixels > 0) {
    const std::size_t n = std::min<std::size_t>(pixels, 127);
    data.push_back(static_cast<std::uint8_t>(n));
    data.insert(data.end(), pixel.begin(), pixel.end());
    pixels -= n;
  }
  return data;
}

Bytes Filled(Bytes data) {
  // Zeros up to the length DataAreaLength gives for this many bytes, as the files in the folder
  // are compared with their fill.
  data.resize(DataAreaLength(data.size()), 0);
  return data;
}

// A 4 x 2 picture of type 0x85: four pixels 11, then 21 22 23 24.
const Bytes kP = Hex("04 11 FC 21 22 23 24");
// Another, 2 x 2: four pixels 33.
const Bytes kQ = Hex("04 33");

// Here a picture is assembled from the bytes the patch writes at the address in its entry. In kP,
// 04 11 repeats one pixel four times, and FC, which is -4 as a signed byte, announces four single
// pixels: eight in all, as 4 x 2 needs. A picture counts as whole when its packets yield that
// number of pixels, so kP suits 4 x 2 entries and kQ suits 2 x 2.
TEST(ConvertSpc3PatchTest, PicturesAsThePatchWritesThem) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    Files files;
    std::string notWhole = {};  // the pictures named before the closing message
  };
  // Pictures for the entries written out by hand below. The 12-byte one holds 24 00, 48 00, the
  // type 88 and the bytes 30 DB 2E A1, so it is 36 x 72 with its data at offset 0x12EDB30. The
  // 8-byte one holds 84 83 85 00 and DF E0 D9 A0: 132 x 131 at 0x0D9E0DF.
  const Bytes k36x72 = Repeats(36 * 72, Hex("1F 00"));
  const Bytes k132x131 = Repeats(132 * 131, Hex("C0"));
  const std::string marker = "; ##### Picture 1 #####";
  const Case cases[] = {
      // Patches the line positions read right keep their files.
      {"lines as written for the GPF kind",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt), ";"}, DataLines(kDataAt, kP), {""}}),
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
      {"bytes after the last packet stay when the pixels are the same",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, Concat(kP, Hex("01 02 03 04 05 06 07 08 09"))),
              {""}}),
       Expected({{"001", 4, 2, 0x85, Concat(kP, Hex("01 02 03 04 05 06 07 08 09"))}})},

      {"missing rows read by line positions are no whole picture, though transparent",
       {marker, Entry8(1, 4, 2, 0x85, kDataAt), ";", Line(kDataAt, Hex("04 11")), "",
        Line(kDataAt + 2, Hex("04 C0"))},
       Expected({{"001", 4, 2, 0x85, Filled(Hex("04 11 04 C0"))}})},

      // Shapes the line positions read wrong.
      {"a 12-byte entry",
       Lines({{"; ##### Picture 26 #####",
               "01B03638: 2400480001000000E088C9A1 240048008800000030DB2EA1", ";"},
              DataLines(0x12EDB30, k36x72),
              {""}}),
       Expected({{"01A", 0x24, 0x48, 0x88, Filled(k36x72)}})},
      {"an entry of new bytes alone with a 7-digit address",
       Lines({{marker, "0FD02E0: 84838500DFE0D9A0", ";"}, DataLines(0x0D9E0DF, k132x131), {""}}),
       Expected({{"001", 0x84, 0x83, 0x85, Filled(k132x131)}})},
      {"two pictures under one marker, at the same data",
       Lines({{"; ##### Picture 697, 717 #####", Entry8(697, 4, 2, 0x85, kDataAt),
               Entry8(717, 4, 2, 0x85, kDataAt)},
              DataLines(kDataAt, kP),
              {""}}),
       Expected({{"2B9", 4, 2, 0x85, Filled(kP)}, {"2CD", 4, 2, 0x85, Filled(kP)}})},
      {"the first data line right after the entry line",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt)},
              DataLines(kDataAt, kP, Form::kOldNew, 4),
              {""}}),
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
      {"data lines of new bytes alone",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, kP, Form::kNewOnly),
              {""}}),
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
      {"a base line after the entry line, 3-digit addresses",
       {marker, Entry8(1, 4, 2, 0x85, kDataAt), "+0F9C000", "000: 0411FC21", "004: 222324", ""},
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
      {"data lines elsewhere in the patch",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt), ";", "", "; ##### Picture 2 #####",
               Entry8(2, 2, 2, 0x85, kDataAt + 0x100), ";"},
              DataLines(kDataAt + 0x100, kQ),
              {"", "; картинка 1"},
              DataLines(kDataAt, kP)}),
       Expected({{"001", 4, 2, 0x85, Filled(kP)}, {"002", 2, 2, 0x85, Filled(kQ)}})},
      {"a picture right after another's data, without an empty line",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, kP),
              {"; ##### Picture 2 #####", Entry8(2, 2, 2, 0x85, kDataAt + 0x100), ";"},
              DataLines(kDataAt + 0x100, kQ),
              {""}}),
       [&] {
         // Picture 1 keeps the line positions' data, which goes on over picture 2's lines
         // (its marker's last six characters give three zero bytes).
         Files files = Expected({{"002", 2, 2, 0x85, Filled(kQ)}});
         // Without an empty line the positions run on, 16 bytes to a line: kP with its fill, the
         // marker, the entry with its eight bytes, and kQ. The line holding just a semicolon gives
         // nothing. The eight pixels are complete after kP, so the rest does not change the
         // picture.
         const Bytes data = Concat({kP, Zeros(9), Zeros(16), Hex("02 02 85 00 00 C1 F9 A0"),
                                    Zeros(8), Hex("04 33"), Zeros(14)});
         // Moves the entries over without copying them. The names differ, so none is left behind.
         files.merge(Expected({{"001", 4, 2, 0x85, data}}));
         return files;
       }()},

      // Shapes of shared patches.
      {"markers with a comment of other shape before the hashes",
       Lines({{" ; ##### Picture 1 #####", Entry8(1, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, kP),
              {"", ";; ##### Picture 2 #####", Entry8(2, 2, 2, 0x85, kDataAt + 0x100), ";"},
              DataLines(kDataAt + 0x100, kQ),
              {"", ";##### Picture 3", Entry8(3, 2, 2, 0x85, kDataAt + 0x100), ";"},
              DataLines(kDataAt + 0x100, kQ),
              {"", ";  ##### Picture 4 #####", Entry8(4, 4, 2, 0x85, kDataAt), ";", ""}}),
       Expected({{"001", 4, 2, 0x85, Filled(kP)},
                 {"002", 2, 2, 0x85, Filled(kQ)},
                 {"003", 2, 2, 0x85, Filled(kQ)},
                 {"004", 4, 2, 0x85, Filled(kP)}})},
      {"a range of numbers, and one after a comma, take the entries in order",
       Lines({{"; ##### Picture 1347-1349, 1360 #####", Entry8(1347, 4, 2, 0x85, kDataAt),
               Entry8(1348, 2, 2, 0x85, kDataAt + 0x100), Entry8(1349, 4, 2, 0x85, kDataAt),
               Entry8(1360, 2, 2, 0x85, kDataAt + 0x100), ";"},
              DataLines(kDataAt, kP),
              DataLines(kDataAt + 0x100, kQ),
              {""}}),
       Expected({{"543", 4, 2, 0x85, Filled(kP)},
                 {"544", 2, 2, 0x85, Filled(kQ)},
                 {"545", 4, 2, 0x85, Filled(kP)},
                 {"550", 2, 2, 0x85, Filled(kQ)}})},
      {"a range with fewer entry lines than numbers",
       Lines({{"; ##### Picture 1347-1360 #####", Entry8(1347, 4, 2, 0x85, kDataAt),
               Entry8(1348, 2, 2, 0x85, kDataAt + 0x100), ";"},
              DataLines(kDataAt, kP),
              DataLines(kDataAt + 0x100, kQ),
              {""}}),
       // 1347 keeps the line positions' data, the same pixels with picture 1348's after them.
       Expected({{"543", 4, 2, 0x85, Concat({kP, Zeros(9), kQ, Zeros(14)})},
                 {"544", 2, 2, 0x85, Filled(kQ)}})},
      {"entry lines of two words: four bytes, then the address",
       Lines({{"; ##### Picture 1, 2 #####", Hex8(kPitAt + 8) + ": 04028500,0xA0F9C000",
               Hex8(kPitAt + 16) + ": 0000000000000000 02028501,0xA0F9C100", ";"},
              DataLines(kDataAt, kP),
              DataLines(kDataAt + 0x100, kQ),
              {""}}),
       [&] {
         // Picture 2 has 01 as its second type byte, which Picture cannot hold, so its files are
         // put together here from an encoded header and the data. In these entry lines the word
         // after the comma is the address as a number, highest digit first, and not four bytes in
         // stored order.
         Files files = Expected({{"001", 4, 2, 0x85, Filled(kP)}});
         for (std::string_view magic : {kGpfMagic, kGpf2Magic}) {
           const auto encoded = EncodeGpfHeader({std::string(magic), 2, 2, {0x85, 0x01}});
           files[std::string("002") + (magic == kGpfMagic ? ".gpf" : ".gpf2")] =
               Concat(Bytes(encoded.begin(), encoded.end()), Filled(kQ));
         }
         return files;
       }()},

      // The rules of the patch text.
      {"a new base replaces the old one; a base subtracted",
       {marker, Entry8(1, 4, 2, 0x85, kDataAt), "+0F90000", "+0F9C000", "000: 0411FC", "-10",
        "0F9C013: 21222324", ""},
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
      {"+0 ends the base",
       {marker, Entry8(1, 4, 2, 0x85, kDataAt), "+0F9C000", "000: 0411", "+0",
        "00F9C002: FC21222324", ""},
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
      {"comments of three kinds",
       {marker, Entry8(1, 4, 2, 0x85, kDataAt) + " ; 4 x 2", "// данные", "00F9C000: 0411 ; 11",
        "00F9C002: FC21222324 // 21 22 23 24", "/* старое:", "00F9C000: FFFF", "*/", ""},
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
      {"a later line overwrites an earlier one",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, kP),
              {Line(kDataAt + 3, Hex("31")), ""}}),
       Expected({{"001", 4, 2, 0x85, Filled(Hex("04 11 FC 31 22 23 24"))}})},
      {"lines over each other: each byte from the last line that writes it",
       {marker, Entry8(1, 4, 2, 0x85, kDataAt), ";", Line(kDataAt, Zeros(7)),
        Line(kDataAt + 1, Hex("11 FC 21 22 23")), Line(kDataAt, Hex("04")),
        Line(kDataAt + 5, Hex("23 24")), ""},
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
      {"a line past the last offset goes on at offset 0",
       {marker, Entry8(1, 4, 2, 0x85, 0), ";", Line(0x0FFFFFFD, Concat(Zeros(3), kP)), ""},
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
      {"the type's second byte from the entry",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt, Form::kOldNew, 0x01), ";"},
              DataLines(kDataAt, kP),
              {""}}),
       [&] {
         Files files;
         // Both kinds carry the same two type bytes and the same data; the magic in the header is
         // the difference.
         for (std::string_view magic : {kGpfMagic, kGpf2Magic}) {
           GpfHeader header{std::string(magic), 4, 2, {0x85, 0x01}};
           const auto encoded = EncodeGpfHeader(header);
           files[std::string("001") + (magic == kGpfMagic ? ".gpf" : ".gpf2")] =
               Concat(Bytes(encoded.begin(), encoded.end()), Filled(kP));
         }
         return files;
       }()},

      // What the patch does not write whole keeps the line positions' files.
      {"a picture written only in part is named",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, Hex("04 11 FC 21")),
              {""}}),
       Expected({{"001", 4, 2, 0x85, Filled(Hex("04 11 FC 21"))}}), "1 (001)"},
      {"a picture written in part keeps the header of its entry, not of the line positions",
       Lines({{marker, Hex8(kPitAt + 8) + ": 04028500,0xA0F9C000", ";"},
              DataLines(kDataAt, Hex("04 11 FC 21")),
              {""}}),
       Expected({{"001", 4, 2, 0x85, Filled(Hex("04 11 FC 21"))}}), "1 (001)"},
      {"a type the decoder does not know is named",
       Lines({{marker, Entry8(1, 4, 2, 0x33, kDataAt), ";"}, DataLines(kDataAt, kP), {""}}),
       Expected({{"001", 4, 2, 0x33, Filled(kP)}}), "1 (001)"},
      {"the second of two numbers written in part is named, once",
       Lines({{"; ##### Picture 697, 717, 717 #####", Entry8(697, 4, 2, 0x85, kDataAt),
               Entry8(717, 4, 4, 0x85, kDataAt), Entry8(717, 4, 4, 0x85, kDataAt)},
              DataLines(kDataAt, kP),
              {""}}),
       Expected({{"2B9", 4, 2, 0x85, Filled(kP)}}), "717 (2CD)"},
      {"an entry whose picture the patch does not carry",
       Lines({{marker, Entry8(1, 4, 2, 0x85, kDataAt), ";"}, DataLines(kDataAt + 0x100, kP), {""}}),
       Expected({{"001", 4, 2, 0x85, Filled(kP)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> messages;
    // The message about incomplete pictures comes before the closing one. It does not stop the
    // run: the outcome is kDone and what could be read is written.
    if (!c.notWhole.empty()) {
      messages.push_back("Эти картинки не удалось прочитать из патча целиком: " + c.notWhole);
    }
    messages.push_back("Типа всё гуд");
    for (const char* lineEnd : {"\r\n", "\r", "\n"}) {
      // The second character of "\r" is its terminator, which is zero, and this tells CR from CR
      // LF.
      SCOPED_TRACE(std::string("line end ") + (lineEnd[0] == '\n' ? "LF"
                                               : lineEnd[1]       ? "CR LF"
                                                                  : "CR"));
      TempDir dir;
      const PatchRun run = Convert(dir, Joined(c.lines, lineEnd));
      EXPECT_EQ(run.outcome, Outcome::kDone);
      EXPECT_EQ(run.messages, messages);
      EXPECT_EQ(run.files, c.files);
    }
  }
}

// With a model in force the address of an entry line decides the picture's number, and the
// marker's number is used only when that address is no entry of the table. Without a model the
// marker decides.
TEST(ConvertSpc3PatchTest, AModelInForceNamesPicturesByTheirEntriesPlaces) {
  // Entry n lies at this offset plus 8 * n, so picture 701 is at 0x0F8160C and its files are
  // called 2BD, whatever the marker says.
  constexpr std::uint32_t kC75Pit = 0x0F80024;  // 8-byte entries of pictures 0 to 1365
  constexpr std::uint32_t kAddedAt = 0x0FD0050;
  // Only the beginning of the message; the cases add the pairs of numbers that differ.
  const std::string differ =
      "Номера картинок в патче не совпадают с их местами в таблице модели C75, файлы названы по "
      "таблице: ";
  struct Case {
    const char* what;
    std::string_view model;
    std::vector<std::string> lines;
    std::vector<std::string> messages;
    Files files;
  };
  // The third C75 patch of odd entries covers three ways to miss the table: 1366 is one past the
  // last entry, 8 * 5 + 4 falls between entries 5 and 6, and the last has 12 bytes where the table
  // has 8. In the S65 case entry 0 of the added table is picture 1242 and entry 2 is 1244; the
  // marker says 1241 and 1244, so only the first pair is reported. For the S75 the numbering
  // starts from an assumed 1756, or 6DC, and a message says so.
  const Case cases[] = {
      {"without a model the marker's number stands",
       "",
       Lines({{"; ##### Picture 697 #####", EntryIn(kC75Pit, 701, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, kP),
              {""}}),
       {"Типа всё гуд"},
       Expected({{"2B9", 4, 2, 0x85, Filled(kP)}})},
      {"the entries' places name the files, one message lists the differences",
       "C75",
       Lines({{"; ##### Picture 697, 699 #####", EntryIn(kC75Pit, 701, 4, 2, 0x85, kDataAt),
               // An address with the flash's top byte names the same entry place.
               Line(0xA0000000 + kC75Pit + 8 * 703,
                    Concat(Hex("02 02 85 00"), AddressBytesOf(kDataAt + 0x100)))},
              DataLines(kDataAt, kP),
              DataLines(kDataAt + 0x100, kQ),
              {""}}),
       {differ + "номер в патче 697, в таблице 701; номер в патче 699, в таблице 703",
        "Типа всё гуд"},
       // The first keeps the line positions' data: the same pixels, the second's after them.
       Expected({{"2BD", 4, 2, 0x85, Concat({kP, Zeros(9), kQ, Zeros(14)})},
                 {"2BF", 2, 2, 0x85, Filled(kQ)}})},
      {"a marker that names its entry's place: no message",
       "C75",
       Lines({{"; ##### Picture 701 #####", EntryIn(kC75Pit, 701, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, kP),
              {""}}),
       {"Типа всё гуд"},
       Expected({{"2BD", 4, 2, 0x85, Filled(kP)}})},
      {"entries outside the table, between two of its entries or of another size keep the "
       "marker's number",
       "C75",
       Lines(
           {{"; ##### Picture 697, 698, 699 #####", EntryIn(kC75Pit, 1366, 4, 2, 0x85, kDataAt),
             Line(kC75Pit + 8 * 5 + 4, Concat(Hex("02 02 85 00"), AddressBytesOf(kDataAt + 0x100))),
             Line(kC75Pit + 8 * 6,
                  Concat(Hex("02 00 02 00 85 00 00 00"), AddressBytesOf(kDataAt + 0x100)))},
            DataLines(kDataAt, kP),
            DataLines(kDataAt + 0x100, kQ),
            {""}}),
       {"Типа всё гуд"},
       Expected({{"2B9", 4, 2, 0x85, Filled(kP)},
                 {"2BA", 2, 2, 0x85, Filled(kQ)},
                 {"2BB", 2, 2, 0x85, Filled(kQ)}})},
      {"a picture given twice is listed once; one not read whole is named by its place",
       "C75",
       Lines({{"; ##### Picture 697 #####", EntryIn(kC75Pit, 701, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, Hex("04 11 FC 21")),
              {"", "; ##### Picture 697 #####", EntryIn(kC75Pit, 701, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, Hex("04 11 FC 21")),
              {""}}),
       {differ + "номер в патче 697, в таблице 701",
        "Эти картинки не удалось прочитать из патча целиком: 701 (2BD)", "Типа всё гуд"},
       Expected({{"2BD", 4, 2, 0x85, Filled(Hex("04 11 FC 21"))}})},

      // The added table, from 0xFD0050 on.
      {"the added table's places name the pictures after the own ones, from the model's first",
       "S65",
       Lines({{"; ##### Picture 1241, 1244 #####", EntryIn(kAddedAt, 0, 4, 2, 0x85, kDataAt),
               EntryIn(kAddedAt, 2, 2, 2, 0x85, kDataAt + 0x100)},
              DataLines(kDataAt, kP),
              DataLines(kDataAt + 0x100, kQ),
              {""}}),
       {"Номера картинок в патче не совпадают с их местами в таблице модели S65, файлы названы "
        "по таблице: номер в патче 1241, в таблице 1242",
        "Типа всё гуд"},
       Expected({{"4DA", 4, 2, 0x85, Concat({kP, Zeros(9), kQ, Zeros(14)})},
                 {"4DC", 2, 2, 0x85, Filled(kQ)}})},
      {"a model of no known first number: from picnum + 1, and said so",
       "S75",
       Lines({{"; ##### Picture 1760 #####", EntryIn(kAddedAt, 0, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, kP),
              {""}}),
       // The first message comes with putting the S75 in force.
       {"Создание PIT таблицы для этой модели пока не поддерживается",
        "Номера картинок в патче не совпадают с их местами в таблице модели S75, файлы названы "
        "по таблице: номер в патче 1760, в таблице 1756",
        "Для модели S75 не известно, с какого номера идут картинки добавленной таблицы "
        "(смещение 0FD0050): они пронумерованы по порядку с 1756, это предположение.",
        "Типа всё гуд"},
       Expected({{"6DC", 4, 2, 0x85, Filled(kP)}})},
      {"no added table where the model's PB holds its offset",
       "C75",
       Lines({{"; ##### Picture 1370 #####", EntryIn(kAddedAt, 0, 4, 2, 0x85, kDataAt), ";"},
              DataLines(kDataAt, kP),
              {""}}),
       {"Типа всё гуд"},
       Expected({{"55A", 4, 2, 0x85, Filled(kP)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    // Convert puts the model in force only when its name is not empty, which is how the first case
    // runs without one.
    const PatchRun run = Convert(dir, Joined(c.lines, "\r\n"), c.model);
    EXPECT_EQ(run.outcome, Outcome::kDone);
    EXPECT_EQ(run.messages, c.messages);
    EXPECT_EQ(run.files, c.files);
  }
}

// Goes the whole way round: pixels are encoded into patch lines, the command turns these into
// files, and the decoded files must give the same pixels. No model is in force, so the numbers in
// the markers name the files.
TEST(ConvertSpc3PatchTest, AnE71PatchGivesThePicturesItWrites) {
  // A patch as shared for the E71: 12-byte entries in its PIT, old bytes from the firmware,
  // the pictures' data in 16-byte lines at the addresses the entries give.
  constexpr std::uint32_t kPit = 0x1B01958;
  struct Shown {
    std::uint32_t number;
    std::uint8_t sX, sY, type;
    std::uint32_t dataAt;
    std::vector<RawPixel> pixels;
  };
  // Three types, with sizes that differ in width and height so that a swap would show. The data
  // areas lie 0x400 apart, which keeps them from overlapping.
  std::vector<Shown> shown = {{1234, 20, 12, 0x88, 0x1F2E000, {}},
                              {1235, 7, 5, 0x85, 0x1F2E400, {}},
                              {77, 5, 3, 0x08, 0x1F2E800, {}}};
  for (Shown& p : shown) {
    for (int i = 0; i < p.sX * p.sY; ++i) {
      // Runs and changes both, so the data holds repeat and literal packets.
      const auto v = static_cast<RawPixel>(i / 7 * 0x0841 + (i % 3 == 0 ? i : 0));
      // Type 0x85 keeps one byte for a pixel and the others here two, so higher bits are dropped
      // before encoding; otherwise the decoded pixels could not be equal.
      p.pixels.push_back(p.type == 0x85 ? v & 0xFF : v & 0xFFFF);
    }
  }
  auto line = [](std::uint32_t at, const Bytes& oldBytes, const Bytes& newBytes) {
    return Hex8(at) + ": " + HexText(oldBytes) + " " + HexText(newBytes);
  };
  std::vector<std::string> lines = {"; E71 - картинки", "; сделано вручную", "",
                                    "#pragma enable old_equal_ff", ""};
  for (const Shown& p : shown) {
    lines.push_back("; ##### Picture " + std::to_string(p.number) + " #####");
    // Width and height take two bytes each and the type four, lowest byte first. The first picture
    // gives 14 00 0C 00 88 00 00 00 and then the address 00 E0 F2 A1.
    const Bytes entry = Concat(Bytes{p.sX, 0, p.sY, 0, p.type, 0, 0, 0}, AddressBytesOf(p.dataAt));
    // The step is 12 bytes here, so entry 1234 lies at 0x1B05330. The old bytes form a plausible
    // entry too, and must not be taken for the new one.
    lines.push_back(line(kPit + 12 * p.number, Hex("10 00 10 00 88 00 00 00 68 70 B0 A1"), entry));
    const Bytes data = EncodePictureData(p.type, p.sX, p.pixels);
    // Each step takes a full 16 bytes, which relies on the encoded data being a multiple of 16
    // long; a shorter tail would be read past its end.
    for (std::size_t at = 0; at < data.size(); at += 16) {
      lines.push_back(line(p.dataAt + static_cast<std::uint32_t>(at), Bytes(16, 0xFF),
                           Bytes(data.begin() + at, data.begin() + at + 16)));
    }
    lines.push_back("");
  }

  TempDir dir;
  const PatchRun run = Convert(dir, Joined(lines, "\r\n"));
  EXPECT_EQ(run.messages, std::vector<std::string>{"Типа всё гуд"});
  // Two files for each picture, and none besides. It is checked before the loop, which fetches
  // files by name.
  ASSERT_EQ(run.files.size(), 2 * shown.size());
  for (const Shown& p : shown) {
    SCOPED_TRACE(p.number);
    const std::string stem = PictureFileStem(p.number);
    for (const char* kind : {".gpf", ".gpf2"}) {
      const Bytes& file = run.files.at(stem + kind);
      // Pixels are compared after decoding, not as packets, so the check does not depend on how
      // the encoder split the runs.
      const auto picture = DecodeRawPicture(file);
      ASSERT_TRUE(picture);
      EXPECT_EQ(picture->header.sX, p.sX);
      EXPECT_EQ(picture->header.sY, p.sY);
      EXPECT_EQ(picture->header.pType, (std::array<std::uint8_t, 2>{p.type, 0}));
      EXPECT_EQ(picture->pixels, p.pixels);
      // Holds for the whole file, header included.
      EXPECT_EQ(file.size() % 16, 0u);
    }
  }
}

}  // namespace
}  // namespace kestrel

#include <gtest/gtest.h>

#include <map>

#include "convert/convert_commands.h"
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
  return "A0F82B6C: 0000000000000000 " + std::string(whs) + "0018A0A0";
}
const std::string kSkipped = "A0F82B70: 00000000 00000000";
// A data line whose new bytes are exactly `hex`.
std::string Data(std::string_view hex) {
  return "A0F9C000: " + std::string(hex.size(), '0') + " " + std::string(hex);
}

// One picture as the command should write it: both kinds, same values and data.
struct Picture {
  std::string stem;
  std::uint8_t sX, sY, type;
  Bytes data;
};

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
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    files[PathText(entry.path().filename())] = ReadWholeFile(entry.path());
  }
  return files;
}

std::string Joined(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(lineEnd);
  return text;
}

struct PatchRun {
  Outcome outcome;
  std::vector<std::string> messages;
  Files files;
};

// Converts `patch` with the output folder "Картинки" chosen through a name in it.
PatchRun Convert(const TempDir& dir, const std::string& patch) {
  const auto patchPath = dir / "Патч 1.vkp";
  WriteFile(patchPath, ToBytes(patch));
  const auto folder = dir / "Картинки";
  std::filesystem::create_directories(folder);
  ScriptedSeam seam;
  AppContext ctx(seam);
  seam.AnswerOpen(patchPath);
  seam.AnswerSave(folder / "любое имя.gpf");
  const Outcome outcome = ConvertSpc3Patch(ctx);
  EXPECT_TRUE(seam.AllAnswered());
  return {outcome, seam.Messages(), FilesIn(folder)};
}

const Bytes k16 = Hex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");

TEST(ConvertSpc3PatchTest, PicturesFromPatchLines) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<Picture> pictures;
  };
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
      {"number of more than 4 digits",
       {Marker("12345"), Entry("010185"), kSkipped, ""},
       {{"4D2", 1, 1, 0x85, {}}}},
      {"number with letters after its digits",
       {Marker("7a"), Entry("010185"), kSkipped, ""},
       {{"007", 1, 1, 0x85, {}}}},
      {"number without a digit",
       {Marker("x1"), Entry("010185"), kSkipped, ""},
       {{"000", 1, 1, 0x85, {}}}},
      {"marker text is compared exactly",
       {"; ##### picture 5", Entry("010185"), kSkipped, Data("AB"), "", ";  ##### Picture 6",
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
    for (std::string_view lineEnd : {"\r\n", "\r", "\n"}) {
      SCOPED_TRACE(std::string(c.what) + (lineEnd == "\r\n" ? ", CR LF"
                                          : lineEnd == "\r" ? ", CR"
                                                            : ", LF"));
      TempDir dir;
      const PatchRun run = Convert(dir, Joined(c.lines, lineEnd));
      EXPECT_EQ(run.outcome, Outcome::kDone);
      EXPECT_EQ(run.messages, std::vector<std::string>{"Типа всё гуд"});
      EXPECT_EQ(run.files, Expected(c.pictures));
    }
  }
}

TEST(ConvertSpc3PatchTest, LastLineWithoutALineEnd) {
  TempDir dir;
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
  seam.AnswerSave(dir / "не используется.txt");
  EXPECT_EQ(ConvertSpc3Patch(ctx), Outcome::kDone);
  const auto& events = seam.events();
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
    if (!cancelOpen) seam.AnswerSave(std::nullopt);
    EXPECT_EQ(ConvertSpc3Patch(ctx), Outcome::kCancelled);
    EXPECT_TRUE(seam.AllAnswered());
    EXPECT_TRUE(seam.Messages().empty());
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
  const Case cases[] = {
      {"one file longer than 2 bytes keeps its own message with OK alone",
       {{"01A.gpf", Bytes(3, 1)}, {"01A.gpf2", Bytes(2, 1)}},
       twoPictures,
       std::nullopt,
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
      {"a picture number twice replaces the files of its first picture, OK",
       {},
       sameNumberTwice,
       true,
       {several + "2 (009.gpf, 009.gpf2)", "Типа всё гуд"},
       {{"009", 2, 2, 0x85, Concat(Hex("02"), Zeros(15))}}},
      {"a picture number twice, Отмена",
       {},
       sameNumberTwice,
       false,
       {several + "2 (009.gpf, 009.gpf2)"},
       {}},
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
    if (c.ok) seam.AnswerQuestion(*c.ok);
    const bool cancelled = c.ok == false;
    EXPECT_EQ(ConvertSpc3Patch(ctx), cancelled ? Outcome::kCancelled : Outcome::kDone);
    EXPECT_TRUE(seam.AllAnswered());
    std::vector<std::string> messages;
    for (std::string text : c.messages) {
      if (const auto at = text.find("{folder}"); at != std::string::npos) {
        text.replace(at, 8, PathText(FolderOf(folder / "xxx.gpf")));
      }
      messages.push_back(text);
    }
    EXPECT_EQ(seam.Messages(), messages);
    EXPECT_EQ(seam.EventsOf(Kind::kQuestion).size(), c.ok ? 1u : 0u);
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
    seam.AnswerSave(dir / "нет папки" / "x.gpf");
    EXPECT_EQ(ConvertSpc3Patch(ctx), Outcome::kStopped);
    EXPECT_EQ(seam.Messages(), std::vector<std::string>{"Не удалось создать файл " +
                                                        PathText(dir / "нет папки" / "001.gpf")});
  }
}

}  // namespace
}  // namespace kestrel

/*
 * These tests run ExtractPictures against fullflash images made by FullflashBuilder and check the
 * files it writes, the messages it shows and the outcome it returns. In a typical run the builder
 * writes an image to disk, a model profile is put in force, the save dialog is answered in
 * advance, and the written files are compared with what the builder expects. The scripted seam
 * supplies the dialog answers and records dialogs, questions, messages and both status lines as
 * events. Tests that loop over cases give each case its own seam, context and output folder, so no
 * text or file carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/codecs.h"
#include "core/model_profile.h"
#include "fault_fixtures.h"
#include "flash/flash_commands.h"
#include "flash_test_support.h"

namespace kestrel::testing {
namespace {

using Kind = ScriptedSeam::Kind;

// Shared helpers for the tests below. Tests with one image use the fixture's own seam and ctx
// through Run; the table-driven ones build fresh objects for each case and use only Extracted from
// here.
class ExtractPicturesTest : public FlashCommandTest {
 protected:
  // Runs the command with the save dialog answered inside `folder`.
  Outcome Run(const std::filesystem::path& folder) {
    // The answer has to be queued before the command runs, because the dialog opens inside the
    // call. The typed name is arbitrary: only the folder counts, since the files are named after
    // picture numbers.
    seam.AnswerSave(folder / "любое имя.gpf");
    const Outcome outcome = ExtractPictures(ctx);
    EXPECT_TRUE(seam.AllAnswered());
    return outcome;
  }
  // Takes the file name from the builder, so a picture written under a wrong number or extension
  // shows up as a content mismatch or a missing file.
  Bytes Extracted(const std::filesystem::path& folder, const FullflashBuilder& ff, int n) {
    return ReadWholeFile(folder / ff.PictureFileName(n));
  }
};

// Covers one model of each output format: C75 writes .gpf files, E71 writes .gpf2 files. Besides
// the bytes it fixes the exact dialog texts and the order of the progress texts.
TEST_F(ExtractPicturesTest, CleanFullflashGivesEveryPictureFileAndTheProgressTexts) {
  struct Case {
    const char* model;
    const char* filter;
    const char* fileName;
    const char* lastName;
    std::size_t lastFileSize;
  };
  // File sizes are a 32-byte header plus a data area that is a multiple of 16: 2448 is 32 + 2416
  // for C75. The last names are the picnum in hex: 555 is 1365 and 6A4 is 1700.
  const Case cases[] = {
      {"C75", "Graphic Patch File (*.gpf)|*.gpf", "xxx.gpf", "555.gpf", 2448},
      {"E71", "Graphic Patch File 2(*.gpf2)|*.gpf2", "xxx.gpf2", "6A4.gpf2", 32 + 848},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ScriptedSeam fresh;
    AppContext run(fresh);
    FullflashBuilder ff(c.model);
    ff.ReservedFill(0x5A);  // skipped when 12-byte entries are read
    const auto flash = dir / (std::string(c.model) + " фулл.bin");
    ff.Write(flash);
    PutInForce(run, c.model);
    run.settings.ffName = flash;
    const auto out = Folder(std::string("Картинки ") + c.model);
    // The reply has no extension, yet the files below are expected with .gpf or .gpf2, so the
    // extension must come from the model and not from the reply.
    fresh.AnswerSave(out / "xxx");
    ASSERT_EQ(ExtractPictures(run), Outcome::kDone);

    const auto dialogs = fresh.EventsOf(Kind::kSaveDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].text, "Выбирете папку для сохранения GPFок:");
    EXPECT_EQ(dialogs[0].filter, c.filter);
    EXPECT_EQ(dialogs[0].fileName, c.fileName);
    EXPECT_EQ(fresh.Messages(), std::vector<std::string>{"Типа всё гуд;)"});

    // Numbers run from 0 to picnum inclusive, hence the + 1: C75 with picnum 1365 gives 1366
    // files. An exact count also catches stray files.
    EXPECT_EQ(FileCount(out), static_cast<std::size_t>(ff.picnum()) + 1);
    for (int n = 0; n <= ff.picnum(); ++n) {
      // ASSERT stops at the first differing picture; EXPECT could print well over a thousand
      // failures for one mistake.
      ASSERT_EQ(Extracted(out, ff, n), ff.PictureFile(n)) << n;
    }
    EXPECT_EQ(RegularFileSize(out / c.lastName), c.lastFileSize);

    // Status after every picture, Status2 after the even ones.
    const auto status = fresh.Texts(Kind::kStatus);
    const auto status2 = fresh.Texts(Kind::kStatus2);
    ASSERT_EQ(status.size(), static_cast<std::size_t>(ff.picnum()) + 1);
    // Integer division counts the even numbers from 0 to picnum. For 1365 that is 682 + 1 = 683
    // texts, the last for picture 1364; for 1700 it is 851.
    ASSERT_EQ(status2.size(), static_cast<std::size_t>(ff.picnum()) / 2 + 1);
    for (int n = 0; n <= ff.picnum(); ++n) {
      // The percentage is truncated, not rounded, and reaches 100 only at the last picture.
      ASSERT_EQ(status[n], " " + std::to_string(n * 100 / ff.picnum()) + "% completed");
      if (n % 2 == 0) {
        // Even picture n is entry n / 2 of the Status2 texts, because odd pictures add none.
        ASSERT_EQ(status2[n / 2],
                  "Picture:  " + std::to_string(n) + "  File: " + ff.PictureFileName(n));
      }
    }
    // Each Status2 text comes right after the Status text of its picture.
    const auto& events = fresh.events();
    // The space after 12 keeps the prefix from matching pictures 120 to 129 or any other number
    // that starts with 12.
    const auto at = std::find_if(events.begin(), events.end(), [](const auto& e) {
      return e.kind == Kind::kStatus2 && e.text.starts_with("Picture:  12 ");
    });
    ASSERT_NE(at, events.end());
    // The event just before must be the Status of the same picture: 12 * 100 / 1365 and 12 * 100 /
    // 1700 both truncate to 0.
    EXPECT_EQ((at - 1)->text, " 0% completed");
  }
}

// Literal values for one model, so a mistake shared by the command and the formulas in the test
// above would still be noticed.
TEST_F(ExtractPicturesTest, WorkedExampleTextsForC75) {
  Open(FullflashBuilder("C75"));
  ASSERT_EQ(Run(Folder("Картинки")), Outcome::kDone);
  const auto status = seam.Texts(Kind::kStatus);
  EXPECT_EQ(status[12], " 0% completed");
  // 682 * 100 / 1365 is 49.96, which truncates to 49.
  EXPECT_EQ(status[682], " 49% completed");
  EXPECT_EQ(status[1365], " 100% completed");
  const auto status2 = seam.Texts(Kind::kStatus2);
  // Index 6 holds picture 12, as only even pictures are listed; 12 is 00C in the three-digit hex
  // file name.
  EXPECT_EQ(status2[6], "Picture:  12  File: 00C.gpf");
  // Odd picnum: the last Status2 shows picnum - 1.
  EXPECT_EQ(status2.back(), "Picture:  1364  File: 554.gpf");
}

// A picture's length is the distance from its address to that of the next entry. The file then
// holds the header, that many bytes, and zeros up to a multiple of 16.
TEST_F(ExtractPicturesTest, LengthsFromTheNextEntryWithTheirArithmetic) {
  FullflashBuilder ff("S65");
  // The three lengths sit around the rounding step: 16 and 32 fit exactly and get no padding,
  // while 17 needs 15 zero bytes to reach 32.
  ff.PictureLength(10, 16).PictureLength(11, 17).PictureLength(12, 32);
  Open(ff);
  const auto out = Folder("Картинки");
  ASSERT_EQ(Run(out), Outcome::kDone);

  struct Case {
    int n;
    std::size_t fileSize;
    std::size_t copied;  // bytes from the picture's offset, the rest of the data area is zero
  };
  const Case cases[] = {{10, 32 + 16, 16}, {11, 32 + 32, 17}, {12, 32 + 32, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const Bytes file = Extracted(out, ff, c.n);
    ASSERT_EQ(file.size(), c.fileSize);
    // Skips the 32-byte header, then takes only the bytes that come from the flash; the padding is
    // checked separately below.
    const Bytes data(file.begin() + 32, file.begin() + 32 + static_cast<long>(c.copied));
    EXPECT_EQ(data, ff.Read(ff.EntryOffset(c.n), c.copied));
    EXPECT_TRUE(std::all_of(file.begin() + 32 + static_cast<long>(c.copied), file.end(),
                            [](std::uint8_t b) { return b == 0; }));
    // The header carries the size and type from the picture's own table entry, so it is compared
    // with that entry rather than with constants.
    const PitEntry entry = ff.Entry(c.n);
    EXPECT_EQ(ParseGpfHeader(file.data()),
              (GpfHeader{"GraphicPatchFile", entry.sX, entry.sY, entry.pType}));
  }
}

// Walks the whole model table, so a newly added profile is tested here without any change to this
// test.
TEST_F(ExtractPicturesTest, CleanFullflashOfEveryModelGivesItsPicturesByteForByte) {
  for (const ModelProfile& row : ModelTable()) {
    SCOPED_TRACE(std::string(row.name));
    ScriptedSeam fresh;
    AppContext run(fresh);
    const FullflashBuilder ff(row.name);
    const auto flash = dir / (std::string(row.name) + ".bin");
    ff.Write(flash);
    PutInForce(run, row.name);
    run.settings.ffName = flash;
    const auto out = Folder(std::string("Чистый ") + std::string(row.name));
    fresh.AnswerSave(out / "xxx");
    ASSERT_EQ(ExtractPictures(run), Outcome::kDone);
    EXPECT_EQ(fresh.Messages().back(), "Типа всё гуд;)");
    EXPECT_EQ(FileCount(out), static_cast<std::size_t>(ff.picnum()) + 1);
    for (int n = 0; n <= ff.picnum(); ++n) {
      ASSERT_EQ(Extracted(out, ff, n), ff.PictureFile(n)) << n;
    }
  }
}

// Pictures moved out of the PB by earlier patches are read as the phone reads them: until they
// have all their pixels, at most up to the next picture above and to the end of the file.
TEST_F(ExtractPicturesTest, MovedPicturesAreReadAsThePhoneReadsThem) {
  struct Case {
    const char* what;
    const char* model;
    // Alters the builder before the image is written; expected files are later taken from the same
    // altered builder.
    std::function<void(FullflashBuilder&)> change;
    std::vector<int> cut;  // pictures cut at the end of the file
  };
  const Case cases[] = {
      {"above the next entries, grown, in free flash",
       "S65",
       [](FullflashBuilder& ff) {
         // Fill comes first because its range, 0x100000 bytes from endPB, covers the picture's new
         // place at endPB + 0x10000.
         ff.Fill(ff.endPB(), 0x100000).MovePicture(10, ff.endPB() + 0x10000, 900);
       },
       {}},
      {"above the next entries, shrunk",
       "E71",
       [](FullflashBuilder& ff) { ff.MovePicture(300, 0x1FF0000, 40); },
       {}},
      {"below the PB",
       "C75",
       [](FullflashBuilder& ff) { ff.MovePicture(20, ff.startPIT() - 0x20000); },
       {}},
      {"two at one address", "CX70", [](FullflashBuilder& ff) { ff.PointAt(31, 30); }, {}},
      {"two at one moved address",
       "CX75",
       [](FullflashBuilder& ff) {
         // Picture 40 is moved before 41 and 90 are pointed at it, so three entries share the
         // moved address.
         ff.MovePicture(40, 0x1800000, 333).PointAt(41, 40).PointAt(90, 40);
       },
       {}},
      {"the last one moved",
       "S75",
       [](FullflashBuilder& ff) { ff.MovePicture(ff.picnum(), ff.endPB() + 0x400, 700); },
       {}},
      {"several moved, one behind another",
       "EL71",
       [](FullflashBuilder& ff) {
         // Addresses fall as numbers rise: picture 100 goes to 0x1FF4800 and 109 to 0x1FF0000. The
         // next entry therefore lies below each moved picture up to 108, and its address cannot
         // give the length. Steps of 0x800 leave room for 500 bytes.
         for (int n = 100; n < 110; ++n) ff.MovePicture(n, 0x1FF0000 + 0x800 * (109 - n), 500);
       },
       {}},
      {"running to the end of the file",
       "C75",
       [](FullflashBuilder& ff) {
         // The boundary case: the picture's last byte is the last byte of the file, so nothing is
         // cut and no notice is expected.
         ff.Fill(0x1800000, 0x800000).MovePicture(50, ff.fileSize() - 500, 500);
       },
       {}},
      {"running past the end of the file",
       "C75",
       [](FullflashBuilder& ff) { ff.MovePicture(50, ff.fileSize() - 100, 500); },
       {50}},
      {"past the end of the file",
       "S65",
       [](FullflashBuilder& ff) {
         // Picture 5 starts beyond the file and keeps no bytes at all; picture 6 keeps 10 of its
         // 400.
         ff.MovePicture(5, ff.fileSize() + 0x1000).MovePicture(6, ff.fileSize() - 10, 400);
       },
       {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSeam fresh;
    AppContext run(fresh);
    FullflashBuilder ff(c.model);
    c.change(ff);
    const auto flash = dir / (std::string(c.what) + ".bin");
    ff.Write(flash);
    PutInForce(run, c.model);
    run.settings.ffName = flash;
    const auto out = Folder(c.what);
    fresh.AnswerSave(out / "xxx");
    ASSERT_EQ(ExtractPictures(run), Outcome::kDone);

    std::vector<std::string> messages;
    // Cut pictures do not stop the command. It still returns kDone, but one notice listing all of
    // them, such as "005.gpf, 006.gpf", comes before the closing message.
    if (!c.cut.empty()) {
      std::string names;
      for (const int n : c.cut) names += (names.empty() ? "" : ", ") + ff.PictureFileName(n);
      messages.push_back(
          "Данные этих картинок заходят на другие картинки или за конец fullflash, они прочитаны "
          "не целиком: " +
          names);
    }
    messages.push_back("Типа всё гуд;)");
    EXPECT_EQ(fresh.Messages(), messages);

    // Every picture, the one before each moved picture included, is its own data: the header
    // of its entry, its packets, zero bytes up to a multiple of 16.
    for (int n = 0; n <= ff.picnum(); ++n) {
      Bytes expected = ff.PictureFile(n);
      if (std::find(c.cut.begin(), c.cut.end(), n) != c.cut.end()) {
        const std::uint64_t offset = ff.EntryOffset(n);
        // Offsets are unsigned, so the comparison is needed: for a picture that starts past the
        // end the subtraction would wrap to a huge length.
        const Bytes kept = ff.Read(offset, ff.fileSize() > offset ? ff.fileSize() - offset : 0);
        // Rebuilds the expected file for a cut picture: keep the intact header, append the bytes
        // that exist, pad with zeros. With 100 bytes left the data area is 112 and the file 144
        // bytes long.
        expected.resize(kGpfHeaderSize);
        expected.insert(expected.end(), kept.begin(), kept.end());
        expected.resize(kGpfHeaderSize + DataAreaLength(kept.size()), 0);
      }
      ASSERT_EQ(Extracted(out, ff, n), expected) << n;
    }
  }
}

// The pictures of an added table are written too, under their own numbers, after the
// firmware's own, which stay as they were; a model whose numbering is not known numbers them
// from picnum + 1 and says so. A layout of 12-byte entries has no added table.
TEST_F(ExtractPicturesTest, AddedTablePicturesUnderTheirOwnNumbers) {
  struct Case {
    const char* model;
    int count;
    // Number of the first added picture, or 0 when the layout has no added table and nothing extra
    // may be written.
    std::uint32_t first;
    // True when the first number is only picnum + 1 for lack of a known one; the command must then
    // say so in a message.
    bool assumed;
  };
  // S65 shows that a known numbering need not start at picnum + 1: its picnum is 1240, but the
  // added pictures start at 1242 and end at 1298.
  const Case cases[] = {
      {"CX70", 1, 1330, false}, {"S65", 57, 1242, false}, {"CX75", 100, 1367, false},
      {"S75", 3, 1756, true},   {"E71", 5, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ScriptedSeam fresh;
    AppContext run(fresh);
    FullflashBuilder ff(c.model);
    ff.AddedTable(c.count);
    const auto flash = dir / (std::string(c.model) + " с таблицей.bin");
    ff.Write(flash);
    PutInForce(run, c.model);
    run.settings.ffName = flash;
    const auto out = Folder(std::string("Добавленные ") + c.model);
    fresh.AnswerSave(out / "xxx");
    ASSERT_EQ(ExtractPictures(run), Outcome::kDone);

    const bool found = c.first != 0;
    for (int n = 0; n <= ff.picnum(); ++n) ASSERT_EQ(Extracted(out, ff, n), ff.PictureFile(n)) << n;
    // For E71 the builder is still asked for 5 added pictures, yet the count must stay at picnum +
    // 1.
    EXPECT_EQ(FileCount(out), static_cast<std::size_t>(ff.picnum()) + 1 + (found ? c.count : 0));
    std::vector<std::string> messages;
    if (found) {
      for (int k = 0; k < c.count; ++k) {
        const std::string name = PictureFileStem(c.first + static_cast<std::uint32_t>(k)) + ".gpf";
        ASSERT_EQ(ReadWholeFile(out / name), ff.AddedPictureFile(k)) << name;
      }
      // The last number is inclusive: 100 pictures from 1367 end at 1466.
      const std::string last = std::to_string(c.first + static_cast<std::uint32_t>(c.count) - 1);
      EXPECT_EQ(fresh.Texts(Kind::kStatus2).back(),
                "Добавленная таблица картинок (смещение 0FD0050): картинок " +
                    std::to_string(c.count) + ", номера " + std::to_string(c.first) + "–" + last);
      EXPECT_EQ(fresh.Texts(Kind::kStatus).back(), " 100% completed");
      if (c.assumed) {
        messages.push_back("Для модели " + std::string(c.model) +
                           " не известно, с какого номера идут картинки добавленной таблицы "
                           "(смещение 0FD0050): они пронумерованы по порядку с " +
                           std::to_string(c.first) + ", это предположение.");
      }
    }
    messages.push_back("Типа всё гуд;)");
    EXPECT_EQ(fresh.Messages(), messages);
  }
}

// The last picture has no next entry to measure against, so its length is fixed by the model: 131
// bytes for CX70, in a data area of 144.
TEST_F(ExtractPicturesTest, LastPictureIsAlwaysLastplenLong) {
  FullflashBuilder ff("CX70");
  // Leaves a gap of 100 bytes between the last two pictures without changing the last one's
  // length.
  ff.MoveLast(100);
  Open(ff);
  const auto out = Folder("Картинки");
  ASSERT_EQ(Run(out), Outcome::kDone);
  const int last = ff.picnum();
  const Bytes lastFile = Extracted(out, ff, last);
  ASSERT_EQ(lastFile.size(), 32 + DataAreaLength(131));
  EXPECT_EQ(Bytes(lastFile.begin() + 32, lastFile.begin() + 32 + 131), ff.picture(last).data);
  // The gap before the moved picture belongs to the one in front of it.
  const Bytes before = Extracted(out, ff, last - 1);
  // The length runs up to the moved picture's address, so it is the picture's own size plus the
  // 100-byte gap.
  const std::size_t length = ff.picture(last - 1).data.size() + 100;
  EXPECT_EQ(before.size(), 32 + DataAreaLength(length));
  EXPECT_EQ(Bytes(before.begin() + 32, before.begin() + 32 + static_cast<long>(length)),
            ff.Read(ff.EntryOffset(last - 1), length));
}

// The three steps share one seam, so messages add up: one after the first refusal, two after the
// second, and still two after the cancel, which shows none.
TEST_F(ExtractPicturesTest, RefusesWithoutFullflashOrModelAndEndsOnCancel) {
  EXPECT_EQ(ExtractPictures(ctx), Outcome::kStopped);
  EXPECT_EQ(seam.Messages(), std::vector<std::string>{"Выберите файл fullflash!"});

  // A fullflash of an unknown phone was opened: no profile in force.
  ctx.settings.ffName = dir / "неизвестный.bin";
  EXPECT_EQ(ExtractPictures(ctx), Outcome::kStopped);
  ASSERT_EQ(seam.Messages().size(), 2u);
  EXPECT_EQ(seam.Messages()[1], "Модель телефона в файле " + PathText(ctx.settings.ffName) +
                                    " не определена. Откройте fullflash поддерживаемой модели.");
  // Both refusals must come before the save dialog, so the user is not asked for a folder in vain.
  EXPECT_TRUE(seam.EventsOf(Kind::kSaveDialog).empty());

  Open(FullflashBuilder("E71"));
  const auto out = Folder("Картинки");
  // An empty answer stands for closing the dialog without choosing a file.
  seam.AnswerSave(std::nullopt);
  EXPECT_EQ(ExtractPictures(ctx), Outcome::kCancelled);
  EXPECT_EQ(seam.Messages().size(), 2u);
  EXPECT_EQ(FileCount(out), 0u);
}

TEST_F(ExtractPicturesTest, FullflashThatEndsEarlyWritesNothingAndNamesThePicture) {
  struct Case {
    const char* what;
    const char* named;
  };
  // Each still has more than half of its entries pointing inside the file.
  FullflashBuilder cutInData("C75");
  // Only the first 5 bytes of picture 700 remain in the file. 700 is 2BC in hex, the name expected
  // in the message.
  cutInData.FileSize(cutInData.EntryOffset(700) + 5);
  FullflashBuilder cutInPit("C75");
  // Ends inside entry 1000, which gives picture 999 its length; the pictures point below the
  // PIT.
  cutInPit.FileSize(cutInPit.startPIT() + 8 * 1000 + 3);
  for (int n = 0; n <= cutInPit.picnum(); ++n) cutInPit.RawAddress(n, 0xA0100000 + 16 * n);
  // Pointers are stored so that the builders are not copied into the table.
  const std::pair<const FullflashBuilder*, Case> cases[] = {
      {&cutInData, {"data", "2BC.gpf"}},
      {&cutInPit, {"PIT", "PIT"}},
  };
  for (const auto& [ff, c] : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSeam fresh;
    AppContext run(fresh);
    const auto flash = dir / (std::string("обрезанный ") + c.what + ".bin");
    ff->Write(flash);
    PutInForce(run, "C75");
    run.settings.ffName = flash;
    const auto out = Folder(std::string("Картинки ") + c.what);
    fresh.AnswerSave(out / "xxx.gpf");
    EXPECT_EQ(ExtractPictures(run), Outcome::kStopped);
    ASSERT_EQ(fresh.Messages().size(), 1u);
    const std::string message = fresh.Messages()[0];
    // Only the telling parts are checked: the picture or table concerned, and the path of the
    // fullflash.
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
    EXPECT_NE(message.find(PathText(flash)), std::string::npos) << message;
    // Found before the first file is written.
    EXPECT_EQ(FileCount(out), 0u);
  }
}

// The command looks through the folder for files it would replace and asks once, before the first
// write. Files of up to 2 bytes and files whose names it will not write do not count.
TEST_F(ExtractPicturesTest, WarnsOnceBeforeWritingAnythingAndOtmenaWritesNothing) {
  FullflashBuilder ff("S65");  // pictures 000.gpf .. 4D8.gpf
  const std::string last = ff.PictureFileName(ff.picnum());
  const std::string done = "Типа всё гуд;)";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Bytes>> earlier;  // files in the folder before the run
    bool allEarlier;                                     // a whole earlier extraction there
    std::optional<bool> ok;             // the answer to the question; none when no question comes
    std::vector<std::string> messages;  // "{folder}" stands for the folder's text
    Outcome outcome;
  };
  const Bytes twoBytes = {1, 2};
  const std::string several = "В папке {folder} уже существуют и будут перезаписаны файлы: ";
  // One file is named in a message of its own; more are counted, with at most five names shown and
  // "и другие" after them. 1241 is every S65 picture, 000 to 4D8 hex. In the third case 001.gpf is
  // too small to count and 004.gpf2 has another extension, so only 004.gpf is named.
  const Case cases[] = {
      {"empty folder", {}, false, std::nullopt, {done}, Outcome::kDone},
      {"files of 1 or 2 bytes are replaced without a warning",
       {{"000.gpf", twoBytes}, {"001.gpf", {7}}},
       false,
       std::nullopt,
       {done},
       Outcome::kDone},
      {"one file keeps its own message, OK",
       {{"004.gpf", kEarlier}, {"001.gpf", twoBytes}, {"004.gpf2", kEarlier}},
       false,
       true,
       {"Файл 004.gpf уже существует и будет перезаписан", done},
       Outcome::kDone},
      {"one file, Отмена",
       {{"004.gpf", kEarlier}},
       false,
       false,
       {"Файл 004.gpf уже существует и будет перезаписан"},
       Outcome::kCancelled},
      {"two files, OK",
       {{"000.gpf", kEarlier}, {last, kEarlier}},
       false,
       true,
       {several + "2 (000.gpf, " + last + ")", done},
       Outcome::kDone},
      {"a second extraction into the same folder, OK",
       {},
       true,
       true,
       {several + "1241 (000.gpf, 001.gpf, 002.gpf, 003.gpf, 004.gpf и другие)", done},
       Outcome::kDone},
      {"a second extraction, Отмена",
       {},
       true,
       false,
       {several + "1241 (000.gpf, 001.gpf, 002.gpf, 003.gpf, 004.gpf и другие)"},
       Outcome::kCancelled},
      {"six files, Отмена",
       {{"000.gpf", kEarlier},
        {"002.gpf", kEarlier},
        {"003.gpf", kEarlier},
        {"005.gpf", kEarlier},
        {"007.gpf", kEarlier},
        {last, kEarlier},
        {"заметки.txt", kEarlier}},
       false,
       false,
       {several + "6 (000.gpf, 002.gpf, 003.gpf, 005.gpf, 007.gpf и другие)"},
       Outcome::kCancelled},
  };
  // One image serves all cases, because they differ only in what the output folder holds
  // beforehand.
  const auto flash = dir / "фулл.bin";
  ff.Write(flash);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSeam fresh;
    AppContext run(fresh);
    PutInForce(run, "S65");
    run.settings.ffName = flash;
    const auto out = Folder(std::string("Картинки ") + c.what);
    if (c.allEarlier) {
      ff.WritePictureFiles(out);
      // Must follow WritePictureFiles, which writes 000.gpf as well and would replace the edited
      // content.
      WriteBytes(out / "000.gpf", kEarlier);  // an edited picture must survive Отмена too
    }
    for (const auto& [name, bytes] : c.earlier) WriteBytes(out / name, bytes);
    // Taken after all earlier files are in place and before the command runs, so after a cancel
    // any difference is the command's doing.
    const auto before = SnapshotFiles(out);

    fresh.AnswerSave(out / "xxx.gpf");
    // An answer is queued only where a question is expected.
    if (c.ok) fresh.AnswerQuestion(*c.ok);
    EXPECT_EQ(ExtractPictures(run), c.outcome);
    EXPECT_TRUE(fresh.AllAnswered());

    EXPECT_EQ(fresh.Messages(), WithFolder(c.messages, out / "xxx.gpf"));
    EXPECT_EQ(fresh.EventsOf(Kind::kQuestion).size(), c.ok ? 1u : 0u);
    if (c.outcome == Outcome::kCancelled) {
      // Nothing written, nothing shown as progress.
      EXPECT_EQ(SnapshotFiles(out), before);
      EXPECT_TRUE(fresh.Texts(Kind::kStatus).empty());
    } else {
      // After OK, or when no question was needed, every picture must hold its new content,
      // including those that replaced earlier files.
      for (int n = 0; n <= ff.picnum(); ++n)
        ASSERT_EQ(Extracted(out, ff, n), ff.PictureFile(n)) << n;
    }
  }
}

// The folder is not created for the user. The command stops at the first file it cannot write and
// shows a single message naming it, not one for each picture.
TEST_F(ExtractPicturesTest, MissingDestinationFolderIsReportedByName) {
  Open(FullflashBuilder("S65"));
  seam.AnswerSave(dir / "нет такой папки" / "xxx.gpf");
  EXPECT_EQ(ExtractPictures(ctx), Outcome::kStopped);
  ASSERT_EQ(seam.Messages().size(), 1u);
  EXPECT_NE(seam.Messages()[0].find("000.gpf"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::testing

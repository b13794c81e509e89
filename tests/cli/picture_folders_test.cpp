// kestrel-cli png and import on folders, as processes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "built_blocks.h"
#include "cli_process.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "core/codecs.h"
#include "core/file_io.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// Pictures of the types the fixture's fullflashes do not hold, in place of extracted ones.
struct HandMade {
  // Number of the extracted picture whose file is overwritten. The rows use 1 to 6, the same range
  // the final pType comparison with the fixture leaves out.
  int n;
  // First byte of pType, which selects how the data is decoded.
  std::uint8_t type;
  std::uint8_t second;  // second byte of pType, carried along
  std::uint8_t sX, sY;
  // Pixel data without the zero fill, which the test adds when it writes the file. Type 0x05 takes
  // one byte per pixel, so 3 x 2 pixels are 6 bytes; type 0x0A takes four, so 3 x 1 pixels are 12.
  Bytes data;
};

// The user's loop on a whole extracted fullflash: every picture out as PNG, every PNG back in
// over its picture file, then a build whose pictures decode to the PNGs' pixels.
TEST(CliPictureFolders, ExtractedFullflashOutAsPngsAndBackBuilds) {
  TempDir dir;
  FullflashBuilder ff("E71");
  const auto flash = dir / "E71.bin";
  ff.Write(flash);
  const auto pictures = dir / "Картинки";
  fs::create_directory(pictures);
  CliRun run = RunCli({"extract", PathText(flash), PathText(pictures)});
  ASSERT_EQ(run.status, 0) << run.out;

  const HandMade handMade[] = {
      {1, 0x01, 0x00, 10, 2, Hex("A0 40 01 C0")},
      {2, 0x05, 0x00, 3, 2, Hex("E0 C0 1C 03 00 00")},
      {3, 0x07, 0x11, 3, 1, Hex("34 F2 00 08 FF 7F")},
      {4, 0x08, 0x00, 3, 1, Hex("00 E0 1F 00 00 F8")},
      {5, 0x0A, 0x00, 3, 1, Hex("12 34 56 78 FF FF FF 00 01 02 03 33")},
      {6, 0x87, 0x00, 3, 2, Hex("02 34 F2 FF 00 08 01 FF 7F 01 01 00")},
  };
  for (const HandMade& h : handMade) {
    Bytes file = PictureFile(ff.magic(), h.sX, h.sY, h.type, h.data);
    file[25] = h.second;  // GPF2 layout: pType at 24
    // Pads the data with zeros up to the length DataAreaLength gives for it, so that the file ends
    // where its data area does.
    file.resize(kGpfHeaderSize + DataAreaLength(h.data.size()), 0);
    // The name is that of an extracted picture, so the file is replaced and the total stays 1701.
    WriteFile(pictures / ff.PictureFileName(h.n), file);
  }

  const auto pngs = dir / "PNG";
  run = RunCli({"png", PathText(pictures), PathText(pngs)});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "Записано файлов: 1701 из 1701\n");
  EXPECT_EQ(FileNames(pngs).size(), 1701u);

  // One picture edited: one pixel made blue.
  RgbaImage edited = LoadImage(pngs / "00A.png");
  // The first four bytes are the R, G, B and A of the first pixel; the result is opaque blue.
  edited.rgba[0] = 0;
  edited.rgba[1] = 0;
  edited.rgba[2] = 255;
  edited.rgba[3] = 255;
  WriteFile(pngs / "00A.png", EncodePng(edited));
  // Taken after the hand-made pictures are in place and before the import, so it holds what the
  // import must leave alone.
  std::map<std::string, Bytes> before;
  for (const std::string& name : FileNames(pictures)) before[name] = ReadWholeFile(pictures / name);

  // No --type is given: the type of each PNG has to come from the picture of the same stem in the
  // output folder.
  run = RunCli({"import", PathText(pngs), PathText(pictures)});
  ASSERT_EQ(run.status, 0) << run.out;
  // The edited picture is written anew, and the one whose last pixels lie in zero bytes (which
  // building cuts off); every other shows what its PNG shows and stays byte for byte.
  EXPECT_EQ(run.out, "В папке " + PathText(pictures) +
                         " уже существуют и будут перезаписаны файлы: 2 (002.gpf2, 00A.gpf2)\n"
                         "Записано файлов: 2 из 1701, оставлено как были (картинка та же): 1699\n");
  // An import that put 002.gpf beside 002.gpf2 instead of replacing it would raise this count.
  EXPECT_EQ(FileNames(pictures).size(), 1701u);
  for (const auto& [name, bytes] : before) {
    if (name != "002.gpf2" && name != "00A.gpf2") {
      ASSERT_EQ(ReadWholeFile(pictures / name), bytes) << name;
    }
  }

  const auto blocks = dir / "Блоки";
  fs::create_directory(blocks);
  run = RunCli({"build", PathText(pictures), PathText(blocks), "--model", "E71"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "Типа всё гуд;)\n");

  // Every picture as the firmware finds it in the new PIT and PB decodes to its PNG's pixels
  // and keeps its pType.
  const BuiltBlocks built(blocks, ff);
  // picnum is the highest picture number, not the count, so the PIT holds picnum + 1 entries and
  // the loop below includes picnum.
  ASSERT_EQ(built.pit().size(), (static_cast<std::size_t>(ff.picnum()) + 1) * ff.entrySize());
  for (int n = 0; n <= ff.picnum(); ++n) {
    const std::string stem = PictureFileStem(static_cast<std::uint32_t>(n));
    const auto inPb = built.PictureFile(n);
    ASSERT_TRUE(inPb) << stem;
    const auto decoded = DecodePictureRgba(*inPb);
    ASSERT_TRUE(decoded) << stem;
    // The PNG folder holds the edited 00A.png by now, so this also proves that the edit reached
    // the built blocks.
    ASSERT_EQ(decoded->rgba, LoadImage(pngs / (stem + ".png")).rgba) << stem;
    // Pictures 1 to 6 no longer have the fixture's pType; they are checked against the hand-made
    // rows after the loop.
    if (n < 1 || n > 6) {
      ASSERT_EQ(built.Entry(n).pType, ff.picture(n).pType) << stem;
    }
  }
  for (const HandMade& h : handMade) {
    EXPECT_EQ(built.Entry(h.n).pType, (std::array<std::uint8_t, 2>{h.type, h.second})) << h.n;
  }
}

TEST(CliPictureFolders, ExportGoesOnPastFilesThatFail) {
  TempDir dir;
  const auto in = dir / "Картинки";
  fs::create_directory(in);
  WriteFile(in / "000.gpf", PictureFile(kGpfMagic, 2, 1, 0x05, Hex("E0 1C")));
  // Type 0x03 is outside the known list, while the size and data match those of the good picture
  // 000, so the type alone is at fault.
  WriteFile(in / "001.gpf", PictureFile(kGpfMagic, 2, 1, 0x03, Hex("E0 1C")));
  WriteFile(in / "002.gpf", PictureFile(kGpfMagic, 0, 1, 0x85, Hex("01 E0")));
  WriteFile(in / "003.gpf", Hex("47 72 61"));
  // Both this file and 004.gpf would become 004.png. The first one keeps the name and the second
  // is reported.
  WriteFile(in / "004.GPF2", PictureFile(kGpf2Magic, 8, 1, 0x01, Hex("0F")));
  WriteFile(in / "004.gpf", PictureFile(kGpfMagic, 1, 1, 0x05, Hex("E0")));
  // Neither GPF nor GPF2, so it is passed over without a message and left out of the total: seven
  // files stand here, six are counted.
  WriteFile(in / "заметки.txt", Hex("41"));
  const auto out = dir / "PNG";  // made by the command

  const CliRun run = RunCli({"png", PathText(in), PathText(out)});
  EXPECT_EQ(run.status, 1);
  const auto file = [&](const char* name) { return "Файл " + PathText(in / name); };
  // The name clash is expected ahead of the failures of 001 to 003, though its file sorts after
  // them. Four of the six pictures are reported, which leaves the 2 written.
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{
                file("004.gpf") + ": в тот же файл уже пишется " + PathText(out / "004.png") +
                    " (004.GPF2)",
                file("001.gpf") +
                    ": неизвестный тип картинки 0x03 (известны 0x01, 0x05, 0x07, 0x08, 0x0A, "
                    "0x85, 0x87, 0x88, 0x8A)",
                file("002.gpf") + ": у картинки нулевая ширина или высота",
                file("003.gpf") + " слишком короткий для файла GPF",
                "Записано файлов: 2 из 6",
            }));
  // A picture that fails must not leave an empty or partial PNG behind.
  EXPECT_EQ(FileNames(out), (std::vector<std::string>{"000.png", "004.png"}));
  const RgbaImage bits = LoadImage(out / "004.png");
  EXPECT_EQ(bits.rgba.size(), 8u * 4);
  // The data byte 0x0F is 0000 1111 with the highest bit as pixel 0: a clear bit is white and a
  // set bit black, so the colour changes between pixels 3 and 4. Index 3 * 4 is the red byte of
  // pixel 3.
  EXPECT_EQ(bits.rgba[3 * 4], 255);  // pixel 3 white
  EXPECT_EQ(bits.rgba[4 * 4], 0);    // pixel 4 black

  const auto empty = dir / "Пусто";
  fs::create_directory(empty);
  const CliRun none = RunCli({"png", PathText(empty), PathText(out)});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "В папке " + PathText(empty) + " нет файлов GPF и GPF2\n");
}

TEST(CliPictureFolders, ImportTakesTypeAndKindFromThePictureItReplaces) {
  struct Target {
    const char* name;
    Bytes file;
  };
  struct Written {
    const char* name;
    std::string_view magic;
    std::uint8_t type, second;
  };
  struct Case {
    const char* what;
    std::vector<Target> targets;  // picture files standing in the output folder
    // Extra arguments put after the two folders; besides --type this also carries --no-overwrite.
    std::vector<std::string> type;
    int status;
    std::vector<std::string> lines;  // {out} stands for the output folder, {in} for the input
    // Files the run must have written, with the header expected in them. A target missing from
    // this list must keep its bytes.
    std::vector<Written> written;
  };
  Bytes gpf2Of0A = PictureFile(kGpf2Magic, 1, 1, 0x0A, Hex("01 02 03 04"));
  // A value other than 0 tells a second byte carried over from the replaced picture from the 0
  // that a new picture gets.
  gpf2Of0A[25] = 0x42;
  // Every case imports the same two PNGs, 000 and 001. In the first, 001.gpf is a single set bit,
  // which is black like 001.png, so it is left as it was and only 000.gpf2 is written. In the
  // second, 001 has no picture to replace and takes its kind from the folder: 000.gpf2 and 002.gpf
  // are mixed, so it becomes GPF.
  const Case cases[] = {
      {"type, kind and second byte of the picture replaced; one showing the same kept",
       {{"000.gpf2", gpf2Of0A}, {"001.gpf", PictureFile(kGpfMagic, 1, 1, 0x01, Hex("80"))}},
       {},
       0,
       {"Файл 000.gpf2 уже существует и будет перезаписан",
        "Записано файлов: 1 из 2, оставлено как были (картинка та же): 1"},
       {{"000.gpf2", kGpf2Magic, 0x0A, 0x42}}},
      {"--type over the picture's type; a new picture beside both kinds is GPF",
       {{"000.gpf2", gpf2Of0A}, {"002.gpf", PictureFile(kGpfMagic, 1, 1, 0x85, Hex("01 E0"))}},
       {"--type", "0x87"},
       0,
       {"Файл 000.gpf2 уже существует и будет перезаписан", "Записано файлов: 2 из 2"},
       {{"000.gpf2", kGpf2Magic, 0x87, 0x42}, {"001.gpf", kGpfMagic, 0x87, 0}}},
      {"new pictures beside GPF2 pictures alone are GPF2",
       {{"005.gpf2", gpf2Of0A}},
       {"--type", "0x05"},
       0,
       {"Записано файлов: 2 из 2"},
       {{"000.gpf2", kGpf2Magic, 0x05, 0}, {"001.gpf2", kGpf2Magic, 0x05, 0}}},
      {"--type 16 is the compressed 16 bits",
       {},
       {"--type", "16"},
       0,
       {"Записано файлов: 2 из 2"},
       {{"000.gpf", kGpfMagic, 0x88, 0}, {"001.gpf", kGpfMagic, 0x88, 0}}},
      {"no picture to replace and no --type",
       {{"000.gpf", PictureFile(kGpfMagic, 1, 1, 0x85, Hex("01 E0"))}},
       {},
       1,
       {"Файл 000.gpf уже существует и будет перезаписан",
        "Файл {in}/001.png: в папке вывода нет картинки того же имени, а тип не задан",
        "Записано файлов: 1 из 2"},
       {{"000.gpf", kGpfMagic, 0x85, 0}}},
      {"--no-overwrite: the warning alone, nothing written",
       {{"000.gpf2", gpf2Of0A}},
       {"--type", "8", "--no-overwrite"},
       1,
       {"Файл 000.gpf2 уже существует и будет перезаписан"},
       {}},
      {"two pictures of one stem, one of an unknown type",
       {{"000.gpf", PictureFile(kGpfMagic, 1, 1, 0x85, Hex("01 E0"))},
        {"000.gpf2", gpf2Of0A},
        {"001.gpf", PictureFile(kGpfMagic, 1, 1, 0x03, Hex("01 E0"))}},
       {},
       1,
       {"Файл {in}/000.png: в папке вывода две картинки того же имени, 000.gpf и 000.gpf2",
        "Файл {in}/001.png: тип не задан, а у картинки {out}/001.gpf тип неизвестен (0x03)",
        "Записано файлов: 0 из 2"},
       {}},
  };
  TempDir dir;
  const auto in = dir / "PNG";
  fs::create_directory(in);
  // Opaque red, then blue at alpha 51. The partly transparent pixel is what the last check of this
  // test looks for.
  WriteFile(in / "000.png", EncodePng(RgbaImage{2, 1, {255, 0, 0, 255, 0, 0, 255, 51}, true}));
  WriteFile(in / "001.png", EncodePng(RgbaImage{1, 1, {0, 0, 0, 255}, true}));
  // Numbers the output folders by the order of the cases. The check after the loop reads folder 0,
  // so the first case has to stay first.
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto out = dir / ("Вывод " + std::to_string(k++));
    fs::create_directory(out);
    for (const Target& t : c.targets) WriteFile(out / t.name, t.file);
    std::vector<std::string> arguments = {"import", PathText(in), PathText(out)};
    arguments.insert(arguments.end(), c.type.begin(), c.type.end());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    std::vector<std::string> lines;
    // Taken by value because the marks are replaced in the copy.
    for (std::string line : c.lines) {
      // The marks with a slash go before the bare {out}; otherwise {out} would match first and
      // leave the slash of the table in the text.
      for (const auto& [mark, path] :
           {std::pair{std::string("{out}/"), out}, {"{in}/", in}, {"{out}", out}}) {
        // Appending an empty name to a path adds the platform's own separator, so {in}/001.png
        // also matches where that is a backslash.
        const std::string text = PathText(mark.ends_with('/') ? path / "" : path);
        if (const auto at = line.find(mark); at != std::string::npos) {
          line.replace(at, mark.size(), text);
        }
      }
      lines.push_back(line);
    }
    EXPECT_EQ(Lines(run.out), lines);
    // What was not written is as it was.
    for (const Target& t : c.targets) {
      // Finds whether the run was meant to replace this target; if not, its bytes are compared
      // below.
      const bool written = std::any_of(c.written.begin(), c.written.end(), [&](const Written& w) {
        return t.name == std::string(w.name);
      });
      if (!written) {
        EXPECT_EQ(ReadWholeFile(out / t.name), t.file) << t.name;
      }
    }
    // The loop above covers the files that stood here before; the count shows that no new one was
    // added.
    if (c.written.empty()) {
      EXPECT_EQ(FileNames(out).size(), c.targets.size());
    }
    // The files are read back from disk, so the kind and both pType bytes are checked as stored,
    // not as reported by the command.
    for (const Written& w : c.written) {
      const auto picture = DecodeRawPicture(ReadWholeFile(out / w.name));
      ASSERT_TRUE(picture) << w.name;
      EXPECT_EQ(picture->header.gpfType, w.magic) << w.name;
      EXPECT_EQ(picture->header.pType, (std::array<std::uint8_t, 2>{w.type, w.second})) << w.name;
    }
  }
  // The 32-bit picture keeps alpha 51 and the colour under it.
  const auto kept = DecodePictureRgba(ReadWholeFile(dir / "Вывод 0" / "000.gpf2"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->rgba, (Bytes{255, 0, 0, 255, 0, 0, 255, 51}));
}

// Stems match without regard to ASCII case, as Windows names files: 00c.png replaces 00C.GPF.
TEST(CliPictureFolders, ImportMatchesStemsInAnyLetterCase) {
  TempDir dir;
  const auto in = dir / "PNG";
  const auto out = dir / "Картинки";
  fs::create_directory(in);
  fs::create_directory(out);
  WriteFile(in / "00c.png", EncodePng(RgbaImage{1, 1, {255, 0, 0, 255}, true}));
  WriteFile(out / "00C.GPF", PictureFile(kGpfMagic, 1, 1, 0x05, Hex("1C")));
  const CliRun run = RunCli({"import", PathText(in), PathText(out)});
  EXPECT_EQ(run.status, 0) << run.out;
  // Where file names are case-sensitive, a missed match would leave a second file beside 00C.GPF.
  // The old name must also keep its letter case.
  EXPECT_EQ(FileNames(out), std::vector<std::string>{"00C.GPF"});
  const auto picture = DecodeRawPicture(ReadWholeFile(out / "00C.GPF"));
  ASSERT_TRUE(picture);
  // Red at 8 bits is the top three bits, 0xE0. The picture held 0x1C before, so this also shows
  // that it was rewritten, with its type 0x05 taken over.
  EXPECT_EQ(picture->pixels, std::vector<RawPixel>{0xE0});
}

}  // namespace
}  // namespace kestrel::testing

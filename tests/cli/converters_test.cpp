// kestrel-cli spc3, convert and bmp as processes: the dialogs answered from the arguments, the
// messages on stdout, the exit status.

#include <gtest/gtest.h>

#include <fstream>

#include "cli_process.h"
#include "core/file_io.h"
#include "formats/gpf_header.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

constexpr char kBmpNotice[] =
    "Умеет конвертировать только 8bit, 16bit GPFки\n24bit - косяк с полупрозрачностью\n";

TEST(CliConvert, ConvertsBothWaysAndWarnsBeforeReplacing) {
  TempDir dir;
  // A picture of the builder's, in the GPF2 kind, as extraction writes it for E71.
  const Bytes gpf2 = FullflashBuilder("E71").PictureFile(1);
  const auto input = dir / "001.gpf2";
  const auto gpf = dir / "Картинка 001.gpf";
  const auto back = dir / "обратно.gpf2";
  WriteFile(input, gpf2);

  CliRun run = RunCli({"convert", PathText(input), PathText(gpf)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Типа всё гуд\n");
  EXPECT_EQ(run.err, "");
  const Bytes converted = ReadWholeFile(gpf);
  ASSERT_EQ(converted.size(), gpf2.size());
  EXPECT_EQ(ToText(Bytes(converted.begin(), converted.begin() + 16)), kGpfMagic);

  run = RunCli({"convert", PathText(gpf), PathText(back)});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadWholeFile(back), gpf2);

  // Again onto the existing file: the warning names the whole path, then the file is replaced.
  run = RunCli({"convert", PathText(gpf), PathText(back)});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "Файл " + PathText(back) + " уже существует и будет перезаписан\n" + "Типа всё гуд\n");
}

TEST(CliConvert, AMissingOrShortInputEndsWithStatus1AndItsMessage) {
  TempDir dir;
  const auto shortFile = dir / "short.gpf";
  WriteText(shortFile, "GraphicPatch");
  for (const auto& input : {dir / "нет такого.gpf", shortFile}) {
    SCOPED_TRACE(PathText(input));
    const auto output = dir / "out.gpf2";
    const CliRun run = RunCli({"convert", PathText(input), PathText(output)});
    EXPECT_EQ(run.status, 1);
    // One message, naming the input.
    EXPECT_NE(run.out.find(PathText(input)), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    EXPECT_FALSE(std::filesystem::exists(output));
  }
}

TEST(CliBmp, WritesTheBitmapAfterTheNoticeOnTwoLines) {
  TempDir dir;
  // 2 x 2 pixels, type 0x85: a red run of 2, then a green and a blue pixel; the zero fill
  // ends the data.
  const auto input = dir / "картинка.gpf";
  const auto output = dir / "картинка.bmp";
  const Bytes data = {0x02, 0xE0, 0xFE, 0x1C, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  WriteFile(input, PictureFile(kGpfMagic, 2, 2, 0x85, data));

  const CliRun run = RunCli({"bmp", PathText(input), PathText(output)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, std::string(kBmpNotice) + "Типа всё гуд\n");
  const Bytes bmp = ReadWholeFile(output);
  ASSERT_EQ(bmp.size(), 70u);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
}

TEST(CliBmp, RefusesAPictureTypeItCannotDecode) {
  TempDir dir;
  const auto input = dir / "картинка.gpf";
  const auto output = dir / "картинка.bmp";
  WriteFile(input, PictureFile(kGpfMagic, 2, 2, 0x99, Bytes(16, 0x11)));

  const CliRun run = RunCli({"bmp", PathText(input), PathText(output)});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, std::string(kBmpNotice) + "Это не 8, 16 или 18битная GPF!\n");
  EXPECT_FALSE(std::filesystem::exists(output));
}

// OUTDIR is made when missing.
TEST(CliSpc3, WritesBothKindsIntoOutdir) {
  TempDir dir;
  const auto patch = dir / "патч.vkp";
  const auto outdir = dir / "Картинки" / "из патча";
  // Picture 26: 0x1A x 0x2B, type 0x85, data 11 22 up to the end marker.
  WriteText(patch,
            "; a picture\r\n"
            "; ##### Picture 26 \r\n"
            "A0F80024: 0000000000000000 1A2B850000000000\r\n"
            "skipped\r\n"
            "A0123450: 00000000 11220F0F\r\n"
            "after the end marker\r\n");

  const CliRun run = RunCli({"spc3", PathText(patch), PathText(outdir)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Типа всё гуд\n");
  Bytes data = {0x11, 0x22};
  data.resize(16, 0);
  EXPECT_EQ(ReadWholeFile(outdir / "01A.gpf"), PictureFile(kGpfMagic, 0x1A, 0x2B, 0x85, data));
  EXPECT_EQ(ReadWholeFile(outdir / "01A.gpf2"), PictureFile(kGpf2Magic, 0x1A, 0x2B, 0x85, data));
  // Nothing else: the dialog's default name "xxx.gpf" only carried the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outdir),
                          std::filesystem::directory_iterator()),
            2);
}

TEST(CliSpc3, AModelNamesThePicturesByTheirPlacesInItsTable) {
  TempDir dir;
  const auto patch = dir / "патч.vkp";
  // Marked 697 and 698, their entries are pictures 701 and 698 of the C75's table.
  WriteText(patch,
            "; ##### Picture 697, 698 #####\n"
            "00F8160C: 0000000000000000 0101850000000000\n"
            "00F815F4: 0000000000000000 0201850000000000\n"
            "\n");
  for (const bool model : {false, true}) {
    SCOPED_TRACE(model ? "--model C75" : "no model");
    const auto outdir = dir / (model ? "с моделью" : "без модели");
    std::filesystem::create_directory(outdir);
    std::vector<std::string> args = {"spc3", PathText(patch), PathText(outdir)};
    if (model) args.insert(args.end(), {"--model", "C75"});
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, model ? "Номера картинок в патче не совпадают с их местами в таблице "
                               "модели C75, файлы названы по таблице: номер в патче 697, в "
                               "таблице 701\nТипа всё гуд\n"
                             : "Типа всё гуд\n");
    EXPECT_TRUE(std::filesystem::exists(outdir / (model ? "2BD.gpf2" : "2B9.gpf2")));
  }
}

TEST(CliSpc3, AMissingPatchEndsWithStatus1AndItsMessage) {
  TempDir dir;
  const auto patch = dir / "нет.vkp";
  const CliRun run = RunCli({"spc3", PathText(patch), PathText(dir.path())});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(PathText(patch)), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kestrel::testing

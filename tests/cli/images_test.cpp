// kestrel-cli png and import as processes: a picture out as PNG and back in as GPF or GPF2.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "cli_process.h"
#include "convert/picture_decoder.h"
#include "core/file_io.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

TEST(CliImages, PictureOutAsPngAndBackInBothKinds) {
  TempDir dir;
  // Picture 1 of the builder is of type 0x88 (16 bits a pixel).
  const FullflashBuilder ff("C75");
  ASSERT_EQ(ff.picture(1).pType[0], kType16Bit);
  const auto gpf = dir / "001.gpf";
  WriteFile(gpf, ff.PictureFile(1));
  const auto png = dir / "Картинка 001.png";

  CliRun run = RunCli({"png", PathText(gpf), PathText(png)});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Типа всё гуд\n");

  // --type 16 and the type code 0x88 are the same type.
  for (const auto& [name, type] : {std::pair{"обратно.gpf", "16"}, {"обратно.gpf2", "0x88"}}) {
    const auto back = dir / name;
    run = RunCli({"import", PathText(png), PathText(back), "--type", type});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Типа всё гуд\n");
    const auto before = DecodeRawPicture(ReadWholeFile(gpf));
    const auto after = DecodeRawPicture(ReadWholeFile(back));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->pixels, before->pixels);
    EXPECT_EQ(after->header.gpfType, std::string(name).ends_with("2") ? kGpf2Magic : kGpfMagic);
  }
}

// A picture put back over a picture file keeps that file's type without --type, and the second
// pType byte in either case, as folder import does.
TEST(CliImages, ImportOverAPictureFileKeepsItsTypeAndSecondPTypeByte) {
  TempDir dir;
  const FullflashBuilder ff("E71");
  ASSERT_EQ(ff.picture(1).pType[0], kType16Bit);
  const auto gpf = dir / "001.gpf2";
  WriteFile(gpf, ff.PictureFile(1));
  const auto png = dir / "001.png";
  ASSERT_EQ(RunCli({"png", PathText(gpf), PathText(png)}).status, 0);
  struct Case {
    std::vector<std::string> type;  // the --type arguments
    std::array<std::uint8_t, 2> pType;
  };
  for (const Case& c : {Case{{}, {kType16Bit, 0x5A}}, Case{{"--type", "32"}, {0x8A, 0x5A}}}) {
    SCOPED_TRACE(c.type.empty() ? "without --type" : "--type 32");
    // The existing picture: its type and a second pType byte of its own.
    Bytes existing = ff.PictureFile(1);
    GpfHeader header = ParseGpfHeader(existing.data());
    header.pType[1] = 0x5A;
    const auto encoded = EncodeGpfHeader(header);
    std::copy(encoded.begin(), encoded.end(), existing.begin());
    WriteFile(gpf, existing);
    std::vector<std::string> arguments = {"import", PathText(png), PathText(gpf)};
    arguments.insert(arguments.end(), c.type.begin(), c.type.end());
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto after = DecodeRawPicture(ReadWholeFile(gpf));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->header.pType, c.pType);
    EXPECT_EQ(after->header.gpfType, kGpf2Magic);
  }
}

TEST(CliImages, ErrorsAndUsage) {
  TempDir dir;
  const auto missing = dir / "нет.png";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"import", PathText(missing), PathText(dir / "x.gpf"), "--type", "16"},
       1,
       "Не удалось открыть файл " + PathText(missing) + "\n"},
      {{"png", PathText(dir / "нет.gpf"), PathText(dir / "x.png")},
       1,
       "Не удалось открыть файл " + PathText(dir / "нет.gpf") + "\n"},
      {{"import", PathText(missing), PathText(dir / "x.gpf"), "--type", "24"}, 2, ""},
      {{"import", PathText(missing), PathText(dir / "x.gpf"), "--type", "0x03"}, 2, ""},
      {{"import", PathText(missing), PathText(dir / "x.gpf"), "--type", "0x"}, 2, ""},
      {{"import", PathText(missing), PathText(dir / "x.gpf"), "--type", "0x0A1"}, 2, ""},
      {{"import", PathText(missing), PathText(dir / "x.gpf")}, 2, ""},
  };
  for (const Case& c : cases) {
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.status == 2) {
      EXPECT_NE(run.err.find("import"), std::string::npos) << run.err;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "x.gpf"));
}

}  // namespace
}  // namespace kestrel::testing

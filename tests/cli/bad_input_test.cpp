// kestrel-cli with outputs that are not plain files: the standard output (through a pipe or
// redirected to a file) and a full disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "cli_process.h"
#include "core/file_io.h"
#include "fault_fixtures.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

// A 2 x 2 picture of type 0x85 and the bitmap that it gives.
const Bytes kPicture = [] {
  const auto header = EncodeGpfHeader({std::string(kGpfMagic), 2, 2, {0x85, 0}});
  Bytes file(header.begin(), header.end());
  const Bytes data = {0x02, 0xE0, 0xFE, 0x1C, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  file.insert(file.end(), data.begin(), data.end());
  return file;
}();

void Write(const fs::path& path, const Bytes& bytes) {
  OutputFile out(path);
  out.Write(bytes);
  out.Commit();
}

#ifndef _WIN32
Bytes Bitmap() { return BitmapOf(kPicture); }

std::string Quoted(const fs::path& path) { return "'" + PathText(path) + "'"; }

TEST(CliOutputs, BitmapOnStdoutComesAloneThroughAPipe) {
  TempDir dir;
  const fs::path picture = dir / "Картинка.gpf";
  const fs::path err = dir / "сообщения.txt";
  Write(picture, kPicture);
  // The messages go to stderr, so the pipe carries the bitmap and nothing else.
  const std::string command = std::string("'") + KESTREL_CLI_PATH + "' bmp " + Quoted(picture) +
                              " /dev/stdout 2>" + Quoted(err);
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  Bytes received;
  std::uint8_t chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
    received.insert(received.end(), chunk, chunk + n);
  }
  EXPECT_EQ(::pclose(pipe), 0);
  EXPECT_EQ(received, Bitmap());
  EXPECT_NE(ToText(ReadWholeFile(err)).find("Типа всё гуд"), std::string::npos);
}

#endif

TEST(CliOutputs, BitmapOnAFullDiskEndsWithStatus1AndNamesIt) {
  TempDir dir;
  const fs::path picture = dir / "Картинка.gpf";
  const fs::path device = dir / "полный диск.bmp";
  Write(picture, kPicture);
  if (!MakeFullDevice(device)) GTEST_SKIP() << "cannot make a device node here";
  const CliRun run = RunCli({"bmp", PathText(picture), PathText(device)});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Не удалось записать файл " + PathText(device) + ": на диске нет места"),
            std::string::npos)
      << run.out;
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
  EXPECT_EQ(ReadWholeFile(picture), kPicture);
}

}  // namespace
}  // namespace kestrel::testing

// kestrel-cli on small or sparse files that claim gigabytes, run with its address space limited
// to 256 MiB: each is refused with its message and status 1, nothing is written, and the run
// stays within the limit (a reader that believed the file would fail to allocate or be killed).

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/codecs.h"
#include "core/file_io.h"
#include "fullflash_builder.h"
#include "picture_fixture.h"
#include "temp_dir.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kLimitKiB = 256 << 10;

std::string Quoted(const fs::path& path) { return "'" + PathText(path) + "'"; }

struct LimitedRun {
  int status = -1;
  std::string out;
};

// kestrel-cli with these arguments under `ulimit -v`, its stdout and stderr in one file. (This
// and the fixture writers below go unused in a sanitized build, whose tests skip themselves.)
[[maybe_unused]] LimitedRun RunLimited(const std::vector<std::string>& arguments,
                                       const fs::path& log, int limitKiB = kLimitKiB) {
  std::string command = "ulimit -v " + std::to_string(limitKiB) + "; exec '" KESTREL_CLI_PATH "'";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " </dev/null >" + Quoted(log) + " 2>&1";
  const int status = std::system(command.c_str());
  LimitedRun run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.out = ToText(ReadWholeFile(log));
  return run;
}

void Append32(std::ofstream& out, std::uint32_t value) {
  const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 8), static_cast<char>(value)};
  out.write(bytes, 4);
}

void Chunk(std::ofstream& out, const char* type, const Bytes& data) {
  Append32(out, static_cast<std::uint32_t>(data.size()));
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  out.write(type, 4);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  Append32(out, static_cast<std::uint32_t>(crc));
}

// A 255 x 255 RGBA PNG whose data inflate to `inflated` bytes of zeros, deflated as it is
// written so that neither the zeros nor the whole file are ever held.
[[maybe_unused]] void WritePngBomb(const fs::path& path, std::uint64_t inflated) {
  std::ofstream out(path, std::ios::binary);
  out.write("\x89PNG\r\n\x1a\n", 8);
  Chunk(out, "IHDR", {0, 0, 0, 255, 0, 0, 0, 255, 8, 6, 0, 0, 0});
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const Bytes zeros(1 << 20, 0);
  Bytes chunk(1 << 16);
  for (std::uint64_t left = inflated;;) {
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
    left -= take;
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = static_cast<uInt>(take);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      result = deflate(&z, flush);
      const std::size_t made = chunk.size() - z.avail_out;
      if (made > 0) Chunk(out, "IDAT", Bytes(chunk.begin(), chunk.begin() + made));
    } while (z.avail_out == 0);
    if (result == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  Chunk(out, "IEND", {});
}

// A file of `head` followed by zeros up to `size`, sparse: it takes no room on the disk.
[[maybe_unused]] void WriteSparse(const fs::path& path, const Bytes& head, std::uint64_t size) {
  WriteFile(path, head);
  fs::resize_file(path, size);
}

TEST(CliMemoryLimits, FilesClaimingGigabytesAreRefusedWithinALimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  TempDir dir;
  const fs::path bomb = dir / "бомба.png";
  WritePngBomb(bomb, std::uint64_t{1} << 30);
  ASSERT_LT(fs::file_size(bomb), 4u << 20);
  const FullflashBuilder ff("C75");
  const fs::path bigGpf = dir / "большой.gpf";
  WriteSparse(bigGpf, ff.PictureFile(1), std::uint64_t{4} << 30);
  const fs::path bigPng = dir / "большой.png";
  WriteSparse(bigPng, Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, std::uint64_t{4} << 30);
  const fs::path out = dir / "Вывод";
  fs::create_directory(out);

  const std::string tooLongGpf = "Файл " + PathText(bigGpf) + " слишком длинный для файла GPF";
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // the last line of the output
  };
  const Case cases[] = {
      {{"import", PathText(bomb), PathText(out / "x.gpf"), "--type", "16"},
       "Не удалось прочитать изображение " + PathText(bomb) +
           ": данных в нём больше, чем умещается в его размер"},
      {{"import", PathText(bigPng), PathText(out / "x.gpf"), "--type", "16"},
       "Не удалось прочитать изображение " + PathText(bigPng) +
           ": файл длиннее, чем бывает картинка 255 x 255 точек"},
      {{"info", PathText(bigGpf)}, tooLongGpf},
      {{"png", PathText(bigGpf), PathText(out / "x.png")}, tooLongGpf},
      {{"bmp", PathText(bigGpf), PathText(out / "x.bmp")}, tooLongGpf},
      {{"convert", PathText(bigGpf), PathText(out / "x.gpf2")}, tooLongGpf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    const LimitedRun run = RunLimited(c.arguments, dir / "вывод.txt");
    EXPECT_EQ(run.status, 1) << run.out;
    const auto end = run.out.find_last_not_of('\n');
    const std::string last = run.out.substr(0, end + 1).substr(run.out.rfind('\n', end) + 1);
    EXPECT_EQ(last, c.message) << run.out;
    EXPECT_TRUE(fs::is_empty(out));
  }
  EXPECT_EQ(fs::file_size(bigGpf), std::uint64_t{4} << 30);
#endif
}

std::string Hex2(std::uint8_t byte) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 15]};
}

// A patch that writes one picture of 255 x `rows` 4-byte pixels (260 KB for 255 rows) once,
// then names it in `markers` markers, each with the entry line that points at it: all of them
// picture 0, or pictures 1 to `markers` when `numbered` (the first, 1, twice).
[[maybe_unused]] std::string OnePictureManyMarkers(int markers, std::uint8_t rows = 255,
                                                   bool numbered = false) {
  const std::string entry = "A0F80024: 0000000000000000 FF" + Hex2(rows) + "8A006C2BF8A0\r\n";
  std::string text =
      "; ##### Picture " + std::string(numbered ? "1" : "0") + " #####\r\n" + entry + "; data\r\n";
  Bytes data;
  const std::size_t pixels = std::size_t{255} * rows;
  for (std::size_t packet = 0; packet < pixels / 128; ++packet) {
    data.push_back(0x80);  // 128 literal pixels
    data.insert(data.end(), 128 * 4, 0x11);
  }
  if (const std::size_t last = pixels % 128; last > 0) {
    data.push_back(static_cast<std::uint8_t>(256 - last));  // the last pixels
    data.insert(data.end(), last * 4, 0x22);
  }
  data.insert(data.end(), {0x0F, 0x0F});  // the end
  for (std::size_t at = 0; at < data.size(); at += 16) {
    const std::size_t take = std::min<std::size_t>(16, data.size() - at);
    std::string before, after;
    for (std::size_t i = 0; i < take; ++i) {
      before += "FF";
      after += Hex2(data[at + i]);
    }
    text += HexText(0xA0F82B6Cu + static_cast<std::uint32_t>(at), 8) + ": " + before + " " + after +
            "\r\n";
  }
  text += "\r\n";
  for (int n = 0; n < markers; ++n) {
    text += "; ##### Picture " + std::to_string(numbered ? n + 1 : 0) + " #####\r\n" + entry +
            ";\r\n\r\n";
  }
  return text;
}

// 8,000 markers naming one picture of 260 KB: one copy of it is kept (8,000 would take 2 GB).
TEST(CliMemoryLimits, MarkersNamingOnePictureKeepOneCopyOfIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  TempDir dir;
  const fs::path patch = dir / "патч.vkp";
  WriteFile(patch, ToBytes(OnePictureManyMarkers(8000)));
  const fs::path out = dir / "Вывод";
  fs::create_directory(out);
  const LimitedRun run = RunLimited({"spc3", PathText(patch), PathText(out)}, dir / "вывод.txt");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "Типа всё гуд\n");
  EXPECT_EQ(fs::file_size(out / "000.gpf"), 32u + 260624u);
  EXPECT_TRUE(fs::exists(out / "000.gpf2"));
#endif
}

// Hostile patches: memory goes with the bytes a patch writes and the pictures it gives, not with
// its lines or its markers. Each run leaves the patch and the output folder's earlier file as
// they were, and writes only the files of its pictures.
TEST(CliMemoryLimits, PatchesAreReadWithinALimit) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  TempDir dir;
  const fs::path emptyLines = dir / "пустые строки.vkp";
  {
    // 50 MB of line ends: kept line by line at 80 bytes each, 4 GB.
    std::ofstream out(emptyLines, std::ios::binary);
    const std::string block(1 << 20, '\n');
    for (int i = 0; i < 50; ++i)
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const fs::path numbered = dir / "8000 номеров.vkp";
  // A 10 KB picture named by 8,000 numbers: a copy for each, 80 MB.
  WriteFile(numbered, ToBytes(OnePictureManyMarkers(8000, 10, true)));
  const fs::path longNumber = dir / "длинный номер.vkp";
  WriteFile(longNumber, ToBytes("; ##### Picture " + std::string(10 << 20, '7') + " #####\r\n" +
                                OnePictureManyMarkers(1, 10).substr(25)));
  struct Case {
    const char* what;
    fs::path patch;
    int limitKiB;
    int status;
    std::string message;  // the whole output
    int pictures;         // numbered 1 up, each as GPF and GPF2; 0: none
  };
  const Case cases[] = {
      {"50 MB of empty lines", emptyLines, 128 << 10, 1, "В патче нет картинок\n", 0},
      {"8,000 markers of their own numbers naming one picture", numbered, 64 << 10, 0,
       "Типа всё гуд\n", 8000},
      {"a marker number of 10 million digits", longNumber, 64 << 10, 1,
       "Номер картинки 777777777777... в патче длиннее номеров картинок любой модели\n", 0},
  };
  const Bytes earlier = ToBytes("старый файл");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path out = dir / "Вывод";
    fs::remove_all(out);
    fs::create_directory(out);
    WriteFile(out / "000.gpf", earlier);
    const std::uintmax_t patchSize = fs::file_size(c.patch);
    const LimitedRun run =
        RunLimited({"spc3", PathText(c.patch), PathText(out)}, dir / "вывод.txt", c.limitKiB);
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_EQ(run.out, c.message);
    EXPECT_EQ(fs::file_size(c.patch), patchSize);
    // Picture 0 is the first marker's only where every marker names it: here never.
    EXPECT_EQ(ReadWholeFile(out / "000.gpf"), earlier);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out)) ++files;
    EXPECT_EQ(files, 1u + 2u * static_cast<std::size_t>(c.pictures));
    if (c.pictures > 0) {
      const Bytes first = ReadWholeFile(out / "001.gpf");
      EXPECT_EQ(first.size(), 32u + 10224u);
      EXPECT_EQ(ReadWholeFile(out / (PictureFileStem(c.pictures) + ".gpf")), first);
    }
  }
#endif
}

}  // namespace
}  // namespace kestrel::testing

#endif

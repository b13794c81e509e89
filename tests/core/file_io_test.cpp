#include "core/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "fault_fixtures.h"
#include "temp_dir.h"

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> Listing(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// A byte pattern that differs at every offset of a few MiB, so a misplaced block shows.
std::uint8_t PatternAt(std::uint64_t offset) {
  return static_cast<std::uint8_t>((offset * 7) ^ (offset >> 11));
}

Bytes Pattern(std::size_t size) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = PatternAt(i);
  return bytes;
}

TEST(OutputFileTest, CommitReplacesAnEarlierFile) {
  TempDir dir;
  const fs::path path = dir / "000.gpf";
  WriteFile(path, ToBytes("an earlier, longer file"));

  OutputFile out(path);
  out.Write(ToBytes("new"));
  out.WriteZeros(3);
  EXPECT_EQ(out.written(), 6u);
  out.Commit();

  EXPECT_EQ(ReadWholeFile(path), (Bytes{'n', 'e', 'w', 0, 0, 0}));
  EXPECT_EQ(Listing(dir.path()), std::vector<fs::path>{"000.gpf"});
}

TEST(OutputFileTest, WithoutCommitNothingChangesAndNoTempFileIsLeft) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "earlier file" : "no earlier file");
    TempDir dir;
    const fs::path path = dir / "PIT_C75.bin";
    if (earlier) WriteFile(path, ToBytes("keep me"));
    {
      OutputFile out(path);
      out.Write(Pattern(100000));
    }
    if (earlier) {
      EXPECT_EQ(ReadWholeFile(path), ToBytes("keep me"));
      EXPECT_EQ(Listing(dir.path()), std::vector<fs::path>{"PIT_C75.bin"});
    } else {
      EXPECT_TRUE(Listing(dir.path()).empty());
    }
  }
}

TEST(WriteNewFileTest, AFailedWriteLeavesAnEarlierFileAndNoPartialFile) {
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "earlier file" : "no earlier file");
    TempDir dir;
    const fs::path path = dir / "Картинка 000.gpf";
    if (earlier) WriteFile(path, ToBytes("keep me"));
    {
      testing::FileSizeLimit limit(1000);
      if (!limit.active()) GTEST_SKIP() << "no file size limit on this platform";
      const Bytes big = Pattern(5000);
      EXPECT_THROW(WriteNewFile(path, big.data(), big.size()), KestrelError);
    }
    if (earlier) {
      EXPECT_EQ(ReadWholeFile(path), ToBytes("keep me"));
      EXPECT_EQ(Listing(dir.path()), std::vector<fs::path>{fs::path(path).filename()});
    } else {
      EXPECT_TRUE(Listing(dir.path()).empty());
    }
    const Bytes fresh = Pattern(300);
    WriteNewFile(path, fresh.data(), fresh.size());
    EXPECT_EQ(ReadWholeFile(path), fresh);
  }
}

TEST(OutputFileTest, PathsThatCannotBeCreatedThrowNamingTheFile) {
  TempDir dir;
  fs::create_directory(dir / "Картинки");
  for (const fs::path& path : {dir / "Картинки", dir / "нет/такой.bin"}) {
    try {
      OutputFile out(path);
      ADD_FAILURE() << "no error for " << PathText(path);
    } catch (const KestrelError& error) {
      EXPECT_NE(std::string(error.what()).find(PathText(path)), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(Listing(dir.path()), std::vector<fs::path>{PathFromText("Картинки")});
}

// Reads across the buffers' edges, larger than a buffer, at and past the end, back and forth
// between places: always the file's own bytes and never more than it holds.
TEST(InputFileTest, ReadAtNeverPassesTheEnd) {
  TempDir dir;
  constexpr std::size_t kMiB = 1u << 20;
  const std::size_t size = 3 * kMiB + kMiB / 2 + 123;
  const fs::path path = dir / "ff.bin";
  WriteFile(path, Pattern(size));
  InputFile in(path);
  ASSERT_EQ(in.size(), size);

  // In this order: each read starts from what the one before left in the buffer.
  struct Case {
    std::uint64_t offset;
    std::size_t n, got;
  };
  const Case cases[] = {
      {0, 16, 16},
      {kMiB - 5, 10, 10},   // across the end of what was buffered
      {kMiB + 20, 16, 16},  // inside what was buffered last
      // Starts in the buffer and goes on for more than a buffer's worth.
      {2 * kMiB - 10, kMiB + 100, kMiB + 100},
      {0, 5 * kMiB, size},        // more than the file
      {100, 2 * kMiB, 2 * kMiB},  // larger than the buffer
      {kMiB - 8, kMiB, kMiB},     // a buffer's worth from an unaligned start
      {size - 4, 16, 4},          // ends inside the read
      {size, 16, 0},              // at the end
      {size + 1000, 16, 0},       // past the end
      {0, 0, 0},
      {7, 100, 100},  // back to the start after reading the end
      // Back and forth between two places, then a third, then across from one into the other.
      {3 * kMiB, 16, 16},
      {8, 16, 16},
      {3 * kMiB + 40, 16, 16},
      {2 * kMiB, 16, 16},
      {20, 16, 16},
      {2 * kMiB + 30, 16, 16},
      {2 * kMiB - 100, 8000, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.n));
    const Bytes bytes = in.ReadAt(c.offset, c.n);
    ASSERT_EQ(bytes.size(), c.got);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != PatternAt(c.offset + i)) {
        ADD_FAILURE() << "wrong byte at " << c.offset + i;
        break;
      }
    }
  }
}

TEST(InputFileTest, MissingFileOrFolderThrowsNamingIt) {
  TempDir dir;
  const std::pair<fs::path, std::string> cases[] = {
      {dir / "нет.bin", "Не удалось открыть файл " + PathText(dir / "нет.bin")},
      {dir.path(), "Не удалось открыть файл " + PathText(dir.path()) + ": это папка, а не файл"},
  };
  for (const auto& [path, message] : cases) {
    try {
      InputFile in(path);
      ADD_FAILURE() << "no error for " << PathText(path);
    } catch (const KestrelError& error) {
      EXPECT_EQ(std::string(error.what()), message);
    }
  }
}

TEST(FileIoTest, FileSizeAndTheOverwriteRule) {
  TempDir dir;
  fs::create_directory(dir / "папка");
  struct Case {
    const char* name;
    std::optional<std::size_t> size;  // nullopt: no file is made
    bool longerThan2;
  };
  const Case cases[] = {
      {"нет.bin", std::nullopt, false},
      {"0.bin", 0, false},
      {"2.bin", 2, false},
      {"3.bin", 3, true},
      {"папка", std::nullopt, false},
  };
  for (const Case& c : cases) {
    const fs::path path = dir / c.name;
    if (c.size) WriteFile(path, Bytes(*c.size, 'x'));
    EXPECT_EQ(RegularFileSize(path), c.size) << c.name;
    EXPECT_EQ(ExistsLongerThan2Bytes(path), c.longerThan2) << c.name;
  }
}

TEST(FileIoTest, FolderOfKeepsThePathUpToItsLastSeparator) {
  struct Case {
    const char* chosen;
    const char* folder;
  };
  const Case cases[] = {
      {"/home/u/Картинки/xxx.bin", "/home/u/Картинки/"},
      {"/xxx.bin", "/"},
      {"a/b/", "a/b/"},
      {"xxx.bin", ""},
      {"", ""},
#ifdef _WIN32
      {"C:\\Картинки\\xxx.bin", "C:\\Картинки\\"},
      {"C:\\a/b\\c.bin", "C:\\a/b\\"},
#else
      {"a\\b.bin", ""},  // an ordinary character of a name here
      {"/x/a\\b.bin", "/x/"},
#endif
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathText(FolderOf(PathFromText(c.chosen))), c.folder) << c.chosen;
  }
}

TEST(FileIoTest, CyrillicPathsWorkThroughout) {
  TempDir dir;
  const fs::path folder = dir / "Картинки с пробелом";
  fs::create_directory(folder);
  const fs::path path = folder / PathFromText("Файл 000.gpf");
  EXPECT_EQ(PathFromText(PathText(path)), path);
  EXPECT_EQ(PathText(path.parent_path().filename()), "Картинки с пробелом");
  EXPECT_EQ(PathText(path.filename()), "Файл 000.gpf");

  OutputFile out(path);
  const Bytes bytes = Pattern(40);
  out.Write(bytes);
  out.Commit();

  EXPECT_EQ(RegularFileSize(path), 40u);
  EXPECT_EQ(ReadWholeFile(path), bytes);
  InputFile in(path);
  EXPECT_EQ(in.ReadAt(32, 100), Bytes(bytes.begin() + 32, bytes.end()));
  EXPECT_EQ(FolderOf(path) / PathFromText("Файл 000.gpf"), path);
}

}  // namespace
}  // namespace kestrel

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "fault_fixtures.h"
#include "temp_dir.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::MakeFullDevice;
using testing::OpenDescriptorCount;
using testing::SnapshotFiles;
using testing::TempDir;

const Bytes kGood = ToBytes("хороший файл, который нельзя потерять");
const Bytes kNew(300, 0x5A);

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The message of the KestrelError that `action` throws; "" when it throws none.
std::string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const KestrelError& error) {
    return error.what();
  }
  return "";
}

std::vector<fs::path> Names(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputFileReliability, CommitReplacesAndAbandonKeepsTheEarlierFile) {
  struct Case {
    const char* name;
    bool earlier;  // a file of the name stands before
    bool commit;
  };
  const Case cases[] = {{"replaced", true, true},
                        {"abandoned over an earlier file", true, false},
                        {"new", false, true},
                        {"new and abandoned", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path target = dir / "Картинки 1.gpf";
    if (c.earlier) WriteFile(target, kGood);
    {
      OutputFile out(target);
      out.Write(kNew);
      // Until the commit, the name holds the earlier file or nothing.
      if (c.earlier) {
        EXPECT_EQ(ReadWholeFile(target), kGood);
      } else {
        EXPECT_FALSE(fs::exists(target));
      }
      if (c.commit) out.Commit();
    }
    if (c.commit || c.earlier) {
      EXPECT_EQ(ReadWholeFile(target), c.commit ? kNew : kGood);
      EXPECT_EQ(Names(dir.path()), std::vector<fs::path>{target.filename()});
    } else {
      EXPECT_TRUE(Names(dir.path()).empty());
    }
  }
}

TEST(OutputFileReliability, WriteNewFileLeavesNoPartialFile) {
  // Written in one call: a full disk leaves the earlier file, or no file at all.
  for (const bool earlier : {true, false}) {
    SCOPED_TRACE(earlier ? "over an earlier file" : "new name");
    TempDir dir;
    const fs::path target = dir / "000.gpf";
    if (earlier) WriteFile(target, kGood);
    const auto before = OpenDescriptorCount();
    std::string message;
    {
      FileSizeLimit limit(64);
      if (!limit.active()) GTEST_SKIP() << "no file size limit here";
      message = ErrorOf([&] { WriteNewFile(target, kNew.data(), kNew.size()); });
    }
    EXPECT_EQ(message, "Не удалось записать файл " + PathText(target));
    if (earlier) {
      EXPECT_EQ(ReadWholeFile(target), kGood);
      EXPECT_EQ(Names(dir.path()), std::vector<fs::path>{target.filename()});
    } else {
      EXPECT_TRUE(Names(dir.path()).empty());
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
  }
}

TEST(OutputFileReliability, FailingWritesRemoveTheTemporaryFileAndKeepTheEarlierOne) {
  // Each case breaks the output in its own way after the file was created.
  struct Case {
    const char* name;
    std::function<void(OutputFile&, const fs::path& folder)> breakIt;
  };
  const Case cases[] = {
      {"disk full while writing",
       [](OutputFile& out, const fs::path&) {
         FileSizeLimit limit(64);
         if (!limit.active()) GTEST_SKIP() << "no file size limit here";
         out.Write(Bytes(100000, 1));
         out.Commit();
       }},
      {"disk full at the commit",
       [](OutputFile& out, const fs::path&) {
         out.Write(Bytes(100, 1));
         FileSizeLimit limit(64);
         if (!limit.active()) GTEST_SKIP() << "no file size limit here";
         out.Commit();
       }},
      {"folder gone before the commit",
       [](OutputFile& out, const fs::path& folder) {
         out.Write(kNew);
         fs::remove_all(folder);
         out.Commit();
       }},
  };
  for (const Case& c : cases) {
    for (const bool earlier : {true, false}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(earlier ? "over an earlier file" : "new name");
      TempDir dir;
      const fs::path folder = dir / "вывод папка";
      fs::create_directory(folder);
      const fs::path target = folder / "0F82B6C.bin";
      if (earlier) WriteFile(target, kGood);
      const auto before = OpenDescriptorCount();
      std::string message;
      {
        OutputFile out(target);
        message = ErrorOf([&] { c.breakIt(out, folder); });
        if (::testing::Test::IsSkipped()) return;
        // A failed file cannot be committed afterwards as if it were whole.
        EXPECT_NE(ErrorOf([&] { out.Commit(); }), "");
      }
      EXPECT_EQ(message.rfind("Не удалось записать файл " + PathText(target), 0), 0u) << message;
      if (fs::exists(folder) && earlier) {
        EXPECT_EQ(ReadWholeFile(target), kGood);
        EXPECT_EQ(Names(folder), std::vector<fs::path>{target.filename()});
      } else if (fs::exists(folder)) {
        EXPECT_TRUE(Names(folder).empty());
      }
      EXPECT_EQ(OpenDescriptorCount(), before);
    }
  }
}

TEST(OutputFileReliability, FinalPathsThatCannotBeCreated) {
  TempDir dir;
  WriteFile(dir / "файл", kGood);
  fs::create_directory(dir / "папка");
  const fs::path cases[] = {
      dir / "нет такой папки/000.gpf",  // folder missing
      dir / "файл/000.gpf",             // folder is a file
      dir / "папка",                    // the output is a folder
  };
  const auto before = SnapshotFiles(dir.path());
  const auto fdsBefore = OpenDescriptorCount();
  for (const fs::path& path : cases) {
    SCOPED_TRACE(PathText(path));
    EXPECT_EQ(ErrorOf([&] { OutputFile out(path); }), "Не удалось создать файл " + PathText(path));
  }
  EXPECT_EQ(SnapshotFiles(dir.path()), before);
  EXPECT_TRUE(fs::is_directory(dir / "папка"));
  EXPECT_EQ(OpenDescriptorCount(), fdsBefore);
}

TEST(OutputFileReliability, FullDiskDeviceIsWrittenInPlaceAndReportedAsFull) {
  TempDir dir;
  const fs::path device = dir / "полный диск";
  if (!MakeFullDevice(device)) GTEST_SKIP() << "cannot make a device node here";
  const auto before = OpenDescriptorCount();
  const std::string message = ErrorOf([&] {
    OutputFile out(device);
    out.Write(kNew);
    out.Commit();
  });
  EXPECT_EQ(message, "Не удалось записать файл " + PathText(device) + ": на диске нет места");
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
  EXPECT_EQ(Names(dir.path()), std::vector<fs::path>{device.filename()});
  EXPECT_EQ(OpenDescriptorCount(), before);
}

TEST(OutputFileReliability, TemporaryNameNeverTakesAUsersFile) {
  TempDir dir;
  const fs::path target = dir / "000.gpf";
  fs::path taken = target;
  taken += ".kestrel-tmp";
  WriteFile(taken, kGood);
  OutputFile out(target);
  out.Write(kNew);
  out.Commit();
  EXPECT_EQ(ReadWholeFile(target), kNew);
  EXPECT_EQ(ReadWholeFile(taken), kGood);
  EXPECT_EQ(Names(dir.path()).size(), 2u);
}

#ifdef __linux__

Bytes ReadAllFromPipe(const fs::path& pipe) {
  std::ifstream in(pipe, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(OutputFileReliability, ReplacedFileKeepsItsAccessRights) {
  TempDir dir;
  const fs::path target = dir / "PB_C75.bin";
  WriteFile(target, kGood);
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
  OutputFile out(target);
  out.Write(kNew);
  out.Commit();
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(OutputFileReliability, SymbolicLinkStaysAndItsTargetIsReplaced) {
  // The second link is what /dev/stdout is when the output is redirected to a file: a link
  // into /proc/self/fd.
  for (const bool throughDescriptor : {false, true}) {
    SCOPED_TRACE(throughDescriptor ? "descriptor link" : "plain link");
    TempDir dir;
    const fs::path real = dir / "настоящий.bmp";
    const fs::path link = dir / "ссылка на вывод";
    WriteFile(real, kGood);
    const int fd = throughDescriptor ? ::open(real.c_str(), O_WRONLY) : -1;
    fs::create_symlink(
        throughDescriptor ? fs::path("/proc/self/fd/" + std::to_string(fd)) : real.filename(),
        link);
    OutputFile out(link);
    out.Write(kNew);
    out.Commit();
    if (fd >= 0) ::close(fd);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(ReadWholeFile(real), kNew);
    EXPECT_EQ(Names(dir.path()).size(), 2u);
  }
}

TEST(OutputFileReliability, PipeIsWrittenInPlace) {
  TempDir dir;
  const fs::path pipe = dir / "труба";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Bytes received;
  std::thread reader([&] { received = ReadAllFromPipe(pipe); });
  {
    OutputFile out(pipe);
    out.Write(kNew);
    out.Commit();
  }
  reader.join();
  EXPECT_EQ(received, kNew);
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_EQ(Names(dir.path()), std::vector<fs::path>{pipe.filename()});
}

#endif

}  // namespace
}  // namespace kestrel

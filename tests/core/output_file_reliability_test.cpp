/*
 * Checks that output files appear whole or not at all, through OutputFile, OutputGroup and
 * WriteNewFile. Data goes to a temporary file, Commit puts it under the final name, and
 * destruction without a commit discards it; a device node is written in place instead. The tests
 * provoke full disks, vanished folders, unsuitable targets, competing writers and signals, then
 * look at the result from outside: file contents, the names left in the folder and the number of
 * open descriptors. Writers usually live in an inner block, because part of the clean-up happens
 * in their destructors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/file_io.h"
#include "fault_fixtures.h"
#include "temp_dir.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace kestrel {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::MakeFullDevice;
using testing::OpenDescriptorCount;
using testing::SnapshotFiles;
using testing::TempDir;

// Stands for the user's earlier file. It differs from kNew in length and content, so a mixture or
// a truncated file matches neither.
const Bytes kGood = ToBytes("хороший файл, который нельзя потерять");
// Longer than the 64 bytes that the size limit below allows, so writing it under that limit has to
// fail.
const Bytes kNew(300, 0x5A);

// Uses a plain stream rather than OutputFile, so the set-up does not depend on the code under
// test.
void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The message of the KestrelError that `action` throws; "" when it throws none.
std::string ErrorOf(const std::function<void()>& action) {
  // Other exception types are not caught here; they leave the helper and fail the test.
  try {
    action();
  } catch (const KestrelError& error) {
    return error.what();
  }
  return "";
}

// Sorted because directory_iterator gives no fixed order. Every entry is listed, whatever its
// name, so a forgotten temporary file shows up.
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
      // Without a commit, the end of this block is what discards the new data, so the folder is
      // examined after it.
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
      // The limit lasts for this block only, so it no longer applies when the results are checked.
      FileSizeLimit limit(64);
      if (!limit.active()) GTEST_SKIP() << "no file size limit here";
      message = ErrorOf([&] { WriteNewFile(target, kNew.data(), kNew.size()); });
    }
    // Compared whole: under the size limit the message ends after the path, while the full device
    // further down must also name a reason.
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
    // Receives a file that is already open and is expected to end in a KestrelError, whether from
    // Write or from Commit.
    std::function<void(OutputFile&, const fs::path& folder)> breakIt;
  };
  const Case cases[] = {
      {"disk full while writing",
       [](OutputFile& out, const fs::path&) {
         FileSizeLimit limit(64);
         if (!limit.active()) GTEST_SKIP() << "no file size limit here";
         // Far above 64 bytes. The error may come from this call or from the commit, as both run
         // inside the same ErrorOf.
         out.Write(Bytes(100000, 1));
         out.Commit();
       }},
      {"disk full at the commit",
       [](OutputFile& out, const fs::path&) {
         out.Write(Bytes(100, 1));
         // Set after the Write, so that call succeeds and the failure has to surface in Commit,
         // when 100 bytes meet a limit of 64.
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
      // A folder inside the temporary one, so a case can delete it without removing the test's own
      // directory.
      const fs::path folder = dir / "вывод папка";
      fs::create_directory(folder);
      const fs::path target = folder / "0F82B6C.bin";
      if (earlier) WriteFile(target, kGood);
      const auto before = OpenDescriptorCount();
      std::string message;
      {
        OutputFile out(target);
        message = ErrorOf([&] { c.breakIt(out, folder); });
        // GTEST_SKIP inside a case's lambda returns from the lambda alone, so the test itself has
        // to stop here.
        if (::testing::Test::IsSkipped()) return;
        // A failed file cannot be committed afterwards as if it were whole.
        EXPECT_NE(ErrorOf([&] { out.Commit(); }), "");
      }
      // rfind with position 0 asks whether the message starts with this text; what follows may
      // differ from cause to cause.
      EXPECT_EQ(message.rfind("Не удалось записать файл " + PathText(target), 0), 0u) << message;
      // When the case removed the folder there is nothing to inspect, and the message and
      // descriptor checks remain.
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

TEST(OutputFileReliability, FinalPathsThatCannotBeCreatedSayWhy) {
  TempDir dir;
  WriteFile(dir / "файл", kGood);
  fs::create_directory(dir / "папка");
  const std::string prefix = "Не удалось создать файл ";
  struct Case {
    fs::path path;
    std::string message;
  };
  // 304 characters, above the 255 bytes that common Linux file systems allow for one name.
  const fs::path longName = dir / (std::string(300, 'x') + ".gpf");
  std::vector<Case> cases = {
      {dir / "нет такой папки/000.gpf",
       testing::CannotCreateNoFolder(dir / "нет такой папки/000.gpf")},
      {dir / "файл/000.gpf", testing::CannotCreateFolderIsFile(dir / "файл/000.gpf")},
      {dir / "папка", testing::CannotCreateIsFolder(dir / "папка")},
      {longName, prefix + PathText(longName) + ": слишком длинное имя"},
  };
#ifdef __linux__
  // A pipe would keep the open waiting for a reader; a disk is never written over.
  ASSERT_EQ(::mkfifo((dir / "труба").c_str(), 0600), 0);
  cases.push_back({dir / "труба", prefix + PathText(dir / "труба") + ": это канал, а не файл"});
  // Making a block device needs privileges, so this case joins the list only where the call
  // succeeds.
  if (::mknod((dir / "диск").c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0) {
    cases.push_back({dir / "диск", prefix + PathText(dir / "диск") + ": это диск, а не файл"});
  }
#endif
  // Taken after the pipe and the device are made, so they belong to the state that must stay
  // unchanged.
  const auto before = SnapshotFiles(dir.path());
  const auto fdsBefore = OpenDescriptorCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(PathText(c.path));
    // Constructing the file must already fail, before anything is written or committed.
    EXPECT_EQ(ErrorOf([&] { OutputFile out(c.path); }), c.message);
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
  // symlink_status does not follow links, so a regular file or a link put in the device's place
  // would be noticed.
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status(device)));
  EXPECT_EQ(Names(dir.path()), std::vector<fs::path>{device.filename()});
  EXPECT_EQ(OpenDescriptorCount(), before);
}

// A copy of a file of several copy steps, written over at two places and then continued, holds
// the source with those bytes changed; a copy onto a full disk says so and leaves nothing.
TEST(OutputFileReliability, CopyOfAFileWrittenOverInPlaces) {
  TempDir dir;
  // 3 MiB and 123 bytes: the odd tail leaves a partial last step for any power-of-two step up to 1
  // MiB.
  Bytes source(3 * (1 << 20) + 123);
  // The second term shifts the pattern from one 4096-byte block to the next, so a neighbouring
  // block copied in its place is detected: byte 0 is 0, while byte 4096 is 28672 + 1, cut to 1.
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  WriteFile(dir / "исходный.bin", source);
  InputFile in(dir / "исходный.bin");
  const Bytes patch(5000, 0xA5);
  Bytes expected = source;
  std::copy(patch.begin(), patch.end(), expected.begin() + 10);
  // Straddles the 1 MiB mark: 100 bytes of the patch lie before it and 4900 after.
  std::copy(patch.begin(), patch.end(), expected.begin() + (1 << 20) - 100);
  expected.insert(expected.end(), kNew.begin(), kNew.end());
  {
    OutputFile out(dir / "копия.bin", Durability::kAlways);
    out.WriteCopy(in, 0);
    EXPECT_EQ(out.written(), source.size());
    out.WriteOver(10, patch.data(), patch.size());
    out.WriteOver((1 << 20) - 100, patch.data(), patch.size());
    // Must continue at the end of the copy, not behind the last patched place: expected has kNew
    // after the source's final byte.
    out.Write(kNew);
    out.Commit();
  }
  EXPECT_EQ(ReadWholeFile(dir / "копия.bin"), expected);

  const fs::path device = dir / "полный диск";
  if (!MakeFullDevice(device)) GTEST_SKIP() << "cannot make a device node here";
  const std::string message = ErrorOf([&] {
    OutputFile out(device);
    out.WriteCopy(in, 0);
    out.Commit();
  });
  EXPECT_EQ(message, "Не удалось записать файл " + PathText(device) + ": на диске нет места");
}

TEST(OutputFileReliability, TemporaryNameNeverTakesAUsersFileOrAnotherRunsOne) {
  TempDir dir;
  const fs::path target = dir / "000.gpf";
  fs::path taken = target;
  // Appends to the name without a separator, giving 000.gpf.kestrel-tmp. A user's file already has
  // that name and must survive.
  taken += ".kestrel-tmp";
  WriteFile(taken, kGood);
  // Two writers of one name at once, as two runs into one folder: neither writes into the
  // other's temporary file, and the one committed last wins whole.
  const Bytes other(500, 0x33);
  // Both files are open before either writes, so a shared temporary name would mix their data.
  OutputFile first(target);
  OutputFile second(target);
  first.Write(kNew);
  second.Write(other);
  first.Commit();
  EXPECT_EQ(ReadWholeFile(target), kNew);
  second.Commit();
  EXPECT_EQ(ReadWholeFile(target), other);
  EXPECT_EQ(ReadWholeFile(taken), kGood);
  // The target and the user's file. Both writers still exist here, so their temporary files must
  // be gone through Commit, not through destruction.
  EXPECT_EQ(Names(dir.path()).size(), 2u);
}

TEST(OutputFileReliability, GroupReplacesAllTogetherOrNothing) {
  const Bytes pit(24, 0x11);
  const Bytes pb(4000, 0x22);
  struct Case {
    const char* what;
    bool commit;
    bool failingMember;  // a member that cannot be created is added in the middle
  };
  const Case cases[] = {
      {"committed", true, false},
      {"dropped before Commit", false, false},
      {"a member that fails leaves the others to commit", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "PB.bin", kGood);
    WriteFile(dir / "PIT.bin", kGood);
    const auto fds = OpenDescriptorCount();
    {
      OutputGroup group;
      // Open hands back a file to be written by the caller, while Add takes the whole content in
      // one call; both wait for the group's Commit.
      group.Open(dir / "PB.bin").Write(pb);
      if (c.failingMember) {
        // The error reaches the caller, yet the group stays usable: the members before and after
        // it are still committed.
        EXPECT_NE(ErrorOf([&] { group.Add(dir / "нет папки/x.bin", pit.data(), pit.size()); }), "");
      }
      group.Add(dir / "PIT.bin", pit.data(), pit.size());
      group.Add(dir / "новый.bin", pit.data(), pit.size());
      if (c.commit) group.Commit();
    }
    EXPECT_EQ(ReadWholeFile(dir / "PB.bin"), c.commit ? pb : kGood);
    EXPECT_EQ(ReadWholeFile(dir / "PIT.bin"), c.commit ? pit : kGood);
    EXPECT_EQ(fs::exists(dir / "новый.bin"), c.commit);
    // Three names are PB.bin, PIT.bin and the new file. The failed member adds none, not even its
    // missing folder.
    EXPECT_EQ(Names(dir.path()).size(), c.commit ? 3u : 2u);  // no temporary file left
    EXPECT_EQ(OpenDescriptorCount(), fds);
  }
}

#ifdef __linux__

TEST(OutputFileReliability, ReplacedFileKeepsItsAccessRights) {
  TempDir dir;
  const fs::path target = dir / "PB_C75.bin";
  WriteFile(target, kGood);
  // Narrow rights on purpose: replacing the file must not open it to the group or to others.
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
    // Opened without O_TRUNC, so the earlier content stays. The descriptor must remain open until
    // the commit, since the link below leads through it.
    const int fd = throughDescriptor ? ::open(real.c_str(), O_WRONLY) : -1;
    // The plain link holds a bare file name, which is resolved against the link's own folder, not
    // the working directory.
    fs::create_symlink(
        throughDescriptor ? fs::path("/proc/self/fd/" + std::to_string(fd)) : real.filename(),
        link);
    OutputFile out(link);
    out.Write(kNew);
    out.Commit();
    if (fd >= 0) ::close(fd);
    // Had the link itself been replaced, this would be a regular file and the real one would still
    // hold the old content.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(ReadWholeFile(real), kNew);
    EXPECT_EQ(Names(dir.path()).size(), 2u);
  }
}

// A run interrupted while its outputs are written leaves no temporary file and no file under a
// final name; the process ends by the signal, as it would have.
TEST(OutputFileReliability, InterruptedRunRemovesItsTemporaryFiles) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    WriteFile(dir / "PB.bin", kGood);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child leaves both a group and a single file uncommitted, so both kinds must be cleaned
      // up. Death by a signal runs no destructors, so the clean-up cannot depend on them.
      OutputGroup group;
      group.Open(dir / "PB.bin").Write(kNew);
      group.Add(dir / "000.gpf", kNew.data(), kNew.size());
      OutputFile single(dir / "001.gpf");
      single.Write(kNew);
      ::raise(signal);
      ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit, even with an error code, fails here: a calling shell must be able to see that
    // the run was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(Names(dir.path()), std::vector<fs::path>{"PB.bin"});
    EXPECT_EQ(ReadWholeFile(dir / "PB.bin"), kGood);
  }
}

#endif

}  // namespace
}  // namespace kestrel

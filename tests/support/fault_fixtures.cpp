/*
 * Provokes output failures and checks what a command run leaves behind. MakeFullDevice and
 * FileSizeLimit make writes fail on Linux; elsewhere they report that they did nothing, so a test
 * can skip. NothingLost takes its snapshot and descriptor count when constructed, so it must be
 * created after the input files and before the run, with Check called afterwards.
 */
#include "fault_fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <system_error>
#include <utility>

#include "core/file_io.h"

#ifdef __linux__
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace kestrel::testing {

namespace fs = std::filesystem;

bool MakeFullDevice(const fs::path& path) {
#ifdef __linux__
  // This also fails when something already stands at the path, which is then left alone.
  if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) return false;
  // A folder mounted without devices lets the node be made but not opened.
  std::ofstream probe(path, std::ios::binary);
  // On success the node stays in place, and removing it is up to the caller.
  if (probe) return true;
  std::error_code ignored;
  fs::remove(path, ignored);
  return false;
#else
  (void)path;
  return false;
#endif
}

void SkipCasesNotRun(const std::vector<std::string>& cases) {
  if (cases.empty()) return;
  std::string names;
  for (const std::string& name : cases) names += (names.empty() ? "" : ", ") + name;
  // GTEST_SKIP returns from this function only, so the calling test goes on; call this as its last
  // step.
  GTEST_SKIP() << "cannot be set up here (no device node or link can be made): " << names;
}

std::string CannotCreateNoFolder(const fs::path& path) {
  return "Не удалось создать файл " + PathText(path) + ": нет папки " +
         PathText(path.parent_path());
}

std::string CannotCreateFolderIsFile(const fs::path& path) {
  return "Не удалось создать файл " + PathText(path) + ": в пути к нему не папка, а файл";
}

std::string CannotCreateIsFolder(const fs::path& path) {
  return "Не удалось создать файл " + PathText(path) + ": это папка, а не файл";
}

std::optional<std::size_t> OpenDescriptorCount() {
#ifdef __linux__
  std::error_code error;
  std::size_t count = 0;
  // Listing the folder holds a descriptor open itself, and that one is counted too. It is the same
  // in every call, so counts may be compared with each other but are not exact totals.
  for (fs::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  if (error) return std::nullopt;
  return count;
#else
  return std::nullopt;
#endif
}

namespace {

// A file too long to keep whole (a sparse file of gigabytes that a test refuses): its size,
// its time of change and its first and last 64 KiB stand for it.
constexpr std::uint64_t kKeptWhole = 64u << 20;

Bytes Fingerprint(const fs::path& path, std::uint64_t size) {
  constexpr std::size_t kEnds = 64u << 10;
  const auto changed = fs::last_write_time(path).time_since_epoch().count();
  Bytes print = ToBytes("size " + std::to_string(size) + ", changed " + std::to_string(changed));
  InputFile file(path);
  // The size must be at least kEnds or the subtraction wraps around; SnapshotFiles calls this only
  // above 64 MiB. A change between the two ends shows only through the size or the time of change.
  for (const std::uint64_t at : {std::uint64_t{0}, size - kEnds}) {
    const Bytes part = file.ReadAt(at, kEnds);
    print.insert(print.end(), part.begin(), part.end());
  }
  return print;
}

}  // namespace

std::map<fs::path, Bytes> SnapshotFiles(const fs::path& folder) {
  std::map<fs::path, Bytes> files;
  std::error_code error;
  // With an error code the walk does not throw: a missing folder gives an empty map, and an error
  // midway ends the list early.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const std::uint64_t size = it->file_size();
    files[it->path()] = size > kKeptWhole ? Fingerprint(it->path(), size) : ReadWholeFile(it->path());
  }
  return files;
}

// The members are initialised in the order of their declaration, so folder_ is already set when
// the snapshot reads it.
NothingLost::NothingLost(fs::path folder)
    : folder_(std::move(folder)),
      before_(SnapshotFiles(folder_)),
      descriptors_(OpenDescriptorCount()) {}

void NothingLost::Check(const std::set<fs::path>& mayChange) const {
  const auto after = SnapshotFiles(folder_);
  for (const auto& [path, bytes] : before_) {
    // An exempt file may also vanish. Paths are compared as the folder walk spells them, so they
    // must be built from the same folder path. New files are not reported.
    if (mayChange.count(path) != 0) continue;
    const auto now = after.find(path);
    if (now == after.end()) {
      ADD_FAILURE() << "lost: " << PathText(path);
    } else if (now->second != bytes) {
      ADD_FAILURE() << "changed: " << PathText(path);
    }
  }
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder_, error), end; !error && it != end;
       it.increment(error)) {
    if (PathText(it->path().filename()).find(".kestrel-tmp") != std::string::npos) {
      ADD_FAILURE() << "temporary file left: " << PathText(it->path());
    }
  }
  // Where descriptors cannot be counted both sides are nullopt, which compare equal, and the check
  // passes.
  EXPECT_EQ(OpenDescriptorCount(), descriptors_) << "file descriptors left open";
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
#ifdef __linux__
  rlimit old{};
  if (::getrlimit(RLIMIT_FSIZE, &old) != 0) return;
  oldSoft_ = old.rlim_cur;
  oldHard_ = old.rlim_max;
  // Past the limit the write fails with EFBIG instead of the process being stopped.
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  // Only the soft limit is lowered. The hard limit stays, because an unprivileged process could
  // not raise it again afterwards.
  limit.rlim_cur = bytes;
  active_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
#else
  (void)bytes;
#endif
}

FileSizeLimit::~FileSizeLimit() {
#ifdef __linux__
  // The old limit is restored before the signal's default action, so no write meets the low limit
  // while the signal could end the process.
  if (!active_) return;
  rlimit old{};
  old.rlim_cur = oldSoft_;
  old.rlim_max = oldHard_;
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_DFL);
#endif
}

}  // namespace kestrel::testing

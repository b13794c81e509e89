#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/command.h"

namespace kestrel::testing {

// What a case of a bad-input table expects of its run.
struct Expected {
  Outcome outcome;
  std::string message;                        // the last message
  std::set<std::filesystem::path> mayChange;  // files the command may write
  bool skip = false;                          // the case cannot be set up here
};

// The bytes of an earlier output, which a failed run must leave as they are.
inline const Bytes kEarlier = ToBytes("earlier output that must survive a failed run");

// Makes a character device at `path` that takes no byte and answers every write with "no space
// left on device" (the device of /dev/full, made anew in the test's own folder). False when the
// system does not allow it (no right to make devices, a folder on a filesystem without devices):
// the caller then skips.
bool MakeFullDevice(const std::filesystem::path& path);

// Reports the running test as skipped when some cases of its table could not be set up here
// (their names given); the cases that ran still count, a failure among them fails the test.
void SkipCasesNotRun(const std::vector<std::string>& cases);

// The messages of an output that cannot be created: its folder missing, a file standing where
// its folder should, a folder standing at its name.
std::string CannotCreateNoFolder(const std::filesystem::path& path);
std::string CannotCreateFolderIsFile(const std::filesystem::path& path);
std::string CannotCreateIsFolder(const std::filesystem::path& path);

// How many file descriptors the process has open; nullopt where that cannot be counted.
std::optional<std::size_t> OpenDescriptorCount();

// Every regular file under `folder` (recursively) with its bytes, by path.
std::map<std::filesystem::path, Bytes> SnapshotFiles(const std::filesystem::path& folder);

// Watches a folder across a command run: afterwards every file that was there is byte for byte
// as it was (except those named as allowed to change), no temporary output file is left, and as
// many file descriptors are open as before. Differences are reported as test failures.
class NothingLost {
 public:
  explicit NothingLost(std::filesystem::path folder);
  void Check(const std::set<std::filesystem::path>& mayChange = {}) const;

 private:
  std::filesystem::path folder_;
  std::map<std::filesystem::path, Bytes> before_;
  std::optional<std::size_t> descriptors_;
};

// While it lives, no file of the process may grow past `bytes`: a write beyond fails as it does
// on a full disk. Unsupported platforms make it a no-op; active() tells which.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
  std::uint64_t oldSoft_ = 0;
  std::uint64_t oldHard_ = 0;
};

}  // namespace kestrel::testing

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"

namespace kestrel {

// Size of a regular file; nullopt when the path is missing or is not a regular file.
std::optional<std::uint64_t> RegularFileSize(const std::filesystem::path& path);

// The overwrite-warning rule: a file stands at `path` and is longer than 2 bytes.
bool ExistsLongerThan2Bytes(const std::filesystem::path& path);

// True when both paths name one file that exists (the same name, a link to it, a second name
// of it): an output that would replace its own input.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// A path as UTF-8 text, for messages.
std::string PathText(const std::filesystem::path& path);

// A UTF-8 text as a path (UTF-16 on Windows, never through a narrow code page).
std::filesystem::path PathFromText(std::string_view utf8);

// The folder of a path chosen in a save dialog: everything up to its last "\" or "/".
// A path without a separator gives the empty path (the current folder).
std::filesystem::path FolderOf(const std::filesystem::path& chosen);

// The whole file; throws KestrelError naming the file when it cannot be read.
Bytes ReadWholeFile(const std::filesystem::path& path);

// The whole file when `path` is a regular file, nullopt when nothing or something else stands
// there; throws KestrelError naming the file when it cannot be read. One open serves both the
// test and the reading, for commands that read many small files. A file longer than `maxSize`
// is not read: KestrelError(tooLong) is thrown.
std::optional<Bytes> ReadRegularFile(const std::filesystem::path& path,
                                     std::uint64_t maxSize = UINT64_MAX,
                                     std::string_view tooLong = {});

// The regular files of a folder from one listing, for commands that look for many files in
// one folder without asking the file system about each. Names are compared without regard to
// ASCII case, as some file systems do; a name that MayHave() accepts can still be absent on a
// system that tells case apart. A folder that cannot be listed has no files.
class FolderListing {
 public:
  explicit FolderListing(const std::filesystem::path& folder);
  bool MayHave(std::string_view utf8Name) const;

 private:
  std::set<std::string> names_;
};

// Writes `n` bytes as the file `path` with one call, for outputs whose bytes are ready before
// the file is opened: through a temporary file like OutputFile, so a failed write or a killed
// run leaves any earlier file of the name as it was and no file under the name.
// KestrelError names the file.
void WriteNewFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t n);

// A file read at offsets through buffers of its own; nothing is read past its end.
class InputFile {
 public:
  // Throws KestrelError naming the file when it is missing, not a regular file, or unreadable.
  explicit InputFile(const std::filesystem::path& path);
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  std::uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }

  // Copies up to n bytes from `offset` on into dest; returns how many the file holds there.
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* dest, std::size_t n);
  // Up to n bytes from `offset` on (fewer at the end of the file).
  Bytes ReadAt(std::uint64_t offset, std::size_t n);

 private:
  friend class OutputFile;  // copies from the descriptor
  void Fill(std::uint64_t offset);
  void ReadExactly(std::uint64_t offset, std::uint8_t* dest, std::size_t n);

  std::filesystem::path path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  // Two buffers, so reads that go back and forth between two places of the file (a picture
  // block and pictures moved out of it) keep both; a miss refills the one used less recently.
  struct Buffer {
    Bytes bytes;
    std::uint64_t start = 0;
    std::size_t length = 0;
    bool Holds(std::uint64_t at) const { return at >= start && at - start < length; }
  };
  Buffer buffers_[2];
  std::size_t current_ = 0;  // the buffer read last
};

// When an output's bytes are flushed to the disk (fsync, FlushFileBuffers on Windows).
enum class Durability {
  // Before a rename that replaces an existing file, so a power cut leaves the old file or the
  // whole new one. A file under a new name is not flushed.
  kWhenReplacing,
  // Also before a new file gets its name, and the folder's entry after: for outputs that a
  // user is about to put on a device, such as a new fullflash.
  kAlways,
};

class OutputGroup;

// An output file written beside its final name and moved over it by Commit(), so a good file
// is never half-overwritten. The temporary file ("NAME.kestrel-tmp", the next number when that
// is taken) is created exclusively, so two runs never write into one; SIGINT and SIGTERM
// (Ctrl+C on a Windows console) remove it before the process ends. Without Commit, or when a
// write fails, the temporary file is removed and any earlier file of the final name stays as
// it was. A final path that is a folder, a device or a pipe is refused; the process's own
// standard output (/dev/stdout on a pipe) is written in place. A symbolic link is kept and its
// target replaced.
class OutputFile {
 public:
  // Throws KestrelError naming the file, and why, when it cannot be created.
  explicit OutputFile(const std::filesystem::path& finalPath,
                      Durability durability = Durability::kWhenReplacing);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Each throws KestrelError naming the file when the write fails (a full disk is named as
  // such); the temporary file is then already removed.
  void Write(const std::uint8_t* data, std::size_t n);
  void Write(const Bytes& bytes) { Write(bytes.data(), bytes.size()); }
  void WriteZeros(std::size_t n);
  // Appends the bytes of `source` from `offset` on up to its end: copied by the system where it
  // can, without passing through this process's memory. Throws KestrelError naming the file
  // that failed.
  void WriteCopy(InputFile& source, std::uint64_t offset);
  // Writes n bytes over bytes written before at `offset` (offset + n must not pass written()).
  void WriteOver(std::uint64_t offset, const std::uint8_t* data, std::size_t n);
  std::uint64_t written() const { return written_; }
  const std::filesystem::path& path() const { return finalPath_; }

  // Closes the file and moves it over the final name; throws KestrelError on failure, also
  // after an earlier failed write.
  void Commit();

 private:
  friend class OutputGroup;
  enum class State { kOpen, kClosed, kCommitted, kFailed };
  [[noreturn]] void Fail(int errorNumber);
  void RemoveTemp();
  void Flush();
  void StartWritebackEvery();
  void SyncOrFail();
  // Writes out the buffer and closes the file; `startWriteback` hands its bytes to the disk
  // now, to be waited for by a later flush of the whole batch.
  void Close(bool startWriteback);
  // The one place where a finished output takes the place of the file of its name: the closed
  // temporary file is moved over targetPath_.
  void ReplaceTarget();
  bool NeedsFlush() const { return !tempPath_.empty() && (syncAlways_ || replaces_); }

  std::filesystem::path finalPath_;
  std::filesystem::path targetPath_;  // what the rename replaces: finalPath_ or a link's target
  std::filesystem::path tempPath_;    // empty when written in place
  std::size_t tempSlot_ = 0;          // the temporary file's place among those to remove
  int fd_ = -1;
  bool syncAlways_ = false;
  bool replaces_ = false;                   // the rename replaces a file that stood at the target
  std::unique_ptr<std::uint8_t[]> buffer_;  // small writes gather here
  std::size_t buffered_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t writebackAt_ = 0;  // written_ when the bytes last started for the disk
  State state_ = State::kOpen;
  std::string failure_;  // the message of the first failed write
};

// Output files that are replaced together, such as a PIT and its PB, or every picture of one
// extraction. Each is written to a temporary file of its own; Commit() flushes them all to the
// disk in one pass (when any replaces a file, or always with Durability::kAlways), then moves
// each over its name with SIGINT and SIGTERM held off, then flushes each folder's entries
// once. A group destroyed without Commit, or whose flush fails, removes every temporary file
// and replaces nothing.
class OutputGroup {
 public:
  explicit OutputGroup(Durability durability = Durability::kWhenReplacing);
  OutputGroup(const OutputGroup&) = delete;
  OutputGroup& operator=(const OutputGroup&) = delete;
  ~OutputGroup();

  // A member written in parts; it stays open until Commit and lives as long as the group.
  OutputFile& Open(const std::filesystem::path& finalPath);
  // A member whose bytes are all here: written and closed at once, named at Commit. A failure
  // throws KestrelError and leaves the rest of the group as it was.
  void Add(const std::filesystem::path& finalPath, const std::uint8_t* data, std::size_t n);
  std::size_t size() const { return files_.size(); }

  // Throws KestrelError when a flush or a rename fails; what was not yet renamed is removed.
  void Commit();

 private:
  Durability durability_;
  std::vector<std::unique_ptr<OutputFile>> files_;
  bool committed_ = false;
};

}  // namespace kestrel

#include "core/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/errors.h"
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kestrel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadBuffer = 1 << 20;
constexpr std::size_t kFirstReadBuffer = 64 << 10;
constexpr std::size_t kDirectRead = 16 << 10;  // reads this large bypass the buffer

constexpr std::size_t kWriteBuffer = 16 << 10;

// A folder given where a file is read is named as such.
std::string CannotOpen(const fs::path& path) {
  std::error_code error;
  const bool folder = fs::is_directory(path, error);
  return "Не удалось открыть файл " + PathText(path) + (folder ? ": это папка, а не файл" : "");
}

// The system's own file calls, one descriptor per file and no buffering layer in between: the
// buffers of InputFile and OutputFile are the only ones.
#ifdef _WIN32
int NativeOpen(const fs::path& path, int flags) {
  return ::_wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
int NativeClose(int fd) { return ::_close(fd); }
long long NativeWrite(int fd, const std::uint8_t* data, std::size_t n) {
  return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}
// _commit is the C runtime's FlushFileBuffers on the descriptor's handle.
bool NativeSync(int fd) { return ::_commit(fd) == 0; }
long long NativeReadAt(int fd, std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  if (::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return -1;
  return ::_read(fd, dest, static_cast<unsigned>(std::min<std::size_t>(n, 1u << 30)));
}
#else
int NativeOpen(const fs::path& path, int flags) {
  return ::open(path.c_str(), flags | O_CLOEXEC, 0666);
}
int NativeClose(int fd) { return ::close(fd); }
long long NativeWrite(int fd, const std::uint8_t* data, std::size_t n) {
  return ::write(fd, data, n);
}
bool NativeSync(int fd) { return ::fsync(fd) == 0; }
long long NativeReadAt(int fd, std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  return ::pread(fd, dest, n, static_cast<off_t>(offset));
}
#endif

// Writes all n bytes; false with errno set when the system refuses.
bool NativeWriteAll(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    errno = 0;
    const long long done = NativeWrite(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      if (errno == 0) errno = EIO;
      return false;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

std::optional<std::uint64_t> RegularFileSize(const fs::path& path) {
  // file_size reports an error for anything but a regular file: one look at the file, not two.
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

bool ExistsLongerThan2Bytes(const fs::path& path) {
  const auto size = RegularFileSize(path);
  return size && *size > 2;
}

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathFromText(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

fs::path FolderOf(const fs::path& chosen) {
  // Windows takes both separators; elsewhere a backslash is an ordinary character of a name.
#ifdef _WIN32
  const fs::path::string_type separators = L"\\/";
#else
  const fs::path::string_type separators = "/";
#endif
  const auto& native = chosen.native();
  const auto cut = native.find_last_of(separators);
  if (cut == fs::path::string_type::npos) return fs::path();
  return fs::path(native.substr(0, cut + 1));
}

namespace {

// Opens a regular file for reading and gives its size; -1 when no regular file stands at
// `path` or it cannot be opened.
int OpenRegular(const fs::path& path, std::uint64_t& size) {
#ifdef _WIN32
  const auto regular = RegularFileSize(path);
  if (!regular) return -1;
  size = *regular;
  return NativeOpen(path, _O_RDONLY);
#else
  // Opened first and then examined: one lookup of the path. O_NONBLOCK keeps a pipe from
  // blocking the open; it is refused below, and regular files do not heed the flag.
  const int fd = NativeOpen(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    NativeClose(fd);
    return -1;
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return fd;
#endif
}

// Reads exactly n bytes from `offset` on; false when the file gives fewer.
bool ReadAllAt(int fd, std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  while (n > 0) {
    errno = 0;
    const long long got = NativeReadAt(fd, offset, dest, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    offset += static_cast<std::uint64_t>(got);
    dest += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

std::optional<Bytes> ReadRegularFile(const fs::path& path) {
  std::uint64_t size = 0;
  const int fd = OpenRegular(path, size);
  if (fd < 0) {
    if (!RegularFileSize(path)) return std::nullopt;
    throw KestrelError(CannotOpen(path));
  }
  Bytes bytes(static_cast<std::size_t>(size));
  const bool read = ReadAllAt(fd, 0, bytes.data(), bytes.size());
  NativeClose(fd);
  if (!read) throw KestrelError("Не удалось прочитать файл " + PathText(path));
  return bytes;
}

Bytes ReadWholeFile(const fs::path& path) {
  auto bytes = ReadRegularFile(path);
  if (!bytes) throw KestrelError(CannotOpen(path));
  return std::move(*bytes);
}

namespace {

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

FolderListing::FolderListing(const fs::path& folder) {
  std::error_code error;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    // The type comes with the listing; only links are followed with a query of their own.
    if (it->is_regular_file(ignored)) names_.insert(LowerAscii(PathText(it->path().filename())));
  }
}

bool FolderListing::MayHave(std::string_view utf8Name) const {
  return names_.contains(LowerAscii(std::string(utf8Name)));
}

InputFile::InputFile(const fs::path& path) : path_(path) {
  fd_ = OpenRegular(path, size_);
  if (fd_ < 0) throw KestrelError(CannotOpen(path));
}

InputFile::~InputFile() { NativeClose(fd_); }

void InputFile::ReadExactly(std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  if (!ReadAllAt(fd_, offset, dest, n)) {
    throw KestrelError("Не удалось прочитать файл " + PathText(path_));
  }
}

void InputFile::Fill(std::uint64_t offset) {
  // The buffer starts small and doubles with every refill up to its full size: a few reads
  // cost no large buffer, a long run of reads soon gets one. It never outgrows the file.
  const std::size_t grown = buffer_.empty() ? kFirstReadBuffer : buffer_.size() * 2;
  const auto capacity =
      static_cast<std::size_t>(std::min<std::uint64_t>(std::min(grown, kReadBuffer), size_));
  if (buffer_.size() < capacity) {
    buffer_.clear();  // nothing of the old contents is kept
    buffer_.resize(capacity);
  }
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size_ - offset));
  bufferLength_ = 0;
  ReadExactly(offset, buffer_.data(), want);
  bufferStart_ = offset;
  bufferLength_ = want;
}

std::size_t InputFile::ReadAt(std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  if (offset >= size_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  std::size_t done = 0;
  while (done < n) {
    const std::uint64_t at = offset + done;
    if (at < bufferStart_ || at >= bufferStart_ + bufferLength_) {
      const std::size_t left = n - done;
      // A large read, or one that takes the rest of the file (a small file read whole), goes
      // straight into the caller's memory.
      if (left >= kDirectRead || at + left == size_) {
        ReadExactly(at, dest + done, left);
        return n;
      }
      Fill(at);
    }
    const auto inBuffer = static_cast<std::size_t>(at - bufferStart_);
    const std::size_t take = std::min(n - done, bufferLength_ - inBuffer);
    std::memcpy(dest + done, buffer_.data() + inBuffer, take);
    done += take;
  }
  return n;
}

Bytes InputFile::ReadAt(std::uint64_t offset, std::size_t n) {
  Bytes bytes(n);
  bytes.resize(ReadAt(offset, bytes.data(), n));
  return bytes;
}

namespace {

// The temporary name beside `target`: "NAME.kestrel-tmp", with a number added while a file of
// that name is already there, so that nothing of the user's is truncated.
fs::path TempPathFor(const fs::path& target) {
  for (int n = 0;; ++n) {
    fs::path candidate = target;
    candidate += ".kestrel-tmp";
    if (n > 0) candidate += std::to_string(n);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(candidate, error)) || n >= 1000) return candidate;
  }
}

std::string WriteFailure(const fs::path& path, int errorNumber) {
  std::string text = "Не удалось записать файл " + PathText(path);
  bool full = errorNumber == ENOSPC;
#ifdef EDQUOT
  full = full || errorNumber == EDQUOT;
#endif
  if (full) text += ": на диске нет места";
  return text;
}

#if defined(__linux__) && defined(O_TMPFILE)
// Gives the unnamed file `fd` the name `path`; fails with EEXIST when the name is taken.
bool LinkUnnamed(int fd, const fs::path& path) {
  // Linking the descriptor itself takes a right that most users lack; once refused, the path
  // of the descriptor under /proc is used from then on.
  static std::atomic<bool> byDescriptor{true};
  if (byDescriptor.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno == EEXIST) return false;
    byDescriptor.store(false, std::memory_order_relaxed);
  }
  const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}
#endif

// Flushes the folder's entries, so a name just given survives a power cut. Windows keeps names
// durable by itself; a file system that cannot flush a folder is left as it is.
void SyncFolderOf(const fs::path& path) {
#ifndef _WIN32
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int fd = NativeOpen(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  NativeSync(fd);
  NativeClose(fd);
#else
  (void)path;
#endif
}

}  // namespace

void WriteNewFile(const fs::path& path, const std::uint8_t* data, std::size_t n) {
  // Something already stands at the name: replace it the safe way, through a temporary file,
  // so a failed write leaves it as it was. A new name has nothing to lose.
  auto replace = [&] {
    OutputFile out(path);
    out.Write(data, n);
    out.Commit();
  };
  // Created exclusively: anything at the name (a file, a link, a device) makes this fail, and
  // it is then replaced the safe way, never truncated. No look at the name beforehand.
  const int fd = NativeOpen(path, O_WRONLY | O_CREAT | O_EXCL);
  if (fd < 0 && errno == EEXIST) return replace();
  if (fd < 0) throw KestrelError("Не удалось создать файл " + PathText(path));
  int errorNumber = NativeWriteAll(fd, data, n) ? 0 : errno;
  errno = 0;
  if (NativeClose(fd) != 0 && errorNumber == 0) errorNumber = errno != 0 ? errno : EIO;
  if (errorNumber != 0) {
    std::error_code ignored;
    if (fs::is_regular_file(fs::status(path, ignored))) fs::remove(path, ignored);
    throw KestrelError(WriteFailure(path, errorNumber));
  }
}

OutputFile::OutputFile(const fs::path& finalPath, Durability durability)
    : finalPath_(finalPath), syncAlways_(durability == Durability::kAlways) {
  std::error_code error;
  const auto linkStatus = fs::symlink_status(finalPath, error);
  // Nothing of that name yet: nothing to protect and nothing to follow.
  if (linkStatus.type() == fs::file_type::not_found && OpenUnnamed()) return;

  fs::path target = finalPath;
  bool inPlace = false;
  // A symbolic link stays a link: its target is replaced. /dev/stdout redirected to a file thus
  // replaces that file and never the link; a link that leads nowhere is written through.
  if (fs::is_symlink(linkStatus)) {
    const fs::path resolved = fs::canonical(finalPath, error);
    if (error) {
      inPlace = true;
    } else {
      target = resolved;
    }
  }
  const auto status = fs::is_symlink(linkStatus) ? fs::status(target, error) : linkStatus;
  if (fs::is_directory(status))
    throw KestrelError("Не удалось создать файл " + PathText(finalPath));
  // A device or a pipe cannot be replaced by a rename: it is written as it stands.
  if (fs::exists(status) && !fs::is_regular_file(status)) inPlace = true;

  const int create = O_WRONLY | O_CREAT | O_TRUNC;
  if (inPlace) {
    fd_ = NativeOpen(finalPath, create);
  } else {
    tempPath_ = TempPathFor(target);
    targetPath_ = target;
    replaces_ = fs::exists(status);
    fd_ = NativeOpen(tempPath_, create);
  }
  if (fd_ < 0) {
    tempPath_.clear();
    throw KestrelError("Не удалось создать файл " + PathText(finalPath));
  }
  // The new file keeps the access rights of the one that it replaces. On Windows the only
  // right carried is the read-only attribute: a read-only file is not replaced there (Commit
  // fails and names it), and a read-only temporary could not be removed after that failure.
#ifndef _WIN32
  if (!tempPath_.empty() && fs::is_regular_file(status))
    fs::permissions(tempPath_, status.permissions(), error);
#endif
  state_ = State::kOpen;
}

bool OutputFile::OpenUnnamed() {
#if defined(__linux__) && defined(O_TMPFILE)
  const fs::path folder = finalPath_.has_parent_path() ? finalPath_.parent_path() : fs::path(".");
  // No unnamed files on this file system (or no such folder): the named temporary file decides.
  fd_ = NativeOpen(folder, O_TMPFILE | O_WRONLY);
  if (fd_ < 0) return false;
  unnamed_ = true;
  targetPath_ = finalPath_;
  state_ = State::kOpen;
  return true;
#else
  return false;
#endif
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) NativeClose(fd_);
  RemoveTemp();
}

void OutputFile::RemoveTemp() {
  if (tempPath_.empty()) return;
  std::error_code ignored;
  fs::remove(tempPath_, ignored);
  tempPath_.clear();
}

void OutputFile::Fail(int errorNumber) {
  if (fd_ >= 0) NativeClose(fd_);
  fd_ = -1;
  RemoveTemp();
  // The first failure names the cause; a later call on the failed file repeats it.
  if (state_ != State::kFailed) failure_ = WriteFailure(finalPath_, errorNumber);
  state_ = State::kFailed;
  throw KestrelError(failure_);
}

void OutputFile::Flush() {
  if (buffered_ == 0) return;
  const std::size_t n = buffered_;
  buffered_ = 0;
  if (!NativeWriteAll(fd_, buffer_.get(), n)) Fail(errno);
}

void OutputFile::Write(const std::uint8_t* data, std::size_t n) {
  if (state_ != State::kOpen) Fail(0);
  if (n == 0) return;
  if (buffered_ + n > kWriteBuffer) {
    Flush();
    // What does not fit in the buffer goes to the file at once.
    if (n >= kWriteBuffer) {
      if (!NativeWriteAll(fd_, data, n)) Fail(errno);
      written_ += n;
      return;
    }
  }
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kWriteBuffer);
  std::memcpy(buffer_.get() + buffered_, data, n);
  buffered_ += n;
  written_ += n;
}

void OutputFile::WriteZeros(std::size_t n) {
  static constexpr std::uint8_t kZeros[64] = {};
  while (n > 0) {
    const std::size_t take = std::min(n, sizeof kZeros);
    Write(kZeros, take);
    n -= take;
  }
}

void OutputFile::SyncOrFail() {
  if (!NativeSync(fd_)) Fail(errno != 0 ? errno : EIO);
}

void OutputFile::CommitUnnamed() {
#if defined(__linux__) && defined(O_TMPFILE)
  if (syncAlways_) SyncOrFail();
  if (!LinkUnnamed(fd_, targetPath_)) {
    if (errno != EEXIST) Fail(errno);
    // It now replaces a file: flushed before the rename.
    if (!syncAlways_) SyncOrFail();
    // The name was taken meanwhile: link under a temporary name and move that over it.
    tempPath_ = TempPathFor(targetPath_);
    if (!LinkUnnamed(fd_, tempPath_)) {
      const int failure = errno;
      tempPath_.clear();
      Fail(failure);
    }
    std::error_code error;
    fs::rename(tempPath_, targetPath_, error);
    if (error) Fail(error.value());
    tempPath_.clear();
  }
  unnamed_ = false;
#endif
}

void OutputFile::Commit() {
  if (state_ == State::kCommitted) return;
  if (state_ != State::kOpen) Fail(0);
  // A failing disk often tells only when the buffer is written or the file closed.
  Flush();
  // A temporary file that is to replace the target reaches the disk before the rename.
  if (!tempPath_.empty() && (syncAlways_ || replaces_)) SyncOrFail();
  const bool linked = unnamed_;
  if (unnamed_) CommitUnnamed();
  errno = 0;
  const int closed = NativeClose(fd_);
  fd_ = -1;
  if (closed != 0) {
    const int failure = errno;
    // Already linked under its name: a file that did not close cleanly is not kept.
    if (linked) {
      std::error_code ignored;
      fs::remove(targetPath_, ignored);
    }
    Fail(failure);
  }
  if (!tempPath_.empty()) {
    std::error_code error;
    fs::rename(tempPath_, targetPath_, error);
    if (error) Fail(error.value());
    tempPath_.clear();
  }
  if (syncAlways_ && !targetPath_.empty()) SyncFolderOf(targetPath_);
  state_ = State::kCommitted;
}

}  // namespace kestrel

// Writing: outputs that replace a file only once they are whole, and small new files at once.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/native_file.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kWriteBuffer = 16 << 10;

std::string CannotCreate(const fs::path& path) {
  return "Не удалось создать файл " + PathText(path);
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

// Writes all n bytes; false with errno set when the system refuses.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t n) {
  while (n > 0) {
    errno = 0;
    const long long done = native::Write(fd, data, n);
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
  const int fd = native::CreateNew(path);
  if (fd < 0 && errno == EEXIST) return replace();
  if (fd < 0) throw KestrelError(CannotCreate(path));
  int errorNumber = WriteAll(fd, data, n) ? 0 : errno;
  errno = 0;
  if (native::Close(fd) != 0 && errorNumber == 0) errorNumber = errno != 0 ? errno : EIO;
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
  if (fs::is_directory(status)) throw KestrelError(CannotCreate(finalPath));
  // A device or a pipe cannot be replaced by a rename: it is written as it stands.
  if (fs::exists(status) && !fs::is_regular_file(status)) inPlace = true;

  if (inPlace) {
    fd_ = native::Create(finalPath);
  } else {
    tempPath_ = TempPathFor(target);
    targetPath_ = target;
    replaces_ = fs::exists(status);
    fd_ = native::Create(tempPath_);
  }
  if (fd_ < 0) {
    tempPath_.clear();
    throw KestrelError(CannotCreate(finalPath));
  }
  // The new file keeps the access rights of the one that it replaces.
  if (!tempPath_.empty() && fs::is_regular_file(status))
    native::CopyPermissions(status.permissions(), tempPath_);
  state_ = State::kOpen;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) native::Close(fd_);
  RemoveTemp();
}

void OutputFile::RemoveTemp() {
  if (tempPath_.empty()) return;
  std::error_code ignored;
  fs::remove(tempPath_, ignored);
  tempPath_.clear();
}

void OutputFile::Fail(int errorNumber) {
  if (fd_ >= 0) native::Close(fd_);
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
  if (!WriteAll(fd_, buffer_.get(), n)) Fail(errno);
}

void OutputFile::Write(const std::uint8_t* data, std::size_t n) {
  if (state_ != State::kOpen) Fail(0);
  if (n == 0) return;
  if (buffered_ + n > kWriteBuffer) {
    Flush();
    // What does not fit in the buffer goes to the file at once.
    if (n >= kWriteBuffer) {
      if (!WriteAll(fd_, data, n)) Fail(errno);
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
  if (!native::Sync(fd_)) Fail(errno != 0 ? errno : EIO);
}

void OutputFile::ReplaceTarget() {
  std::error_code error;
  fs::rename(tempPath_, targetPath_, error);
  if (error) Fail(error.value());
  tempPath_.clear();
}

void OutputFile::Commit() {
  if (state_ == State::kCommitted) return;
  if (state_ != State::kOpen) Fail(0);
  // A failing disk often tells only when the buffer is written or the file closed.
  Flush();
  // A temporary file that is to replace the target reaches the disk before the rename.
  if (!tempPath_.empty() && (syncAlways_ || replaces_)) SyncOrFail();
  errno = 0;
  const int closed = native::Close(fd_);
  fd_ = -1;
  if (closed != 0) Fail(errno);
  if (!tempPath_.empty()) ReplaceTarget();
  if (syncAlways_ && !targetPath_.empty()) native::SyncFolderOf(targetPath_);
  state_ = State::kCommitted;
}

}  // namespace kestrel

// Reading: whole files, files at offsets through a buffer, and folder listings.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/ascii.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/native_file.h"
#include "core/work_beat.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kReadBuffer = 1 << 20;
constexpr std::size_t kFirstReadBuffer = 64 << 10;
constexpr std::size_t kDirectRead = 16 << 10;  // reads this large bypass the buffer

// A folder given where a file is read is named as such.
std::string CannotOpen(const fs::path& path) {
  std::error_code error;
  const bool folder = fs::is_directory(path, error);
  return "Не удалось открыть файл " + PathText(path) + (folder ? ": это папка, а не файл" : "");
}

std::string CannotRead(const fs::path& path) {
  return "Не удалось прочитать файл " + PathText(path);
}

// Reads exactly n bytes from `offset` on; false when the file gives fewer.
bool ReadAllAt(int fd, std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  while (n > 0) {
    errno = 0;
    const long long got = native::ReadAt(fd, offset, dest, n);
    WorkBeat();
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    offset += static_cast<std::uint64_t>(got);
    dest += got;
    n -= static_cast<std::size_t>(got);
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

bool IsSameFile(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) && !error;
}

std::optional<Bytes> ReadRegularFile(const fs::path& path, std::uint64_t maxSize,
                                     std::string_view tooLong) {
  std::uint64_t size = 0;
  const int fd = native::OpenRegular(path, size);
  if (fd < 0) {
    if (!RegularFileSize(path)) return std::nullopt;
    throw KestrelError(CannotOpen(path));
  }
  if (size > maxSize) {
    native::Close(fd);
    throw KestrelError(std::string(tooLong));
  }
  Bytes bytes(static_cast<std::size_t>(size));
  const bool read = ReadAllAt(fd, 0, bytes.data(), bytes.size());
  native::Close(fd);
  if (!read) throw KestrelError(CannotRead(path));
  return bytes;
}

Bytes ReadWholeFile(const fs::path& path) {
  auto bytes = ReadRegularFile(path);
  if (!bytes) throw KestrelError(CannotOpen(path));
  return std::move(*bytes);
}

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
  return names_.contains(LowerAscii(utf8Name));
}

InputFile::InputFile(const fs::path& path) : path_(path) {
  fd_ = native::OpenRegular(path, size_);
  if (fd_ < 0) throw KestrelError(CannotOpen(path));
}

InputFile::~InputFile() { native::Close(fd_); }

void InputFile::ReadExactly(std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  if (!ReadAllAt(fd_, offset, dest, n)) throw KestrelError(CannotRead(path_));
}

void InputFile::Fill(std::uint64_t offset) {
  current_ = 1 - current_;
  Buffer& buffer = buffers_[current_];
  // A buffer starts small and doubles with every refill up to its full size: a few reads
  // cost no large buffer, a long run of reads soon gets one. It never outgrows the file.
  const std::size_t grown = buffer.bytes.empty() ? kFirstReadBuffer : buffer.bytes.size() * 2;
  const auto capacity =
      static_cast<std::size_t>(std::min<std::uint64_t>(std::min(grown, kReadBuffer), size_));
  if (buffer.bytes.size() < capacity) {
    buffer.bytes.clear();  // nothing of the old contents is kept
    buffer.bytes.resize(capacity);
  }
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(buffer.bytes.size(), size_ - offset));
  buffer.length = 0;
  ReadExactly(offset, buffer.bytes.data(), want);
  buffer.start = offset;
  buffer.length = want;
}

std::size_t InputFile::ReadAt(std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  if (offset >= size_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset));
  std::size_t done = 0;
  while (done < n) {
    const std::uint64_t at = offset + done;
    if (!buffers_[current_].Holds(at)) {
      if (buffers_[1 - current_].Holds(at)) {
        current_ = 1 - current_;
      } else {
        const std::size_t left = n - done;
        // A large read, or one that takes the rest of the file (a small file read whole), goes
        // straight into the caller's memory.
        if (left >= kDirectRead || at + left == size_) {
          ReadExactly(at, dest + done, left);
          return n;
        }
        Fill(at);
      }
    }
    const Buffer& buffer = buffers_[current_];
    const auto inBuffer = static_cast<std::size_t>(at - buffer.start);
    const std::size_t take = std::min(n - done, buffer.length - inBuffer);
    std::memcpy(dest + done, buffer.bytes.data() + inBuffer, take);
    done += take;
  }
  return n;
}

Bytes InputFile::ReadAt(std::uint64_t offset, std::size_t n) {
  Bytes bytes(n);
  bytes.resize(ReadAt(offset, bytes.data(), n));
  return bytes;
}

}  // namespace kestrel

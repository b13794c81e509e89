/*
 * Moves file bytes straight through the descriptor calls of Windows or POSIX, behind four small
 * native wrappers that give both systems one shape. Reads repeat until the requested count has
 * arrived, while a write gets a single call. A descriptor from PlainOpenRead serves PlainReadAt
 * and belongs to the caller until PlainClose; the whole-file functions open and close their own. A
 * failed open, read or write ends the process with status 3, so callers have no error to check.
 */
#include "plain_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrel::bench {

namespace {

[[noreturn]] void Die(const char* what, const std::filesystem::path& path) {
  std::fprintf(stderr, "kestrel-bench: %s %s\n", what, path.string().c_str());
  std::exit(3);
}

#ifdef _WIN32
int OpenNative(const std::filesystem::path& path, int flags) {
  // Without _O_BINARY the runtime would translate line ends, and the bytes read could fall short
  // of the size that fstat gives.
  return ::_wopen(path.c_str(), flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long ReadNative(int fd, void* dest, std::size_t n) {
  return ::_read(fd, dest, static_cast<unsigned>(n));
}
long long WriteNative(int fd, const void* data, std::size_t n) {
  return ::_write(fd, data, static_cast<unsigned>(n));
}
int CloseNative(int fd) { return ::_close(fd); }
#else
int OpenNative(const std::filesystem::path& path, int flags) {
  return ::open(path.c_str(), flags, 0666);
}
long long ReadNative(int fd, void* dest, std::size_t n) { return ::read(fd, dest, n); }
long long WriteNative(int fd, const void* data, std::size_t n) { return ::write(fd, data, n); }
int CloseNative(int fd) { return ::close(fd); }
#endif

}  // namespace

int PlainOpenRead(const std::filesystem::path& path) {
  const int fd = OpenNative(path, O_RDONLY);
  if (fd < 0) Die("cannot open", path);
  return fd;
}

// The close result is dropped because a descriptor opened for reading has no written data left to
// lose.
void PlainClose(int fd) { CloseNative(fd); }

std::vector<std::uint8_t> PlainReadWhole(const std::filesystem::path& path) {
  const int fd = PlainOpenRead(path);
#ifdef _WIN32
  struct _stat64 info;
  if (::_fstat64(fd, &info) != 0) Die("cannot stat", path);
#else
  struct stat info;
  if (::fstat(fd, &info) != 0) Die("cannot stat", path);
#endif
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const long long got = ReadNative(fd, bytes.data() + done, bytes.size() - done);
    // Zero here means the file ended before the size taken at opening, so it counts as a failure.
    // An empty file never enters the loop.
    if (got <= 0) Die("cannot read", path);
    done += static_cast<std::size_t>(got);
  }
  CloseNative(fd);
  return bytes;
}

void PlainReadAt(int fd, std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
#ifdef _WIN32
  if (::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) std::exit(3);
  std::size_t done = 0;
  while (done < n) {
    const long long got = ReadNative(fd, dest + done, n - done);
    if (got <= 0) std::exit(3);
    done += static_cast<std::size_t>(got);
  }
#else
  std::size_t done = 0;
  while (done < n) {
    // pread leaves the descriptor's position alone, unlike the seek above. If 60 of 100 bytes
    // arrive first, the next call asks for 40 at offset + 60.
    const ssize_t got = ::pread(fd, dest + done, n - done, static_cast<off_t>(offset + done));
    if (got <= 0) std::exit(3);
    done += static_cast<std::size_t>(got);
  }
#endif
}

void PlainWriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t n) {
  const int fd = OpenNative(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) Die("cannot create", path);
  // A short write is fatal too, as nothing resumes it. With n of 0 the truncating open alone
  // leaves an empty file.
  if (n > 0 && WriteNative(fd, data, n) != static_cast<long long>(n)) Die("cannot write", path);
  // Some file systems report a delayed write error only at close.
  if (CloseNative(fd) != 0) Die("cannot close", path);
}

void FreshFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  // Failure here throws instead of exiting with status 3.
  std::filesystem::create_directories(folder);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // Needs at least one value. Sorted 1, 5, 9 gives 5; 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Does nothing on Windows.
void FlushFileSystem() {
#ifndef _WIN32
  ::sync();
#endif
}

}  // namespace kestrel::bench

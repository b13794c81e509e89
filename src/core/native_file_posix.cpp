#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

#include "core/native_file.h"

namespace kestrel::native {

namespace fs = std::filesystem;

const fs::path::value_type* const kPathSeparators = "/";

namespace {

int Open(const fs::path& path, int flags) { return ::open(path.c_str(), flags | O_CLOEXEC, 0666); }

}  // namespace

int OpenRegular(const fs::path& path, std::uint64_t& size) {
  // Opened first and then examined: one lookup of the path. O_NONBLOCK keeps a pipe from
  // blocking the open; it is refused below, and regular files do not heed the flag.
  const int fd = Open(path, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return fd;
}

int Create(const fs::path& path) { return Open(path, O_WRONLY | O_CREAT | O_TRUNC); }
int CreateNew(const fs::path& path) { return Open(path, O_WRONLY | O_CREAT | O_EXCL); }
int Close(int fd) { return ::close(fd); }
bool Sync(int fd) { return ::fsync(fd) == 0; }

void SyncFolderOf(const fs::path& path) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int fd = Open(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

long long Write(int fd, const std::uint8_t* data, std::size_t n) { return ::write(fd, data, n); }

long long ReadAt(int fd, std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  return ::pread(fd, dest, n, static_cast<off_t>(offset));
}

void CopyPermissions(const fs::perms& from, const fs::path& temp) {
  std::error_code ignored;
  fs::permissions(temp, from, ignored);
}

}  // namespace kestrel::native

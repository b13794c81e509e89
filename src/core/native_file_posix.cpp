/*
 * Wraps the POSIX file calls in thin functions on bare descriptors, which the caller owns and must
 * close. Failures mostly come back as -1 or false with the errno of the failing call. The last
 * part ties a cleanup function to the interrupting signals: OnInterrupt installs the handler,
 * HoldInterrupts delays it for a thread, and the cleanup itself uses RemoveFromCleanup and
 * PauseFromCleanup.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <system_error>

#include "core/native_file.h"

namespace kestrel::native {

namespace fs = std::filesystem;

const fs::path::value_type* const kPathSeparators = "/";

namespace {

// The mode counts only when a file is created, and the umask then takes bits away: 0666 under
// umask 022 gives 0644.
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
  // A bare name such as "out.bin" has no parent part; its folder is the current one.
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

long long WriteAt(int fd, std::uint64_t offset, const std::uint8_t* data, std::size_t n) {
  return ::pwrite(fd, data, n, static_cast<off_t>(offset));
}

long long CopyRange(int from, std::uint64_t offset, int to, std::size_t n) {
#ifdef __linux__
  // The kernel advances this local copy, so the position of `from` stays put. The null offset for
  // `to` makes the bytes land at that file's own position, which moves on with them.
  auto at = static_cast<off_t>(offset);
  return ::copy_file_range(from, &at, to, nullptr, n, 0);
#else
  (void)from, (void)offset, (void)to, (void)n;
  errno = ENOSYS;
  return -1;
#endif
}

void CopyPermissions(const fs::perms& from, const fs::path& temp) {
  // Failing to set the rights is not reported; the file then keeps those it has.
  std::error_code ignored;
  fs::permissions(temp, from, ignored);
}

int OpenIfStandardOutput(const fs::path& path) {
  struct stat out;
  struct stat named;
  if (::fstat(STDOUT_FILENO, &out) != 0 || ::stat(path.c_str(), &named) != 0) return -1;
  // Device and inode together identify a file, so a different path to the same pipe or file
  // matches too.
  if (out.st_dev != named.st_dev || out.st_ino != named.st_ino) return -1;
  // The duplicate has a number of its own, so closing it leaves standard output open.
  return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
}

int OpenDevice(const fs::path& path) {
  const int fd = Open(path, O_WRONLY | O_NONBLOCK);
  // The flag was needed only for the open. Left on, a later write to a busy device could fail with
  // EAGAIN instead of waiting.
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

void StartWriteback(int fd) {
#ifdef __linux__
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

bool SyncClosedFiles(const std::vector<fs::path>& paths) {
#ifdef __linux__
  // One syncfs for each file system the files are on, through the folder of one of them.
  std::set<dev_t> done;
  for (const fs::path& path : paths) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return false;
    // insert gives false for a device already flushed: three files on two file systems make two
    // syncfs calls.
    if (!done.insert(info.st_dev).second) continue;
    const int fd = Open(path, O_RDONLY);
    if (fd < 0) return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    if (!synced) return false;
  }
  return true;
#else
  for (const fs::path& path : paths) {
    const int fd = Open(path, O_WRONLY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced) return false;
  }
  return true;
#endif
}

namespace {

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP};
void (*interruptCleanup)() = nullptr;

void Interrupted(int signal) {
  interruptCleanup();
  // The process ends as the signal would have ended it.
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  ::sigaction(signal, &plain, nullptr);
  // A signal is blocked while its own handler runs, so without this unblocking the raise below
  // would only leave it pending.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

}  // namespace

void OnInterrupt(void (*cleanup)()) {
  // Set before any handler is installed: a signal may arrive right after sigaction, and
  // Interrupted calls the pointer without a null test.
  interruptCleanup = cleanup;
  for (const int signal : kInterruptions) {
    struct sigaction before = {};
    if (::sigaction(signal, nullptr, &before) != 0 || before.sa_handler != SIG_DFL) continue;
    struct sigaction ours = {};
    ours.sa_handler = Interrupted;
    // Holds the other signals off while the handler runs, so a SIGTERM during the cleanup for
    // SIGINT cannot start the cleanup again.
    sigfillset(&ours.sa_mask);
    ::sigaction(signal, &ours, nullptr);
  }
}

void HoldInterrupts(bool hold) {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kInterruptions) sigaddset(&set, signal);
  ::pthread_sigmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

void RemoveFromCleanup(const fs::path::value_type* path) { ::unlink(path); }

void PauseFromCleanup() {
  const struct timespec pause = {0, 1000000};
  ::nanosleep(&pause, nullptr);
}

}  // namespace kestrel::native

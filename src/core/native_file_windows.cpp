/*
 * Provides the same functions on the descriptors of the Windows C runtime. ReadAt and WriteAt seek
 * before they transfer, so they share the descriptor's one position, and two threads must not use
 * them on the same descriptor at once. Where the system has no counterpart the function does
 * nothing or returns -1. Interruptions arrive through a console control handler instead of
 * signals.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <system_error>

#include "core/native_file.h"

namespace kestrel::native {

namespace fs = std::filesystem;

const fs::path::value_type* const kPathSeparators = L"\\/";

namespace {

// One call moves at most this much; the callers loop.
constexpr std::size_t kLargestCall = 1u << 30;

// _O_BINARY stops the runtime from writing a newline as CR LF and from reading Ctrl+Z as the end
// of the file. _O_NOINHERIT keeps the descriptor out of child processes.
int Open(const fs::path& path, int flags) {
  return ::_wopen(path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

}  // namespace

int OpenRegular(const fs::path& path, std::uint64_t& size) {
  std::error_code error;
  const auto regular = fs::file_size(path, error);
  if (error) return -1;
  // Written before the open, so the size can be set even when -1 is returned.
  size = regular;
  return Open(path, _O_RDONLY);
}

int Create(const fs::path& path) { return Open(path, _O_WRONLY | _O_CREAT | _O_TRUNC); }
int CreateNew(const fs::path& path) { return Open(path, _O_WRONLY | _O_CREAT | _O_EXCL); }
int Close(int fd) { return ::_close(fd); }
// _commit is the C runtime's FlushFileBuffers on the descriptor's handle.
bool Sync(int fd) { return ::_commit(fd) == 0; }
void SyncFolderOf(const fs::path&) {}

long long Write(int fd, const std::uint8_t* data, std::size_t n) {
  // The count is cut before the narrowing cast: a request for 3 GiB writes at most 1 GiB, and the
  // result tells the caller how far it got.
  return ::_write(fd, data, static_cast<unsigned>(std::min(n, kLargestCall)));
}

long long ReadAt(int fd, std::uint64_t offset, std::uint8_t* dest, std::size_t n) {
  // The position is not put back afterwards; it ends behind the bytes read, unlike in WriteAt.
  if (::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return -1;
  return ::_read(fd, dest, static_cast<unsigned>(std::min(n, kLargestCall)));
}

long long WriteAt(int fd, std::uint64_t offset, const std::uint8_t* data, std::size_t n) {
  const long long position = ::_telli64(fd);
  if (position < 0 || ::_lseeki64(fd, static_cast<long long>(offset), SEEK_SET) < 0) return -1;
  const long long done = ::_write(fd, data, static_cast<unsigned>(std::min(n, kLargestCall)));
  // Kept because the seek back may change errno, and the caller needs the one from the write.
  const int writeError = errno;
  if (::_lseeki64(fd, position, SEEK_SET) < 0) return -1;
  errno = writeError;
  return done;
}

long long CopyRange(int, std::uint64_t, int, std::size_t) {
  errno = ENOSYS;
  return -1;
}

void CopyPermissions(const fs::perms&, const fs::path&) {}

// A console's standard output is not a file name: nothing is written in place.
int OpenIfStandardOutput(const fs::path&) { return -1; }
int OpenDevice(const fs::path& path) { return Open(path, _O_WRONLY); }
void StartWriteback(int) {}

bool SyncClosedFiles(const std::vector<fs::path>& paths) {
  for (const fs::path& path : paths) {
    // Opened for writing, though nothing is written, because FlushFileBuffers needs a handle with
    // write access.
    const int fd = Open(path, _O_WRONLY);
    if (fd < 0) return false;
    const bool synced = ::_commit(fd) == 0;
    ::_close(fd);
    if (!synced) return false;
  }
  return true;
}

namespace {

void (*interruptCleanup)() = nullptr;

// Runs on a thread of its own; FALSE lets the system end the process as it would have.
BOOL WINAPI Interrupted(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
      event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    interruptCleanup();
  }
  return FALSE;
}

}  // namespace

void OnInterrupt(void (*cleanup)()) {
  // Set before registering, since Interrupted may run on another thread at once and calls the
  // pointer untested.
  interruptCleanup = cleanup;
  ::SetConsoleCtrlHandler(Interrupted, TRUE);
}

void HoldInterrupts(bool) {}
void RemoveFromCleanup(const fs::path::value_type* path) { ::DeleteFileW(path); }
void PauseFromCleanup() { ::Sleep(1); }

}  // namespace kestrel::native

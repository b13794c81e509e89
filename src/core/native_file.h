#pragma once

// The system's own file calls, one descriptor per file and no buffering layer in between: the
// buffers of InputFile and OutputFile are the only ones. One half for POSIX systems
// (native_file_posix.cpp), one for Windows (native_file_windows.cpp); the build takes one.
// Internal to core's file I/O.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kestrel::native {

// The separators of a path typed by the user: Windows takes both, elsewhere a backslash is an
// ordinary character of a name.
extern const std::filesystem::path::value_type* const kPathSeparators;

// Opens a regular file for reading and gives its size; -1 when no regular file stands at
// `path` or it cannot be opened.
int OpenRegular(const std::filesystem::path& path, std::uint64_t& size);
// Creates `path` for writing, truncated; -1 with errno set on failure.
int Create(const std::filesystem::path& path);
// Creates `path` for writing only when nothing stands there; -1 with errno EEXIST when
// something does.
int CreateNew(const std::filesystem::path& path);
int Close(int fd);
// Flushes the file's bytes to the disk; false with errno set when it fails.
bool Sync(int fd);
// Flushes the entries of the folder holding `path`, so a name just given survives a power cut.
// Windows keeps names durable by itself; a file system that cannot flush a folder is left as
// it is.
void SyncFolderOf(const std::filesystem::path& path);
// One write or positioned read of up to n bytes; what the system call gives, -1 with errno.
long long Write(int fd, const std::uint8_t* data, std::size_t n);
long long ReadAt(int fd, std::uint64_t offset, std::uint8_t* dest, std::size_t n);
// One positioned write of up to n bytes that leaves the file's position where it was; what the
// system call gives, -1 with errno.
long long WriteAt(int fd, std::uint64_t offset, const std::uint8_t* data, std::size_t n);
// Up to n bytes of `from` from `offset` on appended to `to` by the system itself, where it can
// (Linux copy_file_range); how many it copied (0 at the end of `from`), -1 with errno when it
// cannot: the caller then copies them itself.
long long CopyRange(int from, std::uint64_t offset, int to, std::size_t n);

// The new file `temp` gets the access rights of the one it replaces, where the system has
// them (on Windows the read-only attribute alone would be carried, and a read-only temporary
// could not be removed after a failed replace: nothing is carried there).
void CopyPermissions(const std::filesystem::perms& from, const std::filesystem::path& temp);

// A descriptor of the process's own standard output when `path` names it (/dev/stdout on a
// pipe, say), -1 otherwise: written in place, as no rename can replace it.
int OpenIfStandardOutput(const std::filesystem::path& path);
// Opens a character device for writing without waiting for it; -1 with errno set on failure.
int OpenDevice(const std::filesystem::path& path);
// Starts writing the file's bytes to the disk without waiting, where the system can.
void StartWriteback(int fd);
// Flushes the closed files `paths` to the disk: one flush of each file system where the
// system has one (Linux syncfs), else each file opened and flushed. False with errno set when
// a flush fails.
bool SyncClosedFiles(const std::vector<std::filesystem::path>& paths);

// Interruptions. `cleanup` runs once when the process is interrupted (SIGINT, SIGTERM, SIGHUP;
// Ctrl+C, Ctrl+Break or a closed console on Windows), after which the process ends as it
// would have; it must do only what a signal handler may. A signal the process ignores stays
// ignored, and a handler of the program's own stays in place.
void OnInterrupt(void (*cleanup)());
// Holds interruptions of the calling thread off, or lets them in again (a held one then
// arrives). Nothing on Windows, whose handler runs on a thread of its own.
void HoldInterrupts(bool hold);
// Removes a file from within the cleanup; a wait of about a millisecond, for the same place.
void RemoveFromCleanup(const std::filesystem::path::value_type* path);
void PauseFromCleanup();

}  // namespace kestrel::native

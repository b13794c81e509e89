#pragma once

// The system's own file calls, one descriptor per file and no buffering layer in between: the
// buffers of InputFile and OutputFile are the only ones. One half for POSIX systems
// (native_file_posix.cpp), one for Windows (native_file_windows.cpp); the build takes one.
// Internal to core's file I/O.

#include <cstddef>
#include <cstdint>
#include <filesystem>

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

// The new file `temp` gets the access rights of the one it replaces, where the system has
// them (on Windows the read-only attribute alone would be carried, and a read-only temporary
// could not be removed after a failed replace: nothing is carried there).
void CopyPermissions(const std::filesystem::perms& from, const std::filesystem::path& temp);

}  // namespace kestrel::native

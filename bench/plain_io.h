#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kestrel::bench {

// The plainest file operations the system offers, for the baselines: one open, one read or
// write, one close, no buffering layer of our own. They abort the benchmark on failure.

// The whole file.
std::vector<std::uint8_t> PlainReadWhole(const std::filesystem::path& path);
// n bytes at `offset` of an already opened file.
void PlainReadAt(int fd, std::uint64_t offset, std::uint8_t* dest, std::size_t n);
int PlainOpenRead(const std::filesystem::path& path);
void PlainClose(int fd);
// Creates (or truncates) the file and writes n bytes to it with one call.
void PlainWriteFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t n);
inline void PlainWriteFile(const std::filesystem::path& path,
                           const std::vector<std::uint8_t>& bytes) {
  PlainWriteFile(path, bytes.data(), bytes.size());
}
// An empty folder at `folder`, whatever stood there before.
void FreshFolder(const std::filesystem::path& folder);
// The median of a set of timings.
double Median(std::vector<double> values);

// Flushes everything written so far to the disk, so one sample's write-back does not fall into
// the next one's time.
void FlushFileSystem();

}  // namespace kestrel::bench

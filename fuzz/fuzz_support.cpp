/*
 * Gives the fuzz targets their files on disk, a way to stop on a broken expectation, and bounded
 * reads of the input. The scratch path holds the process id, so fuzzers running side by side keep
 * apart. Reset empties the folder, and the destructor removes it.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "core/file_io.h"

namespace kestrel::fuzz {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::error_code error;
  fs::path base =
      fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
  if (const char* chosen = std::getenv("KESTREL_FUZZ_SCRATCH")) base = chosen;
  path_ = base / PathFromText("kestrel фазз " + std::to_string(::getpid()));
  Reset();
}

ScratchFolder::~ScratchFolder() {
  std::error_code error;
  fs::remove_all(path_, error);
}

void ScratchFolder::Reset(std::initializer_list<std::string_view> subfolders) {
  std::error_code error;
  // A failed removal is ignored here, whereas create_directories below throws.
  fs::remove_all(path_, error);
  fs::create_directories(path_);
  for (const std::string_view name : subfolders) fs::create_directories(*this / name);
}

fs::path ScratchFolder::operator/(std::string_view utf8Name) const {
  return path_ / PathFromText(utf8Name);
}

void WriteBytes(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Broken("cannot write a scratch file");
}

void Broken(const char* what) {
  std::fprintf(stderr, "fuzz expectation broken: %s\n", what);
  std::abort();
}

Bytes InputReader::Take(std::size_t n) {
  // Asking for 16 bytes with 10 left gives 10. No read moves at_ past size_, so the subtraction
  // cannot wrap.
  n = std::min(n, size_ - at_);
  Bytes bytes(data_ + at_, data_ + at_ + n);
  at_ += n;
  return bytes;
}

}  // namespace kestrel::fuzz

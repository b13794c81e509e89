/*
 * Makes a uniquely named folder under the system's temporary directory and removes it with the
 * object.
 */
#include "temp_dir.h"

#include <atomic>
#include <chrono>
#include <system_error>

#include "core/file_io.h"

namespace kestrel::testing {

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter keeps two folders apart when both are made within one clock tick.
  const std::string name =
      "kestrel Тест " + std::to_string(stamp) + "-" + std::to_string(counter++);
  path_ = std::filesystem::temp_directory_path() / PathFromText(name);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // File errors go into the error code instead of being thrown out of a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::operator/(std::string_view utf8Name) const {
  return path_ / PathFromText(utf8Name);
}

}  // namespace kestrel::testing

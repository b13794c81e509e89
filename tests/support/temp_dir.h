#pragma once

#include <filesystem>
#include <string>

namespace kestrel::testing {

// A fresh folder for one test, removed with everything in it at the end. Its name carries
// Cyrillic letters and a blank, so every path a test builds from it does too.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A path inside the folder from a UTF-8 name ("Картинки/000.gpf").
  std::filesystem::path operator/(std::string_view utf8Name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kestrel::testing

// Paths as text and back, and the folder of a typed path.

#include "core/file_io.h"
#include "core/native_file.h"

namespace kestrel {

namespace fs = std::filesystem;

std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathFromText(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

fs::path FolderOf(const fs::path& chosen) {
  const auto& native = chosen.native();
  const auto cut = native.find_last_of(native::kPathSeparators);
  if (cut == fs::path::string_type::npos) return fs::path();
  return fs::path(native.substr(0, cut + 1));
}

}  // namespace kestrel

#include "front/dialog_folders.h"

#include "core/file_io.h"

namespace kestrel::front {

void DialogFolders::ChoseFile(const std::filesystem::path& file) {
  const std::filesystem::path folder = FolderOf(file);
  if (!folder.empty()) start_ = folder;
}

void DialogFolders::ChoseFolder(const std::filesystem::path& folder) {
  if (!folder.empty()) start_ = folder;
}

std::filesystem::path DialogFolders::InitialName(std::string_view utf8FileName) const {
  const std::filesystem::path name = PathFromText(utf8FileName);
  return start_.empty() ? name : start_ / name;
}

}  // namespace kestrel::front

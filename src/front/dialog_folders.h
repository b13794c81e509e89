#pragma once

#include <filesystem>
#include <string_view>

namespace kestrel::front {

// The folder each file dialog and the folder browser start in: the folder of the last file or
// folder chosen in this run (the fullflash's, after opening one), as the Windows common dialog
// keeps it by itself. Before anything is chosen the platform chooses.
class DialogFolders {
 public:
  // A file chosen in a dialog or dropped on the window: its folder is the next start.
  void ChoseFile(const std::filesystem::path& file);
  // A folder chosen in the folder browser is the next start itself.
  void ChoseFolder(const std::filesystem::path& folder);

  // Empty while nothing was chosen.
  const std::filesystem::path& start() const { return start_; }
  // What a file dialog gets as its name: the proposed name inside the start folder (the name
  // alone while there is none).
  std::filesystem::path InitialName(std::string_view utf8FileName) const;

 private:
  std::filesystem::path start_;
};

}  // namespace kestrel::front

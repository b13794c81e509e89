#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace kestrel::front {

// The folder each file dialog and the folder browser start in. Each dialog, known by its title
// or prompt, starts where a choice in it was last made; one never used yet starts where the
// last choice of any dialog was made, and before any choice the platform chooses. Building's
// picture-folder prompt shares its folder with extraction's save dialog, so it starts where the
// pictures were last extracted, and a fullflash dropped on the window counts as chosen in the
// open dialog.
class DialogFolders {
 public:
  // A file chosen in a dialog: its folder is that dialog's next start.
  void ChoseFile(std::string_view dialog, const std::filesystem::path& file);
  // A folder chosen in the folder browser is that browser's next start itself.
  void ChoseFolder(std::string_view dialog, const std::filesystem::path& folder);
  // A fullflash dropped on a window, as if chosen in the open dialog.
  void DroppedFullflash(const std::filesystem::path& file) { ChoseFullflash(file); }
  // The fullflash opened last: the open dialog proposes it.
  void ChoseFullflash(const std::filesystem::path& file);

  // Where the dialog starts; empty while nothing was chosen.
  std::filesystem::path StartOf(std::string_view dialog) const;
  // What a file dialog gets as its name: the proposed name inside its start folder (the name
  // alone while there is none); the open dialog of a fullflash proposes the one opened last.
  std::filesystem::path InitialName(std::string_view dialog, std::string_view utf8FileName) const;

  // What is kept between runs: each place's folder, and the folder of the last choice.
  const std::map<std::string, std::filesystem::path>& places() const { return places_; }
  const std::filesystem::path& last() const { return last_; }
  void Restore(std::map<std::string, std::filesystem::path> places, std::filesystem::path last);

 private:
  void Chose(std::string_view dialog, const std::filesystem::path& folder);

  std::map<std::string, std::filesystem::path> places_;  // by PlaceOf(dialog)
  std::filesystem::path last_;
  std::filesystem::path fullflash_;
};

}  // namespace kestrel::front

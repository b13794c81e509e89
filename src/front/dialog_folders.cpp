/*
 * Works out where file dialogs open from the choices made in them. Each choice ends in Chose,
 * which sets both the dialog's own place and last_, so StartOf can fall back on last_ for a dialog
 * without a place. Restore replaces both but leaves fullflash_ alone.
 */
#include "front/dialog_folders.h"

#include <utility>

#include "core/file_io.h"
#include "flash/flash_commands.h"

namespace kestrel::front {

namespace {

// The place a dialog keeps its folder under: its title, except for the dialogs that share one.
std::string PlaceOf(std::string_view dialog) {
  if (dialog == kBuildFolderPrompt) return std::string(kExtractFolderTitle);
  return std::string(dialog);
}

}  // namespace

void DialogFolders::Chose(std::string_view dialog, const std::filesystem::path& folder) {
  if (folder.empty()) return;
  places_[PlaceOf(dialog)] = folder;
  last_ = folder;
}

void DialogFolders::ChoseFile(std::string_view dialog, const std::filesystem::path& file) {
  Chose(dialog, FolderOf(file));
  // The folder check matches the one in Chose: a file without a folder leaves fullflash_ as it
  // was, too.
  if (PlaceOf(dialog) == kOpenFullflashTitle && !FolderOf(file).empty()) fullflash_ = file;
}

void DialogFolders::ChoseFullflash(const std::filesystem::path& file) {
  ChoseFile(kOpenFullflashTitle, file);
}

void DialogFolders::ChoseFolder(std::string_view dialog, const std::filesystem::path& folder) {
  Chose(dialog, folder);
}

std::filesystem::path DialogFolders::StartOf(std::string_view dialog) const {
  const auto place = places_.find(PlaceOf(dialog));
  return place != places_.end() ? place->second : last_;
}

std::filesystem::path DialogFolders::InitialName(std::string_view dialog,
                                                 std::string_view utf8FileName) const {
  // The whole stored path wins, so utf8FileName goes unused here.
  if (PlaceOf(dialog) == kOpenFullflashTitle && !fullflash_.empty()) return fullflash_;
  const std::filesystem::path name = PathFromText(utf8FileName);
  const std::filesystem::path start = StartOf(dialog);
  return start.empty() ? name : start / name;
}

void DialogFolders::Restore(std::map<std::string, std::filesystem::path> places,
                            std::filesystem::path last) {
  // Keys are taken as they stand, and StartOf finds only those spelled as PlaceOf gives them.
  places_ = std::move(places);
  last_ = std::move(last);
}

}  // namespace kestrel::front

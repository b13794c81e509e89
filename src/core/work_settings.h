#pragma once

#include <filesystem>
#include <string>

namespace kestrel {

// Where the picture areas of a fullflash lie, in the form of the profile fields that place
// them: the model's own layout, or the one found in the opened fullflash.
struct PictureLayout {
  std::string startPIT;
  std::string startPB;
  std::string endPB;
  int picnum = 0;
  std::string gpf;
  int lastplen = 0;

  bool operator==(const PictureLayout&) const = default;
};

// The working settings of the current model and fullflash. The profile fields are written by
// ApplyProfile alone, ffName by opening a fullflash alone.
struct WorkSettings {
  std::filesystem::path ffName;  // empty: no fullflash opened yet
  std::string startPIT;
  std::string startPB;
  std::string endPB;
  int picnum = 0;
  std::string gpf;
  int lastplen = 0;
  std::string mn;

  // False until the first profile has been applied.
  bool HasProfile() const { return !mn.empty(); }
  // The layout the profile in force gives.
  PictureLayout ProfileLayout() const { return {startPIT, startPB, endPB, picnum, gpf, lastplen}; }
};

}  // namespace kestrel

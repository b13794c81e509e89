#pragma once

#include <filesystem>
#include <string>

namespace kestrel {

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
};

}  // namespace kestrel

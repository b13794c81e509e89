#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "fullflash_builder.h"
#include "temp_dir.h"

namespace kestrel::testing {

// What the window tests of "SPC3патч в GPFки" convert: a made C75 fullflash, and a patch whose
// marker numbers picture 701 of the C75's table 697, as some authors' patches do.
struct NumberedPatchFixture {
  NumberedPatchFixture();

  // The messages and the files in `pictures` after converting the patch, with the C75 in
  // force (opened fullflash) or no model: named by the table's place or by the marker.
  std::vector<std::string> Messages(bool model) const;
  void ExpectFiles(bool model) const;

  TempDir dir;
  std::filesystem::path flash = dir / "Прошивка C75.bin";
  std::filesystem::path patch = dir / "Иконки C75.vkp";
  std::filesystem::path pictures = dir / "Картинки";
  std::filesystem::path saveAnswer = pictures / "любое имя.gpf";  // the folder is chosen by it
};

}  // namespace kestrel::testing

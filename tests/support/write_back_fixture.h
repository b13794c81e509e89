#pragma once

#include <filesystem>

#include "core/bytes.h"
#include "fullflash_builder.h"
#include "temp_dir.h"

namespace kestrel::testing {

// What the window tests of "Записать картинки в Fullflash..." write back: a made S65 fullflash
// and, in "Картинки", its picture files with 32 data bytes of picture 12 in reverse order.
struct WriteBackFixture {
  WriteBackFixture();

  // The patch beside `output` applied to the fullflash gives `output`, with none of its old
  // bytes unlike the fullflash's, and the changed bytes stand at picture 12's address.
  void ExpectWritten() const;

  TempDir dir;
  FullflashBuilder ff{"S65"};
  std::filesystem::path flash = dir / "Прошивка.bin";
  std::filesystem::path pictures = dir / "Картинки";
  std::filesystem::path output = dir / "Прошивка_new.bin";  // the save dialog's default
  Bytes changed;                                            // picture 12's new file
};

}  // namespace kestrel::testing

#pragma once

#include <filesystem>
#include <string_view>

#include "core/bytes.h"
#include "fullflash_builder.h"
#include "temp_dir.h"

namespace kestrel::testing {

// What the window tests of "Записать картинки в Fullflash..." write back: a made fullflash of a
// model (S65 unless told) and, in "Картинки", its picture files with 32 data bytes of picture
// 12 in reverse order.
struct WriteBackFixture {
  explicit WriteBackFixture(std::string_view model = "S65");

  // The patch beside `output` applied to the fullflash gives `output`, with none of its old
  // bytes unlike the fullflash's, and the changed bytes stand at picture 12's address.
  void ExpectWritten() const;

  TempDir dir;
  FullflashBuilder ff;
  std::filesystem::path flash = dir / "Прошивка.bin";
  std::filesystem::path pictures = dir / "Картинки";
  std::filesystem::path output = dir / "Прошивка_new.bin";  // the save dialog's default
  Bytes changed;                                            // picture 12's new file
};

}  // namespace kestrel::testing

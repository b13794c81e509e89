#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/bytes.h"
#include "core/user_seam.h"
#include "core/work_settings.h"
#include "flash/picture_area.h"
#include "formats/gpf_header.h"

namespace kestrel {

// A picture file of a folder as building reads it.
struct FolderPicture {
  std::string name;
  GpfHeader header;
  Bytes kept;                  // its data less the zero bytes at the end of its last block
  std::size_t dataLength = 0;  // the bytes of its data, those zero bytes included
};

// Building, one picture at a time, for "Слепить GPFки" and for writing pictures back: the
// picture files of a folder, named by number and the layout's kind, placed one after another
// from startPB on, each with its PIT entry in the model's layout.
class BuildStep {
 public:
  BuildStep(UserSeam& seam, const PictureLayout& layout);

  // Picture n's file in `folder`; nullopt when it is missing or shorter than a GPF header
  // (said so). A file longer than any picture can be is not read: KestrelError.
  std::optional<FolderPicture> Read(const std::filesystem::path& folder, std::uint32_t n) const;

  struct Placed {
    Bytes entry;               // its PIT entry
    std::uint64_t dataAt = 0;  // the fullflash offset of its data
    std::uint8_t top = 0;      // the top byte of its address
    bool fits = true;          // false: its data passes endPB (said so)
  };
  // Places a picture at the running offset and moves the offset past its kept data. Whatever
  // the kind of its file (a GPF2 file under a .gpf name, say), the entry is in the model's
  // layout: the header fields it takes are the same in both.
  Placed Place(const GpfHeader& header, std::size_t kept);

  // The running offset: where the next picture's data goes.
  std::uint64_t at() const { return running_.at(); }

 private:
  UserSeam& seam_;
  std::string gpf_;
  std::string_view magic_;
  RunningAddress running_;
};

}  // namespace kestrel

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/file_io.h"
#include "core/work_settings.h"
#include "formats/picture_extent.h"
#include "formats/pit_entry.h"

namespace kestrel {

// The pictures of a fullflash in a picture layout, read the way extraction reads them: the whole
// PIT in one read, each picture from its entry's offset and as long as MeasurePicture makes it
// (up to the next entry's offset where the table is in order, the last one lastplen bytes long;
// a picture moved elsewhere as long as its own data). Nothing is written.
class FullflashPictures {
 public:
  struct Picture {
    PitEntry entry;
    std::uint64_t offset = 0;  // fullflash offset of its first byte
    std::int64_t length = 0;   // bytes of its data
    std::uint64_t copied = 0;  // bytes taken from the fullflash for the data area
    std::uint64_t slot = 0;    // what a changed picture may take at its offset (PictureExtent)
    bool inOrder = true;       // the table is in order at it
    bool whole = true;         // false: cut at the next picture or at the end of the file
  };

  // Opens the fullflash; throws KestrelError naming it when it cannot be read.
  FullflashPictures(const std::filesystem::path& fullflash, const PictureLayout& layout);

  std::uint32_t picnum() const { return picnum_; }
  std::string_view magic() const { return magic_; }
  // The picture file name of picture n: its stem and the layout's extension.
  std::string FileName(std::uint32_t n) const;

  // Picture n's entry and extent; throws KestrelError naming the file when its entry, the next
  // one or its data lies beyond the end of the fullflash.
  Picture At(std::uint32_t n);
  // The picture file of `picture` as extraction writes it: the header of the model's kind, the
  // copied bytes, zero bytes up to a multiple of 16.
  void FileOf(const Picture& picture, Bytes& file);

 private:
  PitEntry EntryAt(std::uint32_t n) const;

  std::string extension_;
  InputFile flash_;
  std::uint64_t pitStart_;
  std::string_view magic_;
  std::size_t entrySize_;
  std::uint32_t picnum_;
  int lastplen_;
  std::uint64_t endPB_;
  Bytes pit_;  // entries beyond the end of the fullflash are missing from it
  PictureAddresses addresses_;
};

// The message naming the pictures whose data was cut (Picture::whole false), by file name.
std::string NotWholeText(const std::vector<std::string>& names);

}  // namespace kestrel

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/file_io.h"
#include "core/work_settings.h"
#include "flash/added_table.h"
#include "formats/picture_extent.h"
#include "formats/pit_entry.h"

namespace kestrel {

// The pictures of a fullflash in a picture layout, read the way extraction reads them: the whole
// PIT in one read, each picture from its entry's offset and as long as MeasurePicture makes it
// (up to the next entry's offset where the table is in order, the last one lastplen bytes long;
// a picture moved elsewhere as long as its own data), and the pictures of an added table where
// the fullflash holds one. Nothing is written.
class FullflashPictures {
 public:
  struct Picture {
    std::uint32_t number = 0;  // its picture number
    PitEntry entry;
    std::uint64_t offset = 0;  // fullflash offset of its first byte
    std::int64_t length = 0;   // bytes of its data
    std::uint64_t copied = 0;  // bytes taken from the fullflash for the data area
    std::uint64_t slot = 0;    // what a changed picture may take at its offset (PictureExtent)
    bool inOrder = true;       // the table is in order at it
    bool whole = true;         // false: cut at the next picture or at the end of the file
    bool added = false;        // it is a picture of the added table
  };

  // Opens the fullflash and looks for an added table, numbered for `model` (the model in force;
  // empty numbers it from picnum + 1). Throws KestrelError naming the file when it cannot be
  // read.
  FullflashPictures(const std::filesystem::path& fullflash, const PictureLayout& layout,
                    std::string_view model = {});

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

  // The added table, when the fullflash holds one.
  const std::optional<AddedTable>& added() const { return added_; }
  std::uint32_t addedCount() const { return added_ ? added_->count : 0; }
  // Picture k (from 0) of the added table, numbered added()->firstNumber + k and measured as
  // the own ones are: up to its table's next entry where that table is in order there, its own
  // data elsewhere and for the last one.
  Picture AddedAt(std::uint32_t k);

 private:
  PitEntry EntryAt(std::uint32_t n) const;
  PitEntry AddedEntryAt(std::uint32_t k) const;
  std::vector<std::uint64_t> PictureOffsets() const;
  Picture Measured(const PitEntry& entry, const TablePlace& place);

  std::string extension_;
  InputFile flash_;
  std::uint64_t pitStart_;
  std::string_view magic_;
  std::size_t entrySize_;
  std::uint32_t picnum_;
  int lastplen_;
  std::uint64_t endPB_;
  Bytes pit_;  // entries beyond the end of the fullflash are missing from it
  std::optional<AddedTable> added_;
  PictureAddresses addresses_;  // of both tables
};

// The message naming the pictures whose data was cut (Picture::whole false), by file name.
std::string NotWholeText(const std::vector<std::string>& names);

// The added table in one line: where it stands, how many pictures, their numbers.
std::string AddedTableText(const AddedTable& table);
// The message that the added table's numbers are assumed (AddedTable::numberingAssumed) for
// `model`.
std::string AssumedNumberingText(const AddedTable& table, std::string_view model);

}  // namespace kestrel

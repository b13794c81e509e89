#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/model_profile.h"
#include "formats/gpf_header.h"
#include "formats/pit_entry.h"

namespace kestrel::testing {

// A synthetic fullflash of one of the models, built in memory and written as a sparse
// file. By default it is clean: 32 MiB, the model's name as tag at 0x8FC70, a PIT of
// picnum + 1 entries in the model's layout, and a PB whose pictures lie one behind another
// from startPB on, the last one lastplen bytes long and ending so that
// offset(picnum) + lastplen + 1 == endPB.
//
// Every picture is compressed data of type 0x85, 0x88 or 0x8A (by n % 3): count-byte packets
// (c < 128: one pixel standing for c pixels; c >= 128: 256 - c literal pixels) that decode to
// exactly sX * sY pixels. No byte of a picture is zero, so its data ends in a non-zero byte
// and extracting then building gives back the very same bytes. A picture shorter than one
// packet (1 + pixel size bytes) holds non-zero filler bytes and has sX = sY = 0.
//
//   FullflashBuilder ff("C75");
//   ff.PictureLength(5, 100).MoveLast(-32).Write(dir / "ff.bin");
//   EXPECT_EQ(ReadWholeFile(out), ff.PitBytes());
//
// Setters may be called in any order; the layout is worked out again on the next accessor.
class FullflashBuilder {
 public:
  static constexpr std::uint64_t kDefaultFileSize = 32u << 20;
  static constexpr std::uint64_t kTagOffset = 0x8FC70;

  // One picture as the builder laid it out.
  struct Picture {
    std::uint8_t sX = 0;
    std::uint8_t sY = 0;
    std::array<std::uint8_t, 2> pType{};
    Bytes data;                // its bytes in the PB (compressed, no zero byte)
    std::uint64_t offset = 0;  // fullflash offset where the data was placed
  };

  // `model` is a row name of the model table ("C75" .. "S75", "C65" .. "C81"); throws
  // std::invalid_argument for any other. A model measured in its fullflash gets as many
  // pictures as its table holds at least, the first one where picture data have been seen;
  // profile() then gives that picnum and lastplen.
  explicit FullflashBuilder(std::string_view model);

  // --- Changes (each returns *this) ---

  // The 4 bytes at 0x8FC70; shorter texts are filled with zero bytes ("C75" is "C75\0").
  // Longer texts throw.
  FullflashBuilder& Tag(std::string_view bytes);
  // Length of the file; default 32 MiB. Everything at or beyond it is left out of the file.
  FullflashBuilder& FileSize(std::uint64_t size);
  // Picture n (below picnum) gets `length` data bytes; every later picture moves with it.
  // The last picture always has lastplen bytes; use MoveLast to shift it.
  FullflashBuilder& PictureLength(int n, std::uint64_t length);
  // Picture n decodes to sX * sY pixels; throws std::invalid_argument when its length cannot
  // hold that many (checked when the layout is worked out).
  FullflashBuilder& PictureSize(int n, std::uint8_t sX, std::uint8_t sY);
  // Picture n's pType bytes (the type code decides the pixel size: 0x85 1, 0x88 2, 0x8A 4;
  // any other code is laid out as 1 byte a pixel).
  FullflashBuilder& PictureType(int n, std::uint8_t code, std::uint8_t second = 0);
  // Picture n (below picnum) is exactly these data bytes with these header fields, its length
  // theirs; every later picture moves with it. For pictures drawn by a test.
  FullflashBuilder& PictureData(int n, std::uint8_t sX, std::uint8_t sY,
                                std::array<std::uint8_t, 2> pType, Bytes data);
  // The last picture is placed `delta` bytes later (or earlier when negative) than right
  // behind picture picnum - 1. Its entry's address follows it.
  FullflashBuilder& MoveLast(std::int64_t delta);
  // Entry n's pAdr becomes this 32-bit address (stored least significant byte first), for
  // odd PITs: equal or lower than its neighbour's, past the file, any top byte. The pictures'
  // data stay where the layout put them.
  FullflashBuilder& RawAddress(int n, std::uint32_t address);
  // The reserved bytes of 12-byte entries (offsets 1, 3, 6, 7); default zero.
  FullflashBuilder& ReservedFill(std::uint8_t value);
  // The PIT and the PB stand `delta` bytes from the model's places, as in another firmware
  // version: every address moves with them. startPIT(), startPB() and endPB() give the places
  // where they stand; profile() keeps the model's.
  FullflashBuilder& MoveTable(std::int64_t delta);
  // `entries` entries in the model's layout right before the PIT that look almost like
  // entries: counted back from the PIT, every third is a whole plausible entry, the others each
  // miss in one field (sX 0, sY 0, an unknown type, an address past the file, an address
  // without the flash base), so the two right before the PIT are not plausible.
  FullflashBuilder& JunkBeforeTable(int entries);
  // Entry n (not the last) misses in one field, by n % 3: sX 0, sY 0 or the unknown
  // type 0x33. Its address and its picture's data stay.
  FullflashBuilder& Implausible(int n);

  // --- Fullflashes as modders have them ---

  // Picture n moved out of the PB by a patch: its entry points at `offset`, where its data now
  // lies; its old bytes stay in the PB, where no entry points any more. With `length`, the
  // moved picture is a new one of that many bytes (its own sX, sY), as a patch that put in a
  // bigger or smaller picture leaves it. Data beyond the end of the file is left out.
  FullflashBuilder& MovePicture(int n, std::uint64_t offset,
                                std::optional<std::uint64_t> length = std::nullopt);
  // Entry m points at picture n's data with n's header fields: two entries at one address.
  // Picture m's old bytes stay in the PB.
  FullflashBuilder& PointAt(int m, int n);
  // `length` bytes of `value` from `offset` on, under everything else: free flash (0xFF).
  FullflashBuilder& Fill(std::uint64_t offset, std::uint64_t length, std::uint8_t value = 0xFF);
  // The added picture table of a picture patch at kAddedTableAt: `count` 8-byte entries, then
  // one entry of zero bytes, then their pictures one behind another. Most pictures are
  // uncompressed 16-bit (type 08), every fifth compressed 16-bit (88); sizes vary.
  static constexpr std::uint64_t kAddedTableAt = 0xFD0050;
  FullflashBuilder& AddedTable(int count);

  // --- The model ---

  const ModelProfile& profile() const { return profile_; }
  std::string_view model() const { return profile_.name; }
  int picnum() const { return profile_.picnum; }
  std::uint64_t startPIT() const { return Shifted(startPIT_); }
  std::uint64_t startPB() const { return Shifted(startPB_); }
  std::uint64_t endPB() const { return Shifted(endPB_); }
  std::string_view magic() const;  // the magic of the model's picture kind
  std::size_t entrySize() const;   // 8 or 12
  std::uint64_t fileSize() const { return fileSize_; }

  // --- Expected bytes ---

  // The picnum + 1 entries exactly as they stand in the file.
  Bytes PitBytes() const;
  // Entry n as it stands in the PIT.
  PitEntry Entry(int n) const;
  // The fullflash offset that entry n gives (low 28 bits of its address).
  std::uint64_t EntryOffset(int n) const;
  // Entry offset of the last picture + lastplen: the end (exclusive) of the used PB.
  std::uint64_t UsedEnd() const;
  // The file's bytes from startPB up to UsedEnd() (empty when UsedEnd() <= startPB).
  Bytes PbBytes() const;
  // The added table: its entries and its pictures (k from 0), the picture file of picture k in
  // the model's kind, as extraction writes it.
  int addedCount() const { return added_; }
  Bytes AddedTableBytes() const;
  const Picture& addedPicture(int k) const;
  Bytes AddedPictureFile(int k) const;
  // Picture n: header fields, data and where it was placed.
  const Picture& picture(int n) const;
  // The picture file of picture n in the model's kind: 32-byte header, data, zero bytes up to
  // a multiple of 16, the header's fields those of entry n. This is what extracting a
  // fullflash whose pictures lie one behind another writes.
  Bytes PictureFile(int n) const;
  // The name of that file: PictureFileStem(n) + gpf ("00C.gpf", "6A4.gpf2").
  std::string PictureFileName(int n) const;
  // `length` bytes of the file from `offset` on, as written: zero where nothing was put,
  // cut short at the end of the file.
  Bytes Read(std::uint64_t offset, std::uint64_t length) const;

  // --- Output ---

  // Writes the fullflash as a sparse file (only the tag, the PIT and the PB are written).
  void Write(const std::filesystem::path& path) const;
  // Writes PictureFile(n) for the pictures 0 to `last` (every picture when `last` is below 0)
  // into `folder`, which must exist.
  void WritePictureFiles(const std::filesystem::path& folder, int last = -1) const;

 private:
  struct Block {
    std::uint64_t offset;
    Bytes bytes;
  };
  void Layout() const;
  const std::vector<Block>& Blocks() const;
  std::uint64_t Shifted(std::uint64_t offset) const {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) + tableShift_);
  }
  Bytes Junk() const;
  Bytes FileOf(const Picture& pic, const PitEntry& entry) const;
  void LayOutAdded() const;

  ModelProfile profile_;
  std::uint64_t startPIT_;
  std::uint64_t startPB_;
  std::uint64_t endPB_;
  std::array<std::uint8_t, 4> tag_{};
  std::uint64_t fileSize_ = kDefaultFileSize;
  std::map<int, std::uint64_t> lengths_;
  std::map<int, std::array<std::uint8_t, 2>> sizes_;
  std::map<int, std::array<std::uint8_t, 2>> types_;
  std::map<int, std::uint32_t> rawAddresses_;
  std::map<int, Picture> given_;
  std::int64_t lastShift_ = 0;
  std::uint8_t reserved_ = 0;
  std::int64_t tableShift_ = 0;
  int junk_ = 0;
  std::set<int> implausible_;
  struct Move {
    std::uint64_t offset;
    std::optional<std::uint64_t> length;
  };
  std::map<int, Move> moves_;
  std::map<int, int> pointAt_;
  std::vector<Block> fills_;
  int added_ = 0;

  // Worked out on demand.
  mutable bool dirty_ = true;
  mutable std::vector<Picture> pictures_;
  mutable Bytes pit_;
  mutable std::vector<Block> blocks_;  // in writing order: fills, junk, PIT, PB, moved, added, tag
  mutable std::vector<Picture> addedPictures_;
  mutable Bytes addedTable_;
};

}  // namespace kestrel::testing

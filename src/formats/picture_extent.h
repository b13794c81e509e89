#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/bytes.h"
#include "formats/pit_entry.h"

namespace kestrel {

// Where a picture's data ends in a fullflash, read the way the phone reads it: until it has all
// sX * sY pixels. A clean firmware keeps its pictures one behind another in table order, and
// there a picture runs up to the next entry's address (the last one lastplen bytes); pictures
// that patches moved elsewhere end where their own data ends. Every command that reads pictures
// from a fullflash measures them with this one rule.

// The most data bytes a picture of this type and size can take: for the uncompressed types
// exactly sX * sY pixels (sY rows of (sX + 7) / 8 bytes for 1 bit), for the compressed ones one
// packet for every pixel, for a type that cannot be decoded the most of any known type. No
// picture read from a fullflash is longer, but for the padding a table in order may give it.
std::uint64_t MostPictureData(std::uint8_t typeCode, std::uint8_t sX, std::uint8_t sY);

// The picture addresses of a fullflash, of its own table and of an added one: what lies above
// a picture, and whether another entry points at the same place.
class PictureAddresses {
 public:
  PictureAddresses(std::vector<std::uint64_t> offsets, std::uint64_t fileSize);

  // The lowest picture offset above `offset`; nullopt when none lies above it.
  std::optional<std::uint64_t> Above(std::uint64_t offset) const;
  // Whether more than one entry points at `offset`.
  bool Shared(std::uint64_t offset) const;
  // The bytes from `offset` up to the next picture offset above it or the end of the file,
  // whichever comes first.
  std::uint64_t Room(std::uint64_t offset) const;
  std::uint64_t fileSize() const { return fileSize_; }

 private:
  std::vector<std::uint64_t> sorted_;  // ascending, an offset once for every entry at it
  std::uint64_t fileSize_;
};

// One picture of a table as it is read.
struct PictureExtent {
  std::uint64_t offset = 0;  // of its first byte
  std::uint64_t length = 0;  // of its data: what extraction copies
  // The bytes a changed picture may take at this offset without reaching another picture: up
  // to the next entry's address (lastplen for the last) where the table is in order, the
  // picture's own data elsewhere (what lies behind a moved picture is not known to be free).
  std::uint64_t slot = 0;
  bool inOrder = false;  // the table is in order here: the length is the table's
  // False when its own data would run past the next picture address above it or past the end
  // of the file: it is cut there.
  bool whole = true;
};

// Reads `length` bytes of the fullflash from `offset` on, fewer at its end.
using FlashReader = std::function<Bytes(std::uint64_t offset, std::size_t length)>;

// What the table says about an entry's place.
struct TablePlace {
  // The offset of the table's next entry; nullopt for its last entry.
  std::optional<std::uint64_t> nextEntry;
  // For the last entry of a table whose layout gives it a length (lastplen): that length, and
  // the end of the PB + 1 (endPB) at which it stands in a clean firmware.
  std::optional<std::uint64_t> lastLength;
  std::uint64_t endPB = 0;
};

// Picture `entry` at its offset, by the rule above. In table order its length is the table's:
// the lowest address above its own is its next entry's, no other entry points at its address,
// and the gap is not more than the picture can hold, give or take 15 bytes of padding (a longer
// one leads to a picture moved away); for the last entry: it ends at endPB - 1, no other address
// lies inside it and the picture can hold lastplen bytes. Elsewhere its length is its own data,
// cut at the next address above and at the end of the file, and never more than
// MostPictureData. An entry of no pixels or an unknown type tells nothing of its size: in table
// order it keeps the table's length up to what the largest picture can hold (firmwares keep such
// odd entries). A length in table order is not cut at the end of the file: the caller tells a
// fullflash cut short.
PictureExtent MeasurePicture(const PitEntry& entry, const TablePlace& place,
                             const PictureAddresses& addresses, const FlashReader& read);

}  // namespace kestrel

#include "formats/picture_extent.h"

#include <algorithm>

#include "formats/picture_type.h"

namespace kestrel {

namespace {

// A moved picture's packets are read in pieces from this size on, each twice the last, so a
// small picture costs a small read.
constexpr std::size_t kFirstRead = 4096;
// The widest pixel of the known types.
constexpr std::uint64_t kWidestPixel = 4;
// Bytes a firmware may leave between a picture's data and the next entry's (padding to an
// alignment); a gap of at most this much more than the picture can hold still belongs to it.
constexpr std::uint64_t kPadding = 15;

// The own data of a compressed picture at `offset`, at most `limit` bytes of it read.
OwnData ReadOwnData(const PitEntry& entry, std::uint64_t offset, std::uint64_t limit,
                    const FlashReader& read) {
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(limit, kFirstRead));
  for (;;) {
    const Bytes data = read(offset, want);
    const OwnData own = OwnPictureData(entry.pType[0], entry.sX, entry.sY, data);
    if (own.complete || want >= limit || data.size() < want) return own;
    want = static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::uint64_t{want} * 2));
  }
}

}  // namespace

std::uint64_t MostPictureData(std::uint8_t typeCode, std::uint8_t sX, std::uint8_t sY) {
  const std::uint64_t pixels = std::uint64_t{sX} * sY;
  if (!IsKnownPictureType(typeCode)) return pixels * (1 + kWidestPixel);
  if (typeCode == kType1Bit) return std::uint64_t{sY} * ((sX + 7u) / 8u);
  const std::uint64_t pixelSize = PixelSizeOf(typeCode);
  return IsCompressedType(typeCode) ? pixels * (1 + pixelSize) : pixels * pixelSize;
}

PictureAddresses::PictureAddresses(std::vector<std::uint64_t> offsets, std::uint64_t fileSize)
    : sorted_(std::move(offsets)), fileSize_(fileSize) {
  std::sort(sorted_.begin(), sorted_.end());
}

bool PictureAddresses::Shared(std::uint64_t offset) const {
  const auto [first, last] = std::equal_range(sorted_.begin(), sorted_.end(), offset);
  return last - first > 1;
}

std::optional<std::uint64_t> PictureAddresses::Above(std::uint64_t offset) const {
  const auto above = std::upper_bound(sorted_.begin(), sorted_.end(), offset);
  if (above == sorted_.end()) return std::nullopt;
  return *above;
}

std::uint64_t PictureAddresses::Room(std::uint64_t offset) const {
  if (offset >= fileSize_) return 0;
  return std::min(Above(offset).value_or(fileSize_), fileSize_) - offset;
}

PictureExtent MeasurePicture(const PitEntry& entry, const TablePlace& place,
                             const PictureAddresses& addresses, const FlashReader& read) {
  PictureExtent extent;
  extent.offset = FullflashOffset(entry.pAdr);
  const std::uint64_t x = extent.offset;
  const std::uint64_t most = MostPictureData(entry.pType[0], entry.sX, entry.sY);
  // An entry without a picture's shape (no pixels, a type not known) tells nothing of its size.
  const bool shaped = entry.sX != 0 && entry.sY != 0 && IsKnownPictureType(entry.pType[0]);
  const std::uint64_t tableMost = (shaped ? most : MostPictureData(0, 255, 255)) + kPadding;
  const std::optional<std::uint64_t> above = addresses.Above(x);
  std::optional<std::uint64_t> ordered;
  if (!addresses.Shared(x)) {
    if (place.nextEntry) {
      if (above && *above == *place.nextEntry && *above - x <= tableMost) ordered = *above - x;
    } else if (place.lastLength) {
      const std::uint64_t length = *place.lastLength;
      if (x + length + 1 == place.endPB && (!above || *above >= x + length) &&
          length <= tableMost) {
        ordered = length;
      }
    }
  }
  if (ordered) {
    extent.inOrder = true;
    extent.slot = *ordered;
    extent.length = *ordered;
    return extent;
  }

  const std::uint64_t limit = addresses.Room(x);
  const std::uint8_t type = entry.pType[0];
  std::uint64_t own = most;
  bool complete = true;
  if (IsKnownPictureType(type) && IsCompressedType(type)) {
    const OwnData data = ReadOwnData(entry, x, std::min(limit, most), read);
    own = data.complete ? data.length : std::min(limit, most);
    complete = data.complete;
  } else if (!IsKnownPictureType(type)) {
    own = std::min(limit, most);  // nothing tells where it ends: as far as it may reach
  }
  extent.length = std::min(own, limit);
  extent.whole = complete && own <= limit;
  extent.slot = extent.length;
  return extent;
}

}  // namespace kestrel

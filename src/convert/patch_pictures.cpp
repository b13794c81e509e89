#include "convert/patch_pictures.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "convert/picture_decoder.h"
#include "core/codecs.h"
#include "formats/picture_type.h"
#include "formats/pit_entry.h"
#include "formats/vkp_patch.h"
#include "formats/vkp_text.h"

namespace kestrel {

namespace {

// A patch address names the fullflash offset of its low 28 bits.
constexpr std::uint32_t kOffsetMask = 0x0FFFFFFF;

// The pictures' bytes as applying the patch leaves them, at the low 28 bits of each address;
// only the bytes some line writes are there.
class PatchImage {
 public:
  explicit PatchImage(const std::vector<VkpLine>& lines) {
    for (const VkpLine& line : lines) {
      if (line.kind != VkpLineKind::kData) continue;
      for (std::size_t i = 0; i < line.write.newBytes.size(); ++i) {
        const std::uint32_t at = (line.write.address + static_cast<std::uint32_t>(i)) & kOffsetMask;
        Page& page = pages_[at / kPageSize];
        page.bytes[at % kPageSize] = line.write.newBytes[i];
        page.written.set(at % kPageSize);
      }
    }
  }

  std::optional<std::uint8_t> At(std::uint64_t at) const {
    if (at > kOffsetMask) return std::nullopt;
    const auto page = pages_.find(static_cast<std::uint32_t>(at / kPageSize));
    if (page == pages_.end() || !page->second.written.test(at % kPageSize)) return std::nullopt;
    return page->second.bytes[at % kPageSize];
  }

  // The bytes the patch writes from `at` on without a gap, at most n of them.
  Bytes Run(std::uint32_t at, std::size_t n) const {
    Bytes bytes;
    for (std::size_t i = 0; i < n; ++i) {
      const auto byte = At(std::uint64_t{at} + i);
      if (!byte) break;
      bytes.push_back(*byte);
    }
    return bytes;
  }

 private:
  static constexpr std::uint32_t kPageSize = 256;
  struct Page {
    std::array<std::uint8_t, kPageSize> bytes{};
    std::bitset<kPageSize> written;
  };
  std::unordered_map<std::uint32_t, Page> pages_;
};

// How much of the picture a PIT entry names the patch writes at the entry's address.
enum class Written {
  kNothing,  // not its first byte: the patch does not carry this picture
  kPart,     // its first byte but not every byte, or a type the decoder does not know
  kWhole,
};

struct WrittenPicture {
  Written written = Written::kNothing;
  PatchPicture picture;  // for kWhole
};

// The length of the data through the packet of the last pixel, when `bytes` holds every pixel
// of the header's picture; nullopt when it does not or the decoder does not know the type.
std::optional<std::size_t> WholeLength(const GpfHeader& header, const Bytes& bytes) {
  const std::uint8_t type = header.pType[0];
  if (!IsKnownPictureType(type)) return std::nullopt;
  // One byte more, so that packets that run past `bytes` give a longer length.
  Bytes more(bytes);
  more.push_back(0);
  const std::size_t length = PictureDataLength(type, header.sX, header.sY, more);
  if (length > bytes.size()) return std::nullopt;
  return length;
}

// The picture that a PIT entry's new bytes (8 or 12 of them) name, as the patch writes it at the
// entry's address.
WrittenPicture PictureAsWritten(const Bytes& entryBytes, const PatchImage& image) {
  const PitEntry entry =
      ParsePitEntry(entryBytes.data(), entryBytes.size() == 8 ? kGpfMagic : kGpf2Magic);
  const std::uint32_t at = FullflashOffset(entry.pAdr);
  WrittenPicture result;
  if (!image.At(at)) return result;
  result.written = Written::kPart;
  GpfHeader& header = result.picture.header;
  header.sX = entry.sX;
  header.sY = entry.sY;
  header.pType = entry.pType;
  const std::uint8_t type = header.pType[0];
  if (!IsKnownPictureType(type)) return result;
  // At most one packet of one pixel for each pixel (packets of no pixel aside).
  const std::size_t pixels = std::size_t{header.sX} * header.sY;
  const std::size_t most = IsCompressedType(type)
                               ? pixels * (1 + PixelSizeOf(type))
                               : PictureDataLength(type, header.sX, header.sY, {});
  Bytes bytes = image.Run(at, most);
  const auto length = WholeLength(header, bytes);
  if (!length) return result;
  bytes.resize(*length);
  bytes.resize(DataAreaLength(bytes.size()), 0);
  result.written = Written::kWhole;
  result.picture.data = std::move(bytes);
  return result;
}

// Raw pixels of a picture, nullopt when the decoder does not know its type.
std::optional<std::vector<RawPixel>> PixelsOf(const PatchPicture& picture) {
  GpfHeader header = picture.header;
  header.gpfType = std::string(kGpfMagic);
  const auto encoded = EncodeGpfHeader(header);
  Bytes file(encoded.begin(), encoded.end());
  file.insert(file.end(), picture.data.begin(), picture.data.end());
  auto raw = DecodeRawPicture(file);
  if (!raw) return std::nullopt;
  return std::move(raw->pixels);
}

// Whether the picture read by line positions is whole, with the fields and the decoded pixels of
// the one the patch writes.
bool SameWholePicture(const PatchPicture& positions, const PatchPicture& written) {
  if (positions.header.sX != written.header.sX || positions.header.sY != written.header.sY ||
      positions.header.pType != written.header.pType ||
      !WholeLength(positions.header, positions.data)) {
    return false;
  }
  const auto pixels = PixelsOf(positions);
  return pixels && pixels == PixelsOf(written);
}

// Reads every picture of a patch twice: by line positions, and as the patch text writes it at
// the address its PIT entry gives.
class PatchReader {
 public:
  PatchReader(std::string_view patch, std::span<const NumberedTable> tables)
      : lines_(ReadVkpLines(patch)), image_(lines_), tables_(tables) {}

  // Every picture of the patch, in the order of its marker lines.
  std::vector<PatchPicture> ReadAll() {
    // The pictures as read by line positions, by the index of their marker line.
    std::map<std::size_t, PatchPicture> byPositions;
    for (std::size_t i = 0; i < lines_.size();) {
      if (!IsMarkerLine(lines_[i].text)) {
        ++i;
        continue;
      }
      const std::size_t marker = i;
      auto picture = ReadByPositions(i);
      if (picture) byPositions.emplace(marker, std::move(*picture));
    }

    std::vector<PatchPicture> pictures;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (!IsMarkerLine(lines_[i].text)) continue;
      const auto found = byPositions.find(i);
      ReadMarker(i, found == byPositions.end() ? nullptr : &found->second, pictures);
    }
    return pictures;
  }

  // The pictures that the patch writes only in part ("26 (01A), 697 (2B9)"); empty when none.
  const std::string& NotWhole() const { return notWhole_; }

  // The pictures named by their entries' places in a table, not by their markers' numbers.
  const std::vector<Renumbered>& renumbered() const { return renumbered_; }
  std::optional<std::size_t> assumedTable() const { return assumedTable_; }

 private:
  // Reads the picture of the marker line at `at` by line positions and moves `at` to the line to
  // go on with: a marker line read in place of the line skipped after an end marker starts the
  // next picture; otherwise the next unread line. A marker without an entry line gives none.
  std::optional<PatchPicture> ReadByPositions(std::size_t& at) {
    const std::size_t n = lines_.size();
    ++at;  // the marker line
    if (at >= n) return std::nullopt;
    PatchPicture picture;
    picture.header = EntryHeader(lines_[at++].text);
    if (at < n) {
      ++at;  // the line after the entry line is skipped
      while (at < n) {
        const std::string_view line = lines_[at++].text;
        if (line.empty()) break;
        if (AppendDataLine(line, picture.data)) {
          if (at < n && !IsMarkerLine(lines_[at].text)) ++at;
          break;
        }
      }
    }
    return picture;
  }

  // Data lines that follow the marker line at `marker`, before the next marker line, as long
  // as each gives the 8 or 12 bytes of a PIT entry.
  std::vector<const VkpWrite*> EntryLines(std::size_t marker) const {
    std::vector<const VkpWrite*> entries;
    for (std::size_t i = marker + 1; i < lines_.size(); ++i) {
      if (IsMarkerLine(lines_[i].text)) break;
      if (lines_[i].kind != VkpLineKind::kData) continue;
      const VkpWrite& write = lines_[i].write;
      if (write.newBytes.size() != 8 && write.newBytes.size() != 12) break;
      entries.push_back(&write);
    }
    return entries;
  }

  // The number of the picture whose entry the line writes, and the index of the table, when
  // it writes one of `tables_`.
  struct TablePlace {
    std::uint32_t number;
    std::size_t table;
  };
  std::optional<TablePlace> TableNumber(const VkpWrite& entry) const {
    const std::uint32_t at = entry.address & kOffsetMask;
    for (std::size_t t = 0; t < tables_.size(); ++t) {
      const NumberedTable& table = tables_[t];
      if (entry.newBytes.size() != table.entrySize || at < table.start) continue;
      const std::uint32_t distance = at - table.start;
      if (distance % table.entrySize != 0 || distance / table.entrySize >= table.count) continue;
      return TablePlace{table.first + static_cast<std::uint32_t>(distance / table.entrySize), t};
    }
    return std::nullopt;
  }

  // Every picture a marker names, the first with its picture read by line positions, if any;
  // the k-th number takes the k-th entry line, and the entry's place in a table of the model
  // in force renames it. Those keep their files unless the patch writes a different picture
  // at the entry's address; a picture the patch writes only in part keeps them with the
  // header of its entry, and is named in the closing message.
  void ReadMarker(std::size_t marker, const PatchPicture* byPositions,
                  std::vector<PatchPicture>& pictures) {
    const auto entries = EntryLines(marker);
    // A number without an entry line gives a picture only by line positions, the first.
    const auto numbers =
        MarkerNumbers(lines_[marker].text, std::max<std::size_t>(entries.size(), 1));
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const PatchPicture* positions = k == 0 ? byPositions : nullptr;
      std::uint32_t number = numbers[k];
      WrittenPicture written;
      if (k < entries.size()) {
        // Markers whose entries name the same picture read it once.
        const Bytes& entry = entries[k]->newBytes;
        auto known = written_.find(entry);
        if (known == written_.end()) {
          known = written_.emplace(entry, PictureAsWritten(entry, image_)).first;
        }
        written = known->second;
        if (const auto place = TableNumber(*entries[k]); place && place->number != number) {
          const Renumbered renamed{number, place->number};
          if (std::ranges::find(renumbered_, renamed) == renumbered_.end()) {
            renumbered_.push_back(renamed);
          }
          if (tables_[place->table].numberingAssumed) assumedTable_ = place->table;
          number = place->number;
        }
      }
      if (written.written == Written::kWhole &&
          !(positions && SameWholePicture(*positions, written.picture))) {
        Add(number, written.picture, pictures);
      } else if (written.written == Written::kPart) {
        NameNotWhole(number);
        if (positions) {
          PatchPicture picture = *positions;
          picture.header = written.picture.header;
          Add(number, picture, pictures);
        }
      } else if (positions) {
        Add(number, *positions, pictures);
      }
    }
  }

  void NameNotWhole(std::uint32_t number) {
    const std::string stem = PictureFileStem(number);
    if (!named_.insert(number).second) return;
    if (!notWhole_.empty()) notWhole_ += ", ";
    notWhole_ += std::to_string(number) + " (" + stem + ")";
  }

  // A picture named again replaces the one read before under its number, as its files would:
  // markers that name one picture many times keep one copy of it.
  void Add(std::uint32_t number, const PatchPicture& picture, std::vector<PatchPicture>& pictures) {
    const auto [at, fresh] = placeOf_.emplace(number, pictures.size());
    if (fresh) {
      pictures.push_back(picture);
    } else {
      pictures[at->second] = picture;
    }
    pictures[at->second].stem = PictureFileStem(number);
  }

  std::vector<VkpLine> lines_;
  PatchImage image_;
  std::map<Bytes, WrittenPicture> written_;  // by the entry's new bytes
  std::map<std::uint32_t, std::size_t> placeOf_;  // where each number's picture stands
  std::span<const NumberedTable> tables_;
  std::set<std::uint32_t> named_;  // pictures not read whole, named once each
  std::string notWhole_;
  std::vector<Renumbered> renumbered_;
  std::optional<std::size_t> assumedTable_;
};

}  // namespace

PatchPictures ReadPatchPictures(std::string_view patch, std::span<const NumberedTable> tables) {
  PatchReader reader(patch, tables);
  PatchPictures read;
  read.pictures = reader.ReadAll();
  read.notWhole = reader.NotWhole();
  read.renumbered = reader.renumbered();
  read.assumedTable = reader.assumedTable();
  return read;
}

}  // namespace kestrel

#include "convert/patch_pictures.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>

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

// The bytes applying the patch leaves at the low 28 bits of each address it writes, a later
// line winning where lines overlap. Kept as runs: a patch takes the memory of its new bytes,
// not of its lines.
class PatchImage {
 public:
  void Write(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    std::uint32_t at = address & kOffsetMask;
    while (!bytes.empty()) {
      // Past the last offset the line goes on at offset 0.
      const std::size_t take =
          std::min<std::size_t>(bytes.size(), std::size_t{kOffsetMask} + 1 - at);
      if (!pieces_.empty() && pieces_.back().start + pieces_.back().length == at) {
        pieces_.back().length += static_cast<std::uint32_t>(take);  // the line goes on the last
      } else {
        pieces_.push_back({at, static_cast<std::uint32_t>(take), bytes_.size()});
      }
      bytes_.insert(bytes_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
      bytes = bytes.subspan(take);
      at = 0;
    }
  }

  // Keeps only the bytes that the last line writing each offset gives, in the order of their
  // offsets, so that bytes written without a gap are one run. Called once, after every Write.
  void Finish() {
    // Lines in the order of their offsets, none over another (as patches are written): the
    // bytes stand as they must already, pieces that touch were joined as they came.
    bool inOrder = true;
    for (std::size_t i = 1; i < pieces_.size() && inOrder; ++i) {
      inOrder = pieces_[i].start >= std::uint64_t{pieces_[i - 1].start} + pieces_[i - 1].length;
    }
    if (inOrder) return;
    pieces_.shrink_to_fit();
    std::vector<std::size_t> order(pieces_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::ranges::stable_sort(order, {}, [this](std::size_t i) { return pieces_[i].start; });
    auto end = [this](std::size_t i) {
      return std::uint64_t{pieces_[i].start} + pieces_[i].length;
    };
    std::vector<std::size_t> open;  // a heap of pieces under the sweep, the latest on top
    std::vector<Piece> runs;
    runs.reserve(pieces_.size());  // as many as a patch of lines over each other in places gives
    Bytes bytes;
    std::size_t next = 0;
    std::uint64_t at = 0;
    while (next < order.size() || !open.empty()) {
      if (open.empty()) at = pieces_[order[next]].start;
      for (; next < order.size() && pieces_[order[next]].start <= at; ++next) {
        open.push_back(order[next]);
        std::ranges::push_heap(open);
      }
      while (!open.empty() && end(open.front()) <= at) {
        std::ranges::pop_heap(open);
        open.pop_back();
      }
      if (open.empty()) continue;
      const Piece& top = pieces_[open.front()];
      std::uint64_t stop = end(open.front());
      if (next < order.size()) stop = std::min<std::uint64_t>(stop, pieces_[order[next]].start);
      const auto from = static_cast<std::ptrdiff_t>(top.from + (at - top.start));
      if (!runs.empty() && std::uint64_t{runs.back().start} + runs.back().length == at) {
        runs.back().length += static_cast<std::uint32_t>(stop - at);
      } else {
        runs.push_back(
            {static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(stop - at), bytes.size()});
      }
      bytes.insert(bytes.end(), bytes_.begin() + from,
                   bytes_.begin() + from + static_cast<std::ptrdiff_t>(stop - at));
      at = stop;
    }
    pieces_ = std::move(runs);
    bytes_ = std::move(bytes);
  }

  bool Has(std::uint64_t at) const { return !Run(at, 1).empty(); }

  // The bytes the patch writes from `at` on without a gap, at most n of them.
  std::span<const std::uint8_t> Run(std::uint64_t at, std::size_t n) const {
    if (at > kOffsetMask) return {};
    const auto after = std::ranges::upper_bound(pieces_, at, {}, &Piece::start);
    if (after == pieces_.begin()) return {};
    const Piece& run = *std::prev(after);
    const std::uint64_t end = std::uint64_t{run.start} + run.length;
    if (at >= end) return {};
    return std::span<const std::uint8_t>(bytes_).subspan(
        static_cast<std::size_t>(run.from + (at - run.start)),
        static_cast<std::size_t>(std::min<std::uint64_t>(n, end - at)));
  }

 private:
  struct Piece {
    std::uint32_t start = 0;   // the first offset
    std::uint32_t length = 0;  // never past the last offset
    std::size_t from = 0;      // where its bytes stand in bytes_
  };
  std::vector<Piece> pieces_;  // in the order written; after Finish, by offset and apart
  Bytes bytes_;
};

// How much of the picture a PIT entry names the patch writes at the entry's address.
enum class Written {
  kNothing,  // not its first byte: the patch does not carry this picture
  kPart,     // its first byte but not every byte, or a type the decoder does not know
  kWhole,
};

struct WrittenPicture {
  Written written = Written::kNothing;
  PatchPicture picture;  // its header from kPart on, its data for kWhole
};

// The length of the data through the packet of the last pixel, when `bytes` holds every pixel
// of the header's picture; nullopt when it does not or the decoder does not know the type.
std::optional<std::size_t> WholeLength(const GpfHeader& header,
                                       std::span<const std::uint8_t> bytes) {
  const OwnData own = OwnPictureData(header.pType[0], header.sX, header.sY, bytes);
  if (!own.complete) return std::nullopt;
  return own.length;
}

// The picture that a PIT entry's new bytes (8 or 12 of them) name, as the patch writes it at the
// entry's address; its data a view of the image.
WrittenPicture PictureAsWritten(std::span<const std::uint8_t> entryBytes, const PatchImage& image) {
  const PitEntry entry =
      ParsePitEntry(entryBytes.data(), entryBytes.size() == 8 ? kGpfMagic : kGpf2Magic);
  const std::uint32_t at = FullflashOffset(entry.pAdr);
  WrittenPicture result;
  if (!image.Has(at)) return result;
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
  const std::span<const std::uint8_t> bytes = image.Run(at, most);
  const auto length = WholeLength(header, bytes);
  if (!length) return result;
  result.written = Written::kWhole;
  result.picture.data = bytes.first(*length);
  result.picture.zeros = DataAreaLength(*length) - *length;
  return result;
}

// Raw pixels of a picture, nullopt when the decoder does not know its type.
std::optional<std::vector<RawPixel>> PixelsOf(const PatchPicture& picture) {
  GpfHeader header = picture.header;
  header.gpfType = std::string(kGpfMagic);
  const auto encoded = EncodeGpfHeader(header);
  Bytes file(encoded.begin(), encoded.end());
  file.insert(file.end(), picture.data.begin(), picture.data.end());
  file.resize(file.size() + picture.zeros, 0);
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

// The new bytes of an entry line: the 8 or 12 bytes of a PIT entry.
struct EntryLine {
  std::uint32_t address = 0;
  std::uint8_t size = 0;
  std::array<std::uint8_t, 12> bytes{};

  std::span<const std::uint8_t> newBytes() const { return std::span(bytes).first(size); }
  auto operator<=>(const EntryLine&) const = default;
};

// The bytes the pictures' data views: the patch's image and the pictures read by line
// positions.
struct PatchBytes {
  struct Positions {
    GpfHeader header;
    Bytes data;
  };
  PatchImage image;
  std::vector<Positions> positions;
};

// Reads every picture of a patch twice: by line positions, and as the patch text writes it at
// the address its PIT entry gives. One pass over the lines keeps the new bytes of the data
// lines, and of each marker line its text, its entry lines and its picture read by line
// positions; the pictures are made from them once the whole patch is read.
class PatchReader {
 public:
  PatchReader(std::string_view patch, std::span<const NumberedTable> tables)
      : bytes_(std::make_shared<PatchBytes>()), tables_(tables) {
    VkpLineReader reader(patch);
    while (const VkpLine* line = reader.Next()) Take(*line);
    bytes_->image.Finish();
  }

  // Every picture of the patch, in the order of its marker lines.
  std::vector<PatchPicture> ReadAll() {
    std::vector<PatchPicture> pictures;
    for (const Marker& marker : markers_) ReadMarker(marker, pictures);
    return pictures;
  }

  // The pictures that the patch writes only in part ("26 (01A), 697 (2B9)"); empty when none.
  const std::string& NotWhole() const { return notWhole_; }

  // The pictures named by their entries' places in a table, not by their markers' numbers.
  const std::vector<Renumbered>& renumbered() const { return renumbered_; }
  std::optional<std::size_t> assumedTable() const { return assumedTable_; }
  std::shared_ptr<const void> storage() const { return bytes_; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  struct Marker {
    std::string_view text;
    std::size_t firstEntry = 0;  // its entry lines: entries_[firstEntry, endEntry)
    std::size_t endEntry = 0;
    std::size_t positions = kNone;  // its picture read by line positions, in bytes_->positions
  };

  // Where reading by line positions stands: a picture starts at a marker line met while
  // looking for one; its entry line gives the header, the line after it is skipped, then data
  // lines follow up to an empty line or the end marker, after which one more line is skipped
  // unless it is a marker line.
  enum class Positions { kLooking, kEntry, kSkip, kData, kAfterEnd };

  void Take(const VkpLine& line) {
    if (line.kind == VkpLineKind::kData) {
      bytes_->image.Write(line.write.address, line.write.newBytes);
    }
    const bool marker = IsMarkerLine(line.text);
    TakeEntry(line, marker);
    TakePositions(line.text, marker);
  }

  // Data lines that follow a marker line, before the next marker line, as long as each gives
  // the 8 or 12 bytes of a PIT entry.
  void TakeEntry(const VkpLine& line, bool marker) {
    if (marker) {
      markers_.push_back({line.text, entries_.size(), entries_.size()});
      takingEntries_ = true;
      return;
    }
    if (!takingEntries_ || line.kind != VkpLineKind::kData) return;
    const Bytes& newBytes = line.write.newBytes;
    if (newBytes.size() != 8 && newBytes.size() != 12) {
      takingEntries_ = false;
      return;
    }
    EntryLine entry;
    entry.address = line.write.address;
    entry.size = static_cast<std::uint8_t>(newBytes.size());
    std::ranges::copy(newBytes, entry.bytes.begin());
    entries_.push_back(entry);
    markers_.back().endEntry = entries_.size();
  }

  void TakePositions(std::string_view text, bool marker) {
    switch (positions_) {
      case Positions::kAfterEnd:
        positions_ = Positions::kLooking;
        if (!marker) return;
        [[fallthrough]];
      case Positions::kLooking:
        if (marker) {
          reading_ = markers_.size() - 1;
          positions_ = Positions::kEntry;
        }
        return;
      case Positions::kEntry:
        markers_[reading_].positions = bytes_->positions.size();
        bytes_->positions.push_back({EntryHeader(text), {}});
        positions_ = Positions::kSkip;
        return;
      case Positions::kSkip:
        positions_ = Positions::kData;
        return;
      case Positions::kData:
        if (text.empty()) {
          positions_ = Positions::kLooking;
        } else if (AppendDataLine(text, bytes_->positions.back().data)) {
          positions_ = Positions::kAfterEnd;
        }
        return;
    }
  }

  // The number of the picture whose entry the line writes, and the index of the table, when
  // it writes one of `tables_`.
  struct TablePlace {
    std::uint32_t number;
    std::size_t table;
  };
  std::optional<TablePlace> TableNumber(const EntryLine& entry) const {
    const std::uint32_t at = entry.address & kOffsetMask;
    for (std::size_t t = 0; t < tables_.size(); ++t) {
      const NumberedTable& table = tables_[t];
      if (entry.size != table.entrySize || at < table.start) continue;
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
  void ReadMarker(const Marker& marker, std::vector<PatchPicture>& pictures) {
    std::optional<PatchPicture> byPositions;
    if (marker.positions != kNone) {
      byPositions.emplace();
      byPositions->header = bytes_->positions[marker.positions].header;
      byPositions->data = bytes_->positions[marker.positions].data;
    }
    const std::span<const EntryLine> entries =
        std::span(entries_).subspan(marker.firstEntry, marker.endEntry - marker.firstEntry);
    // A number without an entry line gives a picture only by line positions, the first.
    const auto numbers = MarkerNumbers(marker.text, std::max<std::size_t>(entries.size(), 1));
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const PatchPicture* positions = k == 0 && byPositions ? &*byPositions : nullptr;
      std::uint32_t number = numbers[k];
      const WrittenPicture* written = &kNothingWritten;
      if (k < entries.size()) {
        // Markers whose entries name the same picture read it once and share its data.
        auto known = written_.find(entries[k]);
        if (known == written_.end()) {
          known =
              written_.emplace(entries[k], PictureAsWritten(entries[k].newBytes(), bytes_->image))
                  .first;
        }
        written = &known->second;
        if (const auto place = TableNumber(entries[k]); place && place->number != number) {
          const Renumbered renamed{number, place->number};
          if (std::ranges::find(renumbered_, renamed) == renumbered_.end()) {
            renumbered_.push_back(renamed);
          }
          if (tables_[place->table].numberingAssumed) assumedTable_ = place->table;
          number = place->number;
        }
      }
      if (written->written == Written::kWhole &&
          !(positions && SameWholePicture(*positions, written->picture))) {
        Add(number, written->picture, pictures);
      } else if (written->written == Written::kPart) {
        NameNotWhole(number);
        if (positions) {
          PatchPicture picture = *positions;
          picture.header = written->picture.header;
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

  // A picture named again replaces the one read before under its number, as its files would.
  void Add(std::uint32_t number, const PatchPicture& picture, std::vector<PatchPicture>& pictures) {
    const auto [at, fresh] = placeOf_.emplace(number, pictures.size());
    if (fresh) {
      pictures.push_back(picture);
    } else {
      pictures[at->second] = picture;
    }
    pictures[at->second].stem = PictureFileStem(number);
  }

  static inline const WrittenPicture kNothingWritten{};

  std::shared_ptr<PatchBytes> bytes_;
  std::span<const NumberedTable> tables_;
  std::vector<Marker> markers_;
  std::vector<EntryLine> entries_;
  bool takingEntries_ = false;  // the lines after the last marker line are still entry lines
  Positions positions_ = Positions::kLooking;
  std::size_t reading_ = 0;  // the marker whose picture is read by line positions
  std::map<EntryLine, WrittenPicture> written_;
  std::map<std::uint32_t, std::size_t> placeOf_;  // where each number's picture stands
  std::set<std::uint32_t> named_;                 // pictures not read whole, named once each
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
  read.storage = reader.storage();
  return read;
}

}  // namespace kestrel

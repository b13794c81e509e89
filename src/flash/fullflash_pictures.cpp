/*
 * Reads the PIT and a possible added table once, on construction, and keeps the picture offsets of
 * both in one address list. At and AddedAt then describe what bounds a picture in its own table
 * and pass that to Measured, which finds its extent with the shared list. FileOf turns a Picture
 * obtained that way into the bytes of a picture file, reading its data from the fullflash only
 * then. The functions at the end word the messages about cut pictures and the added table.
 */
#include "flash/fullflash_pictures.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/codecs.h"
#include "core/errors.h"
#include "core/model_profile.h"
#include "flash/flash_texts.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace {

// Our own: the fullflash is shorter than its PIT or a picture's data.
constexpr std::string_view kFlashEndsInPit = flash_text::kFlashEndsInPit;
constexpr std::string_view kFlashEndsInPicture = "Файл fullflash обрывается в данных картинки ";
constexpr std::string_view kAtOffset = " (смещение ";
constexpr std::string_view kClose = flash_text::kClose;
constexpr std::string_view kNotWhole =
    "Данные этих картинок заходят на другие картинки или за конец fullflash, они прочитаны не "
    "целиком: ";
constexpr std::string_view kAddedTable = "Добавленная таблица картинок (смещение ";
constexpr std::string_view kAddedCount = "): картинок ";
constexpr std::string_view kAddedNumbers = ", номера ";

// The offsets of the entries `pit` holds whole.
std::vector<std::uint64_t> EntryOffsets(const Bytes& pit, std::size_t entrySize) {
  std::vector<std::uint64_t> offsets;
  offsets.reserve(pit.size() / entrySize);
  for (std::size_t at = 0; at + entrySize <= pit.size(); at += entrySize) {
    // The address is the last four bytes of an entry of either size: bytes 4 to 7 of eight, 8 to
    // 11 of twelve.
    std::array<std::uint8_t, 4> pAdr;
    std::copy_n(pit.begin() + static_cast<std::ptrdiff_t>(at + entrySize - 4), 4, pAdr.begin());
    offsets.push_back(FullflashOffset(pAdr));
  }
  return offsets;
}

}  // namespace

// The initializers depend on the order in which the fields are declared: pit_ is read through
// flash_ with the start, entry size and picnum, and PictureOffsets needs both pit_ and added_.
// Moving a field in the class could make one of them use a member not yet set.
FullflashPictures::FullflashPictures(const std::filesystem::path& fullflash,
                                     const PictureLayout& layout, std::string_view model)
    : extension_(layout.extension()),
      flash_(fullflash),
      pitStart_(layout.startPIT),
      magic_(MagicForKind(layout.kind)),
      entrySize_(layout.entrySize),
      picnum_(static_cast<std::uint32_t>(layout.picnum)),
      lastplen_(layout.lastplen),
      endPB_(layout.endPB),
      pit_(flash_.ReadAt(pitStart_, (std::size_t{picnum_} + 1) * entrySize_)),
      added_(FindAddedTable(flash_, layout, model)),
      addresses_(PictureOffsets(), flash_.size()) {}

std::vector<std::uint64_t> FullflashPictures::PictureOffsets() const {
  std::vector<std::uint64_t> offsets = EntryOffsets(pit_, entrySize_);
  if (added_) {
    // The entry size is fixed at 8 because FindAddedTable finds a table in GPF layouts only.
    const std::vector<std::uint64_t> more = EntryOffsets(added_->entries, 8);
    offsets.insert(offsets.end(), more.begin(), more.end());
  }
  return offsets;
}

std::string FullflashPictures::FileName(std::uint32_t n) const {
  return PictureFileStem(n) + extension_;
}

PitEntry FullflashPictures::EntryAt(std::uint32_t n) const {
  // The whole entry must have been read: with 12-byte entries, n = 2 needs 36 bytes, and the
  // message gives the offset 24 bytes past the start of the PIT.
  if ((std::size_t{n} + 1) * entrySize_ > pit_.size()) {
    throw KestrelError(std::string(kFlashEndsInPit) +
                       HexText(pitStart_ + std::uint64_t{n} * entrySize_, 7) + std::string(kClose) +
                       PathText(flash_.path()));
  }
  return ParsePitEntry(pit_.data() + std::size_t{n} * entrySize_, magic_);
}

// Has no range check: added_ must be set and k must be below its count.
PitEntry FullflashPictures::AddedEntryAt(std::uint32_t k) const {
  return ParsePitEntry(added_->entries.data() + std::size_t{k} * 8, kGpfMagic);
}

// Leaves number and added at their defaults, as they depend on the table; At and AddedAt fill them
// in.
FullflashPictures::Picture FullflashPictures::Measured(const PitEntry& entry,
                                                       const TablePlace& place) {
  Picture picture;
  picture.entry = entry;
  const PictureExtent extent = MeasurePicture(
      entry, place, addresses_,
      [this](std::uint64_t at, std::size_t length) { return flash_.ReadAt(at, length); });
  picture.offset = extent.offset;
  picture.length = static_cast<std::int64_t>(extent.length);
  picture.copied = extent.length;
  picture.slot = extent.slot;
  picture.inOrder = extent.inOrder;
  picture.whole = extent.whole;
  return picture;
}

// Any picture but the last also needs the entry after it, so a PIT cut just behind entry n makes
// this throw for n too. The end-of-file test compares the offset first, which keeps the unsigned
// subtraction from wrapping: in a file of 100 bytes, offset 90 leaves room for 10, and 20 copied
// bytes throw.
FullflashPictures::Picture FullflashPictures::At(std::uint32_t n) {
  const PitEntry entry = EntryAt(n);
  TablePlace place;
  if (n < picnum_) {
    place.nextEntry = FullflashOffset(EntryAt(n + 1).pAdr);
  } else {
    place.lastLength = static_cast<std::uint64_t>(std::max(lastplen_, 0));
    place.endPB = endPB_;
  }
  Picture picture = Measured(entry, place);
  picture.number = n;
  // Where the table is in order a picture cut by the end of the file is a fullflash cut short.
  if (picture.inOrder &&
      (picture.offset > flash_.size() || picture.copied > flash_.size() - picture.offset)) {
    throw KestrelError(std::string(kFlashEndsInPicture) + FileName(n) + std::string(kAtOffset) +
                       HexText(picture.offset, 7) + std::string(kClose) + PathText(flash_.path()));
  }
  return picture;
}

FullflashPictures::Picture FullflashPictures::AddedAt(std::uint32_t k) {
  // For the last entry the place stays empty, so neither a next entry nor a stated length bounds
  // the picture. There is no end-of-file check as in At; a cut picture shows in its whole flag.
  TablePlace place;
  if (k + 1 < added_->count) place.nextEntry = FullflashOffset(AddedEntryAt(k + 1).pAdr);
  Picture picture = Measured(AddedEntryAt(k), place);
  picture.number = added_->firstNumber + k;
  picture.added = true;
  return picture;
}

void FullflashPictures::FileOf(const Picture& picture, Bytes& file) {
  const auto header = EncodeGpfHeader(
      {std::string(magic_), picture.entry.sX, picture.entry.sY, picture.entry.pType});
  const auto copied = static_cast<std::size_t>(picture.copied);
  // Zeroes the full size first, which clears what a reused buffer held and leaves the padding in
  // place: 20 copied bytes get a data area of 32, the last 12 of them zero.
  file.assign(kGpfHeaderSize + DataAreaLength(copied), 0);
  std::copy(header.begin(), header.end(), file.begin());
  flash_.ReadAt(picture.offset, file.data() + kGpfHeaderSize, copied);
}

std::string NotWholeText(const std::vector<std::string>& names) {
  std::string text(kNotWhole);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += names[i];
  }
  return text;
}

// The range includes both ends: a first number of 101 and a count of 3 give 101–103.
std::string AddedTableText(const AddedTable& table) {
  return std::string(kAddedTable) + HexText(table.start, 7) + std::string(kAddedCount) +
         std::to_string(table.count) + std::string(kAddedNumbers) +
         std::to_string(table.firstNumber) + "–" + std::to_string(table.lastNumber());
}

std::string AssumedNumberingText(const AddedTable& table, std::string_view model) {
  return AssumedAddedNumberingText(model, table.start, table.firstNumber);
}

}  // namespace kestrel

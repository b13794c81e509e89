#include "flash/fullflash_pictures.h"

#include <algorithm>

#include "core/codecs.h"
#include "core/errors.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace {

// Our own: the fullflash is shorter than its PIT or a picture's data.
constexpr std::string_view kFlashEndsInPit = "Файл fullflash обрывается внутри PIT (смещение ";
constexpr std::string_view kFlashEndsInPicture = "Файл fullflash обрывается в данных картинки ";
constexpr std::string_view kAtOffset = " (смещение ";
constexpr std::string_view kClose = "): ";

// The data area of a picture of length L read from offset X: floor(L / 16) blocks (none when
// that is 0 or below), then the remainder r = L - 16 * floor(L / 16), 0 <= r < 16, then zero
// bytes up to the next multiple of 16. Gives how many bytes are copied from X.
std::uint64_t CopiedLength(std::int64_t length) {
  std::int64_t k = length / 16;
  if (length % 16 != 0 && length < 0) --k;  // towards minus infinity
  const std::int64_t r = length - 16 * k;
  return static_cast<std::uint64_t>((k > 0 ? 16 * k : 0) + r);
}

}  // namespace

FullflashPictures::FullflashPictures(const std::filesystem::path& fullflash,
                                     const PictureLayout& layout)
    : extension_(layout.gpf),
      flash_(fullflash),
      pitStart_(static_cast<std::uint64_t>(valHEX(layout.startPIT))),
      magic_(MagicForKind(layout.gpf)),
      entrySize_(PitEntrySize(magic_)),
      picnum_(static_cast<std::uint32_t>(layout.picnum)),
      lastplen_(layout.lastplen),
      pit_(flash_.ReadAt(pitStart_, (std::size_t{picnum_} + 1) * entrySize_)) {}

std::string FullflashPictures::FileName(std::uint32_t n) const {
  return PictureFileStem(n) + extension_;
}

PitEntry FullflashPictures::EntryAt(std::uint32_t n) const {
  if ((std::size_t{n} + 1) * entrySize_ > pit_.size()) {
    throw KestrelError(std::string(kFlashEndsInPit) +
                       HexText(pitStart_ + std::uint64_t{n} * entrySize_, 7) + std::string(kClose) +
                       PathText(flash_.path()));
  }
  return ParsePitEntry(pit_.data() + std::size_t{n} * entrySize_, magic_);
}

FullflashPictures::Picture FullflashPictures::At(std::uint32_t n) {
  Picture picture;
  picture.entry = EntryAt(n);
  picture.offset = FullflashOffset(picture.entry.pAdr);
  picture.length = n < picnum_ ? static_cast<std::int64_t>(FullflashOffset(EntryAt(n + 1).pAdr)) -
                                     static_cast<std::int64_t>(picture.offset)
                               : lastplen_;
  picture.copied = CopiedLength(picture.length);
  if (picture.offset > flash_.size() || picture.copied > flash_.size() - picture.offset) {
    throw KestrelError(std::string(kFlashEndsInPicture) + FileName(n) + std::string(kAtOffset) +
                       HexText(picture.offset, 7) + std::string(kClose) + PathText(flash_.path()));
  }
  return picture;
}

void FullflashPictures::FileOf(const Picture& picture, Bytes& file) {
  const auto header = EncodeGpfHeader(
      {std::string(magic_), picture.entry.sX, picture.entry.sY, picture.entry.pType});
  const auto copied = static_cast<std::size_t>(picture.copied);
  file.assign(kGpfHeaderSize + DataAreaLength(copied), 0);
  std::copy(header.begin(), header.end(), file.begin());
  flash_.ReadAt(picture.offset, file.data() + kGpfHeaderSize, copied);
}

}  // namespace kestrel

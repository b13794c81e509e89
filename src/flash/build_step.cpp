/*
 * Turns numbered picture files into trimmed data and matching PIT entries. Read loads one file;
 * the caller passes its header and kept length to Place, which encodes an entry at the running
 * offset and then advances it. Place must be called in picture order, since each address depends
 * on the lengths placed before it.
 */
#include "flash/build_step.h"

#include "core/codecs.h"
#include "core/file_io.h"
#include "flash/flash_texts.h"
#include "formats/picture_type.h"
#include "formats/pit_entry.h"

namespace kestrel {

namespace {

constexpr std::string_view kNotFound = "Не обнаружен файл ";
constexpr std::string_view kTooBig = "Слишком большой размер всех файлов GPF!";
constexpr std::string_view kFile = flash_text::kFilePrefix;
constexpr std::string_view kTooLong = " слишком длинный для файла GPF";

}  // namespace

BuildStep::BuildStep(UserSeam& seam, const PictureLayout& layout)
    : seam_(seam), gpf_(layout.extension()), magic_(MagicForKind(layout.kind)), running_(layout) {}

std::optional<FolderPicture> BuildStep::Read(const std::filesystem::path& folder,
                                             std::uint32_t n) const {
  std::string name = PictureFileStem(n) + gpf_;
  // One open tests and reads it; a file longer than any picture can be is not read.
  std::optional<Bytes> file = ReadRegularFile(folder / PathFromText(name), MaxPictureFileSize(0),
                                              std::string(kFile) + name + std::string(kTooLong));
  if (!file || file->size() < kGpfHeaderSize) {
    seam_.ShowMessage(std::string(kNotFound) + name);
    return std::nullopt;
  }
  const GpfHeader header = ParseGpfHeader(file->data());
  // Counted from the end of the header, so it is still the right size for the buffer once the
  // header has been erased.
  const std::size_t kept = KeptLength(file->data() + kGpfHeaderSize, file->size() - kGpfHeaderSize);
  // The data stays in the buffer read: the header's bytes go, and the zero bytes at the end.
  const std::size_t dataLength = file->size() - kGpfHeaderSize;
  file->erase(file->begin(), file->begin() + kGpfHeaderSize);
  file->resize(kept);
  return FolderPicture{std::move(name), header, std::move(*file), dataLength};
}

BuildStep::Placed BuildStep::Place(const GpfHeader& header, std::size_t kept) {
  Placed placed;
  placed.entry.resize(PitEntrySize(magic_));
  EncodePitEntry({header.sX, header.sY, header.pType, running_.Place()}, magic_,
                 placed.entry.data());
  // The offset and top byte are read before Advance; after it they would describe the next
  // picture's place.
  placed.dataAt = running_.at();
  placed.top = running_.top();
  running_.Advance(kept);
  // Tested after the advance, so the picture that crosses the limit is the one refused. Its entry
  // is still returned, so callers must check fits.
  if (running_.PastLimit()) {
    seam_.ShowMessage(kTooBig);
    placed.fits = false;
  }
  return placed;
}

}  // namespace kestrel

/*
 * Holds the pictures of a fullflash or a folder in memory, each as the bytes of its picture file
 * beside the decoded image. OpenFullflash and OpenFolder clear the browser, build a new list aside
 * and put it in place once it is complete, so a failure on the way leaves the browser empty.
 * ExtractInto gives each entry a file on disk; Replace and Revert rewrite that file and decode the
 * entry again. ImportAs prepares the bytes for a replacement in the form of the picture it stands
 * in for, and SelectionText words the state for the user.
 */
#include "front/picture_browser.h"

#include <algorithm>
#include <utility>

#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
#include "core/ascii.h"
#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "flash/fullflash_pictures.h"

namespace kestrel {

namespace {

constexpr std::string_view kCannotEncode = "Картинку типа ";
constexpr std::string_view kCannotEncodeEnd = " нельзя заменить: этот тип не кодируется";
constexpr std::string_view kNotDecodable = "Не удалось раскодировать картинку ";
constexpr std::string_view kPicture = "Картинка ";
constexpr std::string_view kType = ", тип ";
constexpr std::string_view kBytes = " байт";
constexpr std::string_view kAddress = ", адрес ";
constexpr std::string_view kFile = ", файл ";
constexpr std::string_view kUndecoded = " — не раскодирована";
constexpr std::string_view kReplaced = " — заменена";
constexpr std::string_view kSelected = "Выбрано картинок: ";
constexpr std::string_view kCount = "Картинок: ";
constexpr std::string_view kAddedCount = ", из них в добавленной таблице: ";
constexpr std::string_view kAddedPicture = ", из добавленной таблицы";
constexpr std::string_view kNothing = "Нет картинок: откройте fullflash или папку с картинками";

constexpr std::size_t kProgressStep = 128;  // pictures between two progress reports

// The value of a stem of 1 to 7 hexadecimal digits.
std::optional<std::uint32_t> StemNumber(std::string_view stem) {
  // Seven digits are 28 bits, so the value cannot overflow; "1F" gives 31.
  if (stem.empty() || stem.size() > 7) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : stem) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

void Report(const PictureBrowser::Progress& progress, std::size_t done, std::size_t total) {
  // With 300 pictures this reports at 128, 256 and 300; an empty callback is allowed.
  if (progress && (done % kProgressStep == 0 || done == total)) progress(done, total);
}

std::string TypeText(const std::array<std::uint8_t, 2>& pType) {
  return HexText(pType[0], 2) + " " + HexText(pType[1], 2);
}

}  // namespace

bool IsPictureFileName(const std::filesystem::path& path) {
  const std::string extension = LowerAscii(PathText(path.extension()));
  // "1A.GPF" passes; "logo.gpf" does not, because its stem is not a hexadecimal number.
  return (extension == ".gpf" || extension == ".gpf2") && StemNumber(PathText(path.stem()));
}

void PictureBrowser::Clear() {
  // Both ways of opening come through here first, so the generation grows even when the opening
  // then fails.
  ++generation_;
  source_ = Source::kNone;
  sourcePath_.clear();
  pictureFolder_.clear();
  extension_.clear();
  addedTable_.reset();
  pictures_.clear();
}

// Brings the shown header and image in line with entry.file, so it must run after each change of
// those bytes. The old image is dropped first, so a failed decoding cannot leave it on show.
void PictureBrowser::Decode(Entry& entry) {
  BrowserPicture& shown = entry.shown;
  shown.decoded = false;
  shown.image = {};
  if (entry.file.size() >= kGpfHeaderSize) {
    // The header is kept even when the pixels cannot be decoded, so type and size can still be
    // shown.
    shown.header = ParseGpfHeader(entry.file.data());
    if (auto image = DecodePictureRgba(entry.file)) {
      shown.decoded = true;
      shown.image = std::move(*image);
    }
  } else {
    shown.header = {};
  }
}

void PictureBrowser::OpenFullflash(const std::filesystem::path& fullflash,
                                   const PictureLayout& layout, std::string_view model,
                                   const Progress& progress) {
  Clear();
  FullflashPictures flash(fullflash, layout, model);
  // Numbers run from 0 to picnum inclusive, hence the one more; widening before the addition keeps
  // it from wrapping. With picnum 99 there are 100 own pictures, and index 100 is the first of the
  // added table.
  const std::size_t own = std::size_t{flash.picnum()} + 1;
  std::vector<Entry> pictures(own + flash.addedCount());
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const FullflashPictures::Picture picture =
        i < own ? flash.At(static_cast<std::uint32_t>(i))
                : flash.AddedAt(static_cast<std::uint32_t>(i - own));
    Entry& entry = pictures[i];
    flash.FileOf(picture, entry.file);
    entry.shown.number = picture.number;
    entry.shown.stem = PictureFileStem(picture.number);
    entry.shown.dataLength = picture.length;
    entry.shown.address = picture.offset;
    entry.shown.added = picture.added;
    Decode(entry);
    Report(progress, i + 1, pictures.size());
  }
  // Reached only when every picture has been read; an exception before this leaves the cleared
  // state.
  pictures_ = std::move(pictures);
  source_ = Source::kFullflash;
  sourcePath_ = fullflash;
  extension_ = layout.extension();
  addedTable_ = flash.added();
}

void PictureBrowser::OpenFolder(const std::filesystem::path& folder, const Progress& progress) {
  Clear();
  std::vector<Entry> pictures;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::filesystem::path& path = item.path();
    // A folder can bear such a name too, so the kind of the item is checked as well.
    if (!IsPictureFileName(path) || !item.is_regular_file()) continue;
    const std::string stem = PathText(path.stem());
    Entry entry;
    entry.shown.number = *StemNumber(stem);
    entry.shown.stem = stem;
    entry.shown.file = path;
    pictures.push_back(std::move(entry));
  }
  // A directory is listed in no set order. Names such as "1A.gpf" and "01A.gpf" share the number
  // 26, and their paths then decide.
  std::sort(pictures.begin(), pictures.end(), [](const Entry& a, const Entry& b) {
    return std::pair(a.shown.number, a.shown.file) < std::pair(b.shown.number, b.shown.file);
  });
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    Entry& entry = pictures[i];
    entry.file = ReadWholeFile(entry.shown.file);
    // The length without the header; the minimum keeps a file shorter than a header from wrapping
    // around and gives 0.
    entry.shown.dataLength =
        static_cast<std::int64_t>(entry.file.size() - std::min(entry.file.size(), kGpfHeaderSize));
    Decode(entry);
    Report(progress, i + 1, pictures.size());
  }
  pictures_ = std::move(pictures);
  source_ = Source::kFolder;
  sourcePath_ = folder;
  pictureFolder_ = folder;
}

// The first match wins where several entries share a number; in a fullflash its own pictures come
// before the added ones.
std::optional<std::size_t> PictureBrowser::IndexOfNumber(std::uint32_t number) const {
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    if (pictures_[i].shown.number == number) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> PictureBrowser::IndexOfStem(std::string_view stem) const {
  const std::string wanted = LowerAscii(stem);
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    if (LowerAscii(pictures_[i].shown.stem) == wanted) return i;
  }
  return std::nullopt;
}

// Takes "#26" as decimal and "1A" as hexadecimal, both meaning picture 26; a text that is neither
// is looked up as a stem without regard to ASCII case. A plain "12" is therefore picture 18.
std::optional<std::size_t> PictureBrowser::Find(std::string_view text) const {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') {
    const std::string_view digits = text.substr(1);
    // At most nine digits, so the value fits 32 bits and stoul cannot fail.
    const bool decimal =
        !digits.empty() && digits.size() < 10 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!decimal) return std::nullopt;
    return IndexOfNumber(static_cast<std::uint32_t>(std::stoul(std::string(digits))));
  }
  // A text that reads as hexadecimal is not tried as a stem afterwards: "face" finds only the
  // picture of that number.
  if (const auto value = StemNumber(text)) return IndexOfNumber(*value);
  return IndexOfStem(text);
}

void PictureBrowser::WriteFile(const Entry& entry) const {
  OutputFile out(entry.shown.file);
  out.Write(entry.file);
  out.Commit();
}

void PictureBrowser::ExtractInto(const std::filesystem::path& folder, const Progress& progress) {
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    Entry& entry = pictures_[i];
    // The path is remembered in the entry, and a later Replace or Revert writes to it.
    entry.shown.file = folder / PathFromText(FileNameIn(i));
    // As extraction writes them: in one call each.
    WriteNewFile(entry.shown.file, entry.file.data(), entry.file.size());
    Report(progress, i + 1, pictures_.size());
  }
  // Set only after the last file has been written.
  pictureFolder_ = folder;
}

// Needs an entry that already has a file, from OpenFolder or ExtractInto, and bytes at least as
// long as a header, since the length is found by subtraction.
void PictureBrowser::Replace(std::size_t i, Bytes pictureFile) {
  Entry& entry = pictures_[i];
  // Only the first replacement saves the original, so Revert goes back to the picture as opened
  // however many replacements followed.
  if (!entry.original) {
    entry.original = entry.file;
    entry.originalLength = entry.shown.dataLength;
  }
  entry.file = std::move(pictureFile);
  WriteFile(entry);
  entry.shown.dataLength = static_cast<std::int64_t>(entry.file.size() - kGpfHeaderSize);
  // Marked by what it shows: other bytes of the same pixels change nothing on the phone.
  entry.shown.replaced = !ShowsTheSame(*entry.original, entry.file);
  Decode(entry);
}

void PictureBrowser::Revert(std::size_t i) {
  Entry& entry = pictures_[i];
  if (!entry.original) return;
  entry.file = std::move(*entry.original);
  // Moving the bytes out leaves the optional engaged; without the reset the entry would still
  // count as having an original.
  entry.original.reset();
  WriteFile(entry);
  entry.shown.replaced = false;
  // Restored rather than worked out from the file: for a fullflash the length came from the
  // picture's own record.
  entry.shown.dataLength = entry.originalLength;
  Decode(entry);
}

std::optional<Bytes> PictureBrowser::Png(std::size_t i) const {
  const BrowserPicture& shown = pictures_[i].shown;
  // An image without width or height gives no PNG, even though it counts as decoded.
  if (!shown.decoded || shown.image.width == 0 || shown.image.height == 0) return std::nullopt;
  return EncodePng(shown.image);
}

// A picture file of the target's type keeps its data as it is; anything else goes through pixels
// and is encoded anew. Throws a KestrelError when the source picture cannot be decoded or the
// target's type cannot be encoded.
Bytes ImportAs(const std::filesystem::path& path, const BrowserPicture& target) {
  const std::uint8_t type = target.header.pType[0];
  const std::string_view magic = IsGpfMagic(target.header.gpfType) ? kGpfMagic : kGpf2Magic;
  const std::string extension = LowerAscii(PathText(path.extension()));
  Bytes file;
  if (extension == ".gpf" || extension == ".gpf2") {
    file = ReadWholeFile(path);
    if (file.size() < kGpfHeaderSize)
      throw KestrelError(std::string(kNotDecodable) + PathText(path));
    const GpfHeader header = ParseGpfHeader(file.data());
    // Only the first type byte decides; the second is taken from the target further down.
    if (header.pType[0] != type) {
      // Another type: through its pixels.
      const auto image = DecodePictureRgba(file);
      if (!image) throw KestrelError(std::string(kNotDecodable) + PathText(path));
      if (!IsKnownPictureType(type)) {
        throw KestrelError(std::string(kCannotEncode) + HexText(type, 2) +
                           std::string(kCannotEncodeEnd));
      }
      file = EncodePictureFile(*image, type, magic);
    }
  } else {
    // Checked before the image is loaded, so a type that cannot be encoded is refused without
    // reading the file.
    if (!IsKnownPictureType(type)) {
      throw KestrelError(std::string(kCannotEncode) + HexText(type, 2) +
                         std::string(kCannotEncodeEnd));
    }
    file = EncodePictureFile(LoadImage(path), type, magic);
  }
  // The header of the picture it stands in for, with the new size; data in 16-byte blocks.
  GpfHeader header = ParseGpfHeader(file.data());
  header.gpfType = std::string(magic);
  header.pType = target.header.pType;
  const auto head = EncodeGpfHeader(header);
  std::copy(head.begin(), head.end(), file.begin());
  // Zero bytes fill the data up to its full area.
  file.resize(kGpfHeaderSize + DataAreaLength(file.size() - kGpfHeaderSize), 0);
  return file;
}

// Several pictures give only their count, none gives the total and the source or an invitation to
// open one, and a single one gives its details.
std::string SelectionText(const PictureBrowser& browser, const std::vector<std::size_t>& selected) {
  if (selected.size() > 1) return std::string(kSelected) + std::to_string(selected.size());
  if (selected.empty()) {
    if (browser.size() == 0) return std::string(kNothing);
    std::string text = std::string(kCount) + std::to_string(browser.size());
    if (const auto& added = browser.addedTable()) {
      text += std::string(kAddedCount) + std::to_string(added->count);
    }
    return text + " — " + PathText(browser.sourcePath());
  }
  const BrowserPicture& p = browser[selected.front()];
  std::string text = std::string(kPicture) + std::to_string(p.number) + " (" + p.stem +
                     "): " + std::to_string(p.header.sX) + "×" + std::to_string(p.header.sY) +
                     std::string(kType) + TypeText(p.header.pType) + ", " +
                     std::to_string(p.dataLength) + std::string(kBytes);
  // Pictures of a fullflash have an address; those of a folder have none and are named by their
  // file.
  if (p.address) {
    text += std::string(kAddress) + HexText(*p.address, 7);
    if (p.added) text += kAddedPicture;
  } else {
    text += std::string(kFile) + PathText(p.file.filename());
  }
  // The two marks are independent, so a replaced picture that does not decode carries both.
  if (!p.decoded) text += kUndecoded;
  if (p.replaced) text += kReplaced;
  return text;
}

}  // namespace kestrel

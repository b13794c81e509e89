#include <algorithm>
#include <array>
#include <bitset>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "convert/convert_commands.h"
#include "convert/picture_decoder.h"
#include "convert/vkp_text.h"
#include "core/codecs.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "formats/gpf_header.h"
#include "formats/picture_type.h"
#include "formats/pit_entry.h"

namespace kestrel {

namespace {

constexpr std::string_view kPatchTitle = "Выбирете патч для конвертирования:";
constexpr std::string_view kPatchFilter = "SiemensPictureChange3 patch(*.vkp)|*.vkp";
constexpr std::string_view kPatchName = "xxx.vkp";
constexpr std::string_view kFolderTitle = "Выбирете папку для сохранения GPGок:";
constexpr std::string_view kFolderFilter = "Graphic Patch File (*.gpf or *.gpf2)|*.*";
constexpr std::string_view kFolderName = "xxx.gpf";
constexpr std::string_view kDoneMessage = "Типа всё гуд";
// Shown before kDoneMessage, followed by the pictures ("26 (01A), 697 (2B9)") whose bytes the
// patch does not write whole; such a picture keeps the files read by line positions, if any.
constexpr std::string_view kNotWholeMessage =
    "Эти картинки не удалось прочитать из патча целиком: ";

constexpr std::string_view kMarker = "; ##### Picture ";
constexpr std::size_t kNumberDigits = 4;
constexpr std::size_t kEntryEnd = 33;    // the entry's six characters end at this column
constexpr std::size_t kEntryLength = 6;  // width, height, type code: two digits each
constexpr std::size_t kLinePrefix = 11;  // address, colon and the two blanks of a patch line

bool IsMarkerLine(std::string_view line) { return line.substr(0, kMarker.size()) == kMarker; }

// Up to 4 characters from column 17 on, ending before the first blank; its leading digits.
std::uint32_t PictureNumber(std::string_view markerLine) {
  std::string_view text = markerLine.substr(kMarker.size(), kNumberDigits);
  text = text.substr(0, text.find(' '));
  std::uint32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return number;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The byte of the pair at `at`, as valHEX reads it; two hex digits, the usual case, directly.
std::uint8_t PairByte(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (at + 1 < text.size()) {
    const int high = HexDigitValue(text[at]);
    const int low = HexDigitValue(text[at + 1]);
    if (high >= 0 && low >= 0) return static_cast<std::uint8_t>(high * 16 + low);
  }
  return static_cast<std::uint8_t>(valHEX(text.substr(at, 2)));
}

// Width, height and type from the six characters ending at column 33 (the last six, or the
// whole line, for a shorter line).
GpfHeader EntryHeader(std::string_view entryLine) {
  const std::size_t end = std::min(entryLine.size(), kEntryEnd);
  const std::size_t start = end > kEntryLength ? end - kEntryLength : 0;
  const std::string_view six = entryLine.substr(start, end - start);
  GpfHeader header;
  header.sX = PairByte(six, 0);
  header.sY = PairByte(six, 2);
  header.pType = {PairByte(six, 4), 0};
  return header;
}

// Number of value characters at the end of a data line: (length - 11) / 2 to the nearest
// integer, a half to the even neighbour. Lines shorter than 11 characters have none.
std::size_t ValueLength(std::size_t lineLength) {
  if (lineLength < kLinePrefix) return 0;
  const std::size_t twice = lineLength - kLinePrefix;
  const std::size_t whole = twice / 2;
  if (twice % 2 == 0) return whole;
  return whole % 2 == 0 ? whole : whole + 1;
}

// Appends a data line's new bytes, zero-filled to 16, to `data`. Returns true when the line
// holds the end marker 0F 0F; the marker and what follows it are not taken.
bool AppendDataLine(std::string_view line, Bytes& data) {
  const std::string_view value = line.substr(line.size() - ValueLength(line.size()));
  const std::size_t start = data.size();
  bool endSeen = false;
  for (std::size_t at = 0; at + 2 <= value.size(); at += 2) {
    data.push_back(PairByte(value, at));
    const std::size_t n = data.size() - start;
    if (n >= 2 && data[data.size() - 2] == 0x0F && data.back() == 0x0F) {
      data.erase(data.end() - 2, data.end());
      endSeen = true;
      break;
    }
  }
  const std::size_t given = data.size() - start;
  if (given > 0 && given < kDataBlock) data.resize(start + kDataBlock, 0);
  return endSeen;
}

// Header and data in one buffer, written with one call.
void WritePictureFile(const std::filesystem::path& path, const GpfHeader& header, const Bytes& data,
                      Bytes& file) {
  const auto encoded = EncodeGpfHeader(header);
  file.assign(encoded.begin(), encoded.end());
  file.insert(file.end(), data.begin(), data.end());
  WriteNewFile(path, file.data(), file.size());
}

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
  static constexpr std::uint32_t kOffsetMask = 0x0FFFFFFF;
  static constexpr std::uint32_t kPageSize = 256;
  struct Page {
    std::array<std::uint8_t, kPageSize> bytes{};
    std::bitset<kPageSize> written;
  };
  std::unordered_map<std::uint32_t, Page> pages_;
};

// The numbers a marker line names: the one read as above, then any that follow it after commas
// ("; ##### Picture 697, 717 #####").
std::vector<std::uint32_t> MarkerNumbers(std::string_view markerLine) {
  std::vector<std::uint32_t> numbers{PictureNumber(markerLine)};
  std::string_view rest = markerLine.substr(kMarker.size());
  auto skipDigits = [&rest] {
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    const std::string_view digits = rest.substr(0, n);
    rest.remove_prefix(n);
    return digits;
  };
  auto skipBlanks = [&rest] {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  };
  skipDigits();
  while (true) {
    skipBlanks();
    if (rest.empty() || rest.front() != ',') break;
    rest.remove_prefix(1);
    skipBlanks();
    const std::string_view digits = skipDigits();
    if (digits.empty()) break;
    std::uint32_t number = 0;
    for (char c : digits.substr(0, kNumberDigits)) number = number * 10 + (c - '0');
    numbers.push_back(number);
  }
  return numbers;
}

// One picture of the patch: its stem and the header and data that both of its files get; the
// stem is set once the picture's number is known.
struct PatchPicture {
  std::string stem;
  GpfHeader header;
  Bytes data;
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
  explicit PatchReader(std::string_view patch) : lines_(ReadVkpLines(patch)), image_(lines_) {}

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

  // Data lines that follow the marker line at `marker`, before the next marker line: the first
  // `count` of them, as long as each gives the 8 or 12 bytes of a PIT entry.
  std::vector<const Bytes*> EntryLines(std::size_t marker, std::size_t count) const {
    std::vector<const Bytes*> entries;
    for (std::size_t i = marker + 1; i < lines_.size() && entries.size() < count; ++i) {
      if (IsMarkerLine(lines_[i].text)) break;
      if (lines_[i].kind != VkpLineKind::kData) continue;
      const Bytes& bytes = lines_[i].write.newBytes;
      if (bytes.size() != 8 && bytes.size() != 12) break;
      entries.push_back(&bytes);
    }
    return entries;
  }

  // Every picture a marker names, the first with its picture read by line positions, if any.
  // Those keep their files unless the patch writes a different picture at the entry's address;
  // a picture the patch writes only in part keeps them and is named in the closing message.
  void ReadMarker(std::size_t marker, const PatchPicture* byPositions,
                  std::vector<PatchPicture>& pictures) {
    const auto numbers = MarkerNumbers(lines_[marker].text);
    const auto entries = EntryLines(marker, numbers.size());
    for (std::size_t k = 0; k < numbers.size(); ++k) {
      const PatchPicture* positions = k == 0 ? byPositions : nullptr;
      const WrittenPicture written =
          k < entries.size() ? PictureAsWritten(*entries[k], image_) : WrittenPicture{};
      if (written.written == Written::kPart) NameNotWhole(numbers[k]);
      if (written.written == Written::kWhole &&
          !(positions && SameWholePicture(*positions, written.picture))) {
        Add(numbers[k], written.picture, pictures);
      } else if (positions) {
        Add(numbers[k], *positions, pictures);
      }
    }
  }

  void NameNotWhole(std::uint32_t number) {
    const std::string stem = PictureFileStem(number);
    if (!named_.insert(number).second) return;
    if (!notWhole_.empty()) notWhole_ += ", ";
    notWhole_ += std::to_string(number) + " (" + stem + ")";
  }

  static void Add(std::uint32_t number, const PatchPicture& picture,
                  std::vector<PatchPicture>& pictures) {
    pictures.push_back(picture);
    pictures.back().stem = PictureFileStem(number);
  }

  std::vector<VkpLine> lines_;
  PatchImage image_;
  std::set<std::uint32_t> named_;  // pictures not read whole, named once each
  std::string notWhole_;
};

// The files of the pictures that will replace a file longer than 2 bytes that the folder holds
// now, each once. A picture number given twice replaces only the files of this run: no warning.
std::vector<std::string> ReplacedNames(const std::filesystem::path& folder,
                                       const std::vector<PatchPicture>& pictures) {
  const FolderListing present(folder);
  std::set<std::string> listed;
  std::vector<std::string> replaced;
  for (const PatchPicture& picture : pictures) {
    for (const std::string& name : {picture.stem + ".gpf", picture.stem + ".gpf2"}) {
      if (present.MayHave(name) && ExistsLongerThan2Bytes(folder / PathFromText(name)) &&
          listed.insert(name).second) {
        replaced.push_back(name);
      }
    }
  }
  return replaced;
}

}  // namespace

Outcome ConvertSpc3Patch(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    UserSeam& seam = ctx.seam;
    const auto patchPath = seam.OSdialog(DialogType::kOpen, kPatchTitle, kPatchFilter, kPatchName);
    if (!patchPath) return Outcome::kCancelled;
    const auto chosen = seam.OSdialog(DialogType::kSave, kFolderTitle, kFolderFilter, kFolderName);
    if (!chosen) return Outcome::kCancelled;

    const Bytes patch = ReadWholeFile(*patchPath);
    const std::string_view text(reinterpret_cast<const char*>(patch.data()), patch.size());
    const std::filesystem::path folder = FolderOf(*chosen);
    PatchReader reader(text);
    const std::vector<PatchPicture> pictures = reader.ReadAll();
    if (!ConfirmOverwrite(seam, folder, ReplacedNames(folder, pictures))) {
      return Outcome::kCancelled;
    }
    Bytes file;
    for (const PatchPicture& picture : pictures) {
      GpfHeader header = picture.header;
      header.gpfType = std::string(kGpfMagic);
      WritePictureFile(folder / PathFromText(picture.stem + ".gpf"), header, picture.data, file);
      header.gpfType = std::string(kGpf2Magic);
      WritePictureFile(folder / PathFromText(picture.stem + ".gpf2"), header, picture.data, file);
    }
    if (!reader.NotWhole().empty()) {
      seam.ShowMessage(std::string(kNotWholeMessage) + reader.NotWhole());
    }
    seam.ShowMessage(kDoneMessage);
    return Outcome::kDone;
  });
}

}  // namespace kestrel

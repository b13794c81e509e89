#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_commands.h"
#include "convert/vkp_text.h"
#include "core/codecs.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace {

constexpr std::string_view kPatchTitle = "Выбирете патч для конвертирования:";
constexpr std::string_view kPatchFilter = "SiemensPictureChange3 patch(*.vkp)|*.vkp";
constexpr std::string_view kPatchName = "xxx.vkp";
constexpr std::string_view kFolderTitle = "Выбирете папку для сохранения GPGок:";
constexpr std::string_view kFolderFilter = "Graphic Patch File (*.gpf or *.gpf2)|*.*";
constexpr std::string_view kFolderName = "xxx.gpf";
constexpr std::string_view kDoneMessage = "Типа всё гуд";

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

// One picture of the patch: its stem and the header and data that both of its files get.
struct PatchPicture {
  std::string stem;
  GpfHeader header;
  Bytes data;
};

class PatchReader {
 public:
  explicit PatchReader(std::string_view patch) : lines_(patch) {}

  // Every picture of the patch, in the order of its marker lines.
  std::vector<PatchPicture> ReadAll() {
    std::vector<PatchPicture> pictures;
    std::optional<std::string_view> line = lines_.Next();
    while (line) {
      if (!IsMarkerLine(*line)) {
        line = lines_.Next();
        continue;
      }
      line = ReadPicture(*line, pictures);
    }
    return pictures;
  }

 private:
  // Reads the picture of one marker line. Returns the line to go on with: a marker line read
  // in place of the line skipped after an end marker starts the next picture; otherwise the
  // next unread line.
  std::optional<std::string_view> ReadPicture(std::string_view markerLine,
                                              std::vector<PatchPicture>& pictures) {
    const std::string stem = PictureFileStem(PictureNumber(markerLine));
    // A marker without an entry line gives no picture, and replaces no file with an empty one.
    const auto entryLine = lines_.Next();
    if (!entryLine) return std::nullopt;
    PatchPicture& picture = pictures.emplace_back(PatchPicture{stem, EntryHeader(*entryLine), {}});

    std::optional<std::string_view> next;
    if (lines_.Next()) {  // the line after the entry line is skipped
      while (const auto dataLine = lines_.Next()) {
        if (dataLine->empty()) break;
        if (AppendDataLine(*dataLine, picture.data)) {
          const auto after = lines_.Next();
          if (after && IsMarkerLine(*after)) next = after;
          break;
        }
      }
    }
    if (!next) next = lines_.Next();
    return next;
  }

  TextLines lines_;
};

// The files of the pictures that will replace a file longer than 2 bytes: one that the folder
// holds now, or one that an earlier picture of the same number writes in this run.
std::vector<std::string> ReplacedNames(const std::filesystem::path& folder,
                                       const std::vector<PatchPicture>& pictures) {
  const FolderListing present(folder);
  std::set<std::string> written;
  std::set<std::string> listed;
  std::vector<std::string> replaced;
  for (const PatchPicture& picture : pictures) {
    for (const std::string& name : {picture.stem + ".gpf", picture.stem + ".gpf2"}) {
      const bool replaces =
          written.contains(name) ||
          (present.MayHave(name) && ExistsLongerThan2Bytes(folder / PathFromText(name)));
      if (replaces && listed.insert(name).second) replaced.push_back(name);
      written.insert(name);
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
    const std::vector<PatchPicture> pictures = PatchReader(text).ReadAll();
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
    seam.ShowMessage(kDoneMessage);
    return Outcome::kDone;
  });
}

}  // namespace kestrel

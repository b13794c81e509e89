// "SPC3патч в GPFки": the pictures of a patch written as GPF and GPF2 files into a folder.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert_commands.h"
#include "convert/convert_texts.h"
#include "convert/patch_pictures.h"
#include "core/codecs.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "core/overwrite_warning.h"
#include "formats/gpf_header.h"
#include "formats/pit_entry.h"
#include "formats/vkp_patch.h"
#include "formats/vkp_text.h"

namespace kestrel {

namespace {

constexpr std::string_view kPatchTitle = "Выбирете патч для конвертирования:";
constexpr std::string_view kPatchFilter = "SiemensPictureChange3 patch(*.vkp)|*.vkp";
constexpr std::string_view kPatchName = "xxx.vkp";
constexpr std::string_view kFolderTitle = "Выбирете папку для сохранения GPGок:";
constexpr std::string_view kFolderFilter = "Graphic Patch File (*.gpf or *.gpf2)|*.*";
constexpr std::string_view kFolderName = "xxx.gpf";
constexpr std::string_view kDoneMessage = convert_text::kDone;
// Shown before kDoneMessage, followed by the pictures ("26 (01A), 697 (2B9)") whose bytes the
// patch does not write whole; such a picture keeps the files read by line positions, if any.
constexpr std::string_view kNotWholeMessage =
    "Эти картинки не удалось прочитать из патча целиком: ";
// Shown first when a model is in force and the patch numbers pictures otherwise than their
// entries' places in its table, followed by the model's name, kRenumberedNames and the list.
constexpr std::string_view kRenumberedMessage =
    "Номера картинок в патче не совпадают с их местами в таблице модели ";
constexpr std::string_view kRenumberedNames = ", файлы названы по таблице: ";
constexpr std::string_view kInPatch = "номер в патче ";
constexpr std::string_view kInTable = ", в таблице ";

// The picture tables of the model in force, none without one: an entry line the patch writes
// into one of them names its picture. The model's own table, then the added table where the
// model's kind has 8-byte entries and its own table and PB leave the added table's offset
// free: the patch may be the one that makes it, so its entries are taken as the patch writes
// them, up to 16-bit picture numbers and never into the own table.
std::vector<NumberedTable> ModelTables(const WorkSettings& s) {
  if (!s.HasProfile()) return {};
  const PictureLayout& layout = s.layout;
  const auto picnum = static_cast<std::uint32_t>(layout.picnum);
  std::vector<NumberedTable> tables = {{layout.startPIT, layout.entrySize, 0, picnum + 1}};

  constexpr std::uint32_t kAddedEntrySize = 8;
  constexpr std::uint32_t kMostNumbers = 0x10000;
  const auto added = static_cast<std::uint32_t>(kAddedTableOffset);
  const std::uint32_t pitEnd = static_cast<std::uint32_t>(layout.EntryOffset(picnum + 1));
  const std::uint32_t ownEnd = std::max(layout.endPB, pitEnd);
  if (layout.entrySize != kAddedEntrySize || (added >= layout.startPIT && added < ownEnd)) {
    return tables;
  }
  const std::optional<std::uint32_t> known = AddedTableFirstNumber(s.mn);
  NumberedTable table{added, kAddedEntrySize, picnum + 1, 0, !known || *known <= picnum};
  if (!table.numberingAssumed) table.first = *known;
  if (table.first >= kMostNumbers) return tables;
  table.count = kMostNumbers - table.first;
  if (layout.startPIT > added) {
    table.count = std::min(table.count, (layout.startPIT - added) / kAddedEntrySize);
  }
  tables.push_back(table);
  return tables;
}

std::string RenumberedText(std::string_view model, const std::vector<Renumbered>& renumbered) {
  std::string text =
      std::string(kRenumberedMessage) + std::string(model) + std::string(kRenumberedNames);
  for (std::size_t i = 0; i < renumbered.size(); ++i) {
    if (i > 0) text += "; ";
    text += std::string(kInPatch) + std::to_string(renumbered[i].inPatch) + std::string(kInTable) +
            std::to_string(renumbered[i].inTable);
  }
  return text;
}

// Our own: a patch with no picture in it, and a patch that is not an 8-bit text.
constexpr std::string_view kNoPictures = "В патче нет картинок";
constexpr std::string_view kUtf16Prefix = "Патч ";
constexpr std::string_view kUtf16Suffix = " записан в UTF-16, а не 8-битным текстом";
constexpr std::string_view kLongNumberPrefix = "Номер картинки ";
constexpr std::string_view kLongNumberSuffix = " в патче длиннее номеров картинок любой модели";
constexpr std::size_t kNumberShown = 12;  // digits of such a number shown in the message

// The first marker number too long for any model's pictures, empty when there is none: read,
// it would be cut to the number of another picture.
std::string_view OverlongNumber(std::string_view text) {
  for (TextLines lines(text); const auto line = lines.Next();) {
    if (const auto number = OverlongMarkerNumber(*line); !number.empty()) return number;
  }
  return {};
}

// Header, data and its zero fill in one buffer, added to the files that take their names
// together.
void WritePictureFile(OutputGroup& outputs, const std::filesystem::path& path,
                      const GpfHeader& header, const PatchPicture& picture, Bytes& file) {
  const auto encoded = EncodeGpfHeader(header);
  file.assign(encoded.begin(), encoded.end());
  file.insert(file.end(), picture.data.begin(), picture.data.end());
  file.resize(file.size() + picture.zeros, 0);
  outputs.Add(path, file.data(), file.size());
}

// A UTF-16 text: its byte order mark, or a zero byte in every second place of its start, as
// ASCII letters have in UTF-16.
bool LooksLikeUtf16(const Bytes& patch) {
  if (patch.size() >= 2 &&
      ((patch[0] == 0xFF && patch[1] == 0xFE) || (patch[0] == 0xFE && patch[1] == 0xFF))) {
    return true;
  }
  const std::size_t n = std::min<std::size_t>(patch.size(), 64) & ~std::size_t{1};
  if (n < 8) return false;
  std::size_t evenZeros = 0;
  std::size_t oddZeros = 0;
  for (std::size_t i = 0; i < n; i += 2) {
    evenZeros += patch[i] == 0;
    oddZeros += patch[i + 1] == 0;
  }
  return evenZeros == n / 2 || oddZeros == n / 2;
}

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
    if (LooksLikeUtf16(patch)) {
      seam.ShowMessage(std::string(kUtf16Prefix) + PathText(*patchPath) +
                       std::string(kUtf16Suffix));
      return Outcome::kStopped;
    }
    const std::string_view text(reinterpret_cast<const char*>(patch.data()), patch.size());
    if (const std::string_view number = OverlongNumber(text); !number.empty()) {
      std::string shown(number.substr(0, kNumberShown));
      if (number.size() > kNumberShown) shown += "...";
      seam.ShowMessage(std::string(kLongNumberPrefix) + shown + std::string(kLongNumberSuffix));
      return Outcome::kStopped;
    }
    const std::filesystem::path folder = FolderOf(*chosen);
    const std::vector<NumberedTable> tables = ModelTables(ctx.settings);
    const PatchPictures read = ReadPatchPictures(text, tables);
    const std::vector<PatchPicture>& pictures = read.pictures;
    // No success for nothing: an empty patch, a plain text or a fullflash given by mistake.
    if (pictures.empty()) {
      seam.ShowMessage(kNoPictures);
      return Outcome::kStopped;
    }
    if (!ConfirmOverwrite(seam, folder, ReplacedNames(folder, pictures))) {
      return Outcome::kCancelled;
    }
    // All the files take their names together at the end, flushed in one pass when any
    // replaces a file.
    OutputGroup outputs;
    Bytes file;
    for (const PatchPicture& picture : pictures) {
      GpfHeader header = picture.header;
      header.gpfType = std::string(kGpfMagic);
      WritePictureFile(outputs, folder / PathFromText(picture.stem + ".gpf"), header, picture,
                       file);
      header.gpfType = std::string(kGpf2Magic);
      WritePictureFile(outputs, folder / PathFromText(picture.stem + ".gpf2"), header, picture,
                       file);
    }
    outputs.Commit();
    if (!read.renumbered.empty()) {
      seam.ShowMessage(RenumberedText(ctx.settings.mn, read.renumbered));
    }
    // A picture named by its place in an added table numbered by assumption: said so.
    if (read.assumedTable) {
      const NumberedTable& table = tables[*read.assumedTable];
      seam.ShowMessage(AssumedAddedNumberingText(ctx.settings.mn, table.start, table.first));
    }
    if (!read.notWhole.empty()) seam.ShowMessage(std::string(kNotWholeMessage) + read.notWhole);
    seam.ShowMessage(kDoneMessage);
    return Outcome::kDone;
  });
}

}  // namespace kestrel

// "Записать картинки в Fullflash...": the pictures of a folder written into a copy of the open
// fullflash, and the same change as a V_Klay patch beside it, changing as few bytes as possible.
// A changed picture stays at its own address when it fits there; one that does not goes into
// free flash, where only its entry and its data change; the picture block is laid out anew
// only when the user asks for it.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "flash/build_step.h"
#include "flash/flash_commands.h"
#include "flash/fullflash_pictures.h"
#include "flash/picture_area.h"
#include "flash/picture_table.h"
#include "flash/progress_text.h"
#include "formats/gpf_header.h"
#include "formats/pit_entry.h"
#include "formats/vkp_patch.h"

namespace kestrel {

namespace {

constexpr std::string_view kFolderPrompt = "Выбирете папку слдержащую GPFки";
constexpr std::string_view kSaveTitle = "Выберите имя нового fullflash:";
constexpr std::string_view kFilter = "Fullflash files (*.bin)|*.bin";
constexpr std::string_view kNewSuffix = "_new.bin";
constexpr std::string_view kPatchExtension = ".vkp";
constexpr std::string_view kDone = "Типа всё гуд;)";
// Our own.
constexpr std::string_view kOutputIsOpened =
    "Новый fullflash нельзя записать поверх открытого файла: выберите другое имя.";
constexpr std::string_view kPatchIsOpened =
    "Патч нельзя записать поверх открытого fullflash: выберите другое имя.";
constexpr std::string_view kOutputIsPatch =
    "Имя нового fullflash не может оканчиваться на .vkp: так будет назван патч.";
constexpr std::string_view kNothingChanged =
    "Картинки папки не отличаются от картинок fullflash: ничего не записано.";
constexpr std::string_view kFlashEndsInPb = "Файл fullflash обрывается внутри PB (смещение ";
constexpr std::string_view kClose = "): ";
constexpr std::string_view kFileChanged = "Файл картинки изменился во время записи: ";
// A picture that fits neither its place nor free flash.
constexpr std::string_view kPicture = "Картинка ";
constexpr std::string_view kBytesSlot = " байт, место ";
constexpr std::string_view kNoRoom = " байт, свободного места не найдено (наибольшее ";
constexpr std::string_view kBytesEnd = " байт).";
constexpr std::string_view kAskRelayout =
    "Построить блок картинок заново, как при «Слепить GPFки»? Патч тогда перепишет весь блок "
    "картинок.";
constexpr std::string_view kNotLaidOut =
    "Ничего не записано. Блок картинок можно построить заново: kestrel-cli write --relayout.";
constexpr std::string_view kNothingWritten = "Ничего не записано";
// The closing message.
constexpr std::string_view kNewFlash = "Новый fullflash: ";
constexpr std::string_view kPatchName = "Патч: ";
constexpr std::string_view kInPlaceCount = "Картинок изменено на своих местах: ";
constexpr std::string_view kMovedCount = "Перенесено в свободную память: ";
constexpr std::string_view kLaidOutCount = "Блок картинок построен заново, картинок изменено: ";
constexpr std::string_view kBytesChanged = "Патч меняет байт: ";
constexpr std::string_view kAt = " - ";
constexpr std::string_view kListInPlace = ": на своём месте ";
constexpr std::string_view kListMoved = ": перенесена в ";
constexpr std::string_view kListLaidOut = ": в новом блоке ";
constexpr std::string_view kListFrom = " (была ";
constexpr std::string_view kListBytes = "), байт: ";
constexpr std::string_view kListBytesInPlace = ", байт: ";
// The patch's header comment, written in the Cyrillic Windows code page.
constexpr std::string_view kPatchWhat = "; Kestrel: картинки, изменённые в fullflash, картинок: ";
constexpr std::string_view kPatchModel = "; Модель: ";
constexpr std::string_view kPatchSource = "; Сделан из файла: ";
constexpr std::string_view kPatchAddresses = "; Адреса - смещения в fullflash";

constexpr std::uint64_t kFreeAlignment = 4;  // a picture in free flash starts at a multiple of 4

std::uint64_t AlignUp(std::uint64_t offset) {
  return (offset + kFreeAlignment - 1) / kFreeAlignment * kFreeAlignment;
}

// A run of free flash [start, end), shrinking from its start as pictures take it.
struct FreeRun {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t Room() const {
    const std::uint64_t from = AlignUp(start);
    return from < end ? end - from : 0;
  }
};

// Where a changed picture goes.
enum class Where { kUnchanged, kInPlace, kFreeFlash, kNoRoom, kLaidOut };

// A picture of the fullflash and its file in the folder, as the first reading finds them.
struct Picture {
  // In the fullflash.
  PitEntry entry;
  std::uint64_t offset = 0;  // of its data
  std::uint64_t copied = 0;  // the bytes of its data extraction copies
  std::int64_t slot = 0;     // what a changed picture may take at its offset
  // In the folder.
  GpfHeader header;
  std::size_t kept = 0;        // data bytes less the zero bytes at the end
  std::size_t dataLength = 0;  // data bytes of the file, the zero bytes at the end included
  // Where it goes.
  Where where = Where::kUnchanged;
  std::uint64_t dataAt = 0;  // the offset of its data in the new fullflash
  std::size_t written = 0;   // data bytes written there
  Bytes newEntry;            // laid out anew: its entry as building makes it
};

class Writer {
 public:
  // `layout`: where the opened fullflash keeps its pictures.
  Writer(AppContext& ctx, PictureLayout layout, const WriteOptions& options)
      : ctx_(ctx),
        s_(ctx.settings),
        layout_(std::move(layout)),
        options_(options),
        entrySize_(layout_.entrySize),
        picnum_(static_cast<std::uint32_t>(layout_.picnum)),
        pitStart_(layout_.startPIT) {}

  Outcome Run() {
    UserSeam& seam = ctx_.seam;
    folder_ = seam.fBrowseForFolder(kFolderPrompt);
    if (folder_.empty()) return Outcome::kCancelled;
    std::filesystem::path suggested = s_.ffName;
    suggested.replace_filename(s_.ffName.stem());
    suggested += PathFromText(kNewSuffix);
    const auto chosen = seam.OSdialog(DialogType::kSave, kSaveTitle, kFilter, PathText(suggested));
    if (!chosen) return Outcome::kCancelled;
    output_ = *chosen;
    patch_ = output_;
    patch_.replace_extension(PathFromText(kPatchExtension));
    if (const auto refusal = Refusal()) {
      seam.ShowMessage(*refusal);
      return Outcome::kStopped;
    }

    InputFile flash(s_.ffName);
    if (!ReadPictures(flash)) return Outcome::kStopped;
    const std::size_t changed = static_cast<std::size_t>(std::ranges::count_if(
        pictures_, [](const Picture& p) { return p.where != Where::kUnchanged; }));
    if (changed == 0) {
      seam.ShowMessage(kNothingChanged);
      return Outcome::kStopped;
    }
    PlaceInPlaceOrFree(flash);
    if (const std::string misfits = NoRoomText(); !misfits.empty()) {
      const bool relayout = options_.relayout == Relayout::kYes ||
                            (options_.relayout == Relayout::kAsk &&
                             seam.AskOkCancel(misfits + "\r" + std::string(kAskRelayout)));
      if (!relayout) {
        if (options_.relayout == Relayout::kNo) {
          seam.ShowMessage(misfits + "\r" + std::string(kNotLaidOut));
        }
        seam.SetStatus(kNothingWritten);
        return options_.relayout == Relayout::kAsk ? Outcome::kCancelled : Outcome::kStopped;
      }
      if (!LayOutAnew(flash)) {
        seam.SetStatus(kNothingWritten);
        return Outcome::kStopped;
      }
    }

    std::vector<std::string> replaced;
    for (const auto& path : {output_, patch_}) {
      if (ExistsLongerThan2Bytes(path)) replaced.push_back(PathText(path.filename()));
    }
    if (!ConfirmOverwrite(seam, output_.parent_path(), replaced)) return Outcome::kCancelled;
    if (!WriteOutputs(flash)) return Outcome::kStopped;
    seam.ShowMessage(ClosingText());
    return Outcome::kDone;
  }

 private:
  static bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
  }

  std::optional<std::string_view> Refusal() const {
    if (SameFile(output_, s_.ffName)) return kOutputIsOpened;
    // The patch takes the output's stem: an output named .vkp would be both (in any case).
    std::string extension = PathText(output_.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (extension == kPatchExtension) return kOutputIsPatch;
    if (SameFile(patch_, s_.ffName)) return kPatchIsOpened;
    return std::nullopt;
  }

  std::string Name(std::uint32_t n) const {
    return PictureFileStem(n) + std::string(layout_.extension());
  }

  // Each picture of the fullflash, as extraction reads it, beside its file in the folder, one
  // at a time; false when a file is missing (said so).
  bool ReadPictures(InputFile& flash) {
    UserSeam& seam = ctx_.seam;
    const BuildStep step(seam, layout_);
    FullflashPictures flashPictures(s_.ffName, layout_);
    pictures_.assign(std::size_t{picnum_} + 1, Picture{});
    Bytes file;
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      const FullflashPictures::Picture place = flashPictures.At(n);
      flashPictures.FileOf(place, file);
      std::optional<FolderPicture> folderPicture = step.Read(folder_, n);
      if (!folderPicture) return false;
      Picture& p = pictures_[n];
      p.entry = place.entry;
      p.offset = place.offset;
      p.copied = place.copied;
      p.slot = static_cast<std::int64_t>(place.slot);
      p.header = folderPicture->header;
      p.kept = folderPicture->kept.size();
      p.dataLength = folderPicture->dataLength;
      const std::span<const std::uint8_t> old =
          std::span(file).subspan(kGpfHeaderSize, static_cast<std::size_t>(place.copied));
      p.where = SameAs(p, old, folderPicture->kept) ? Where::kUnchanged : Where::kInPlace;
      seam.SetStatus(PictureProgress(n, picnum_));
      if (ShowsPictureLine(n)) seam.SetStatus2(PictureLine(n, folderPicture->name));
    }
    // Whole, since every entry was read above; with the reserved bytes as they stand.
    pit_ = flash.ReadAt(pitStart_, (std::size_t{picnum_} + 1) * entrySize_);
    return true;
  }

  // The same header fields and the same data as the fullflash's own picture `old`.
  static bool SameAs(const Picture& p, std::span<const std::uint8_t> old, const Bytes& kept) {
    const std::size_t oldKept = KeptLength(old.data(), old.size());
    return p.header.sX == p.entry.sX && p.header.sY == p.entry.sY &&
           p.header.pType == p.entry.pType && kept.size() == oldKept &&
           std::ranges::equal(kept, old.first(oldKept));
  }

  // Whether `length` bytes at picture n's own offset would stay inside its slot and clear of
  // the PIT and of every other picture's data (pictures moved by patches make slots that
  // overlap).
  bool FitsInPlace(std::uint32_t n, std::size_t length) const {
    const Picture& p = pictures_[n];
    if (static_cast<std::int64_t>(length) > p.slot) return false;
    if (length == 0) return true;
    const std::uint64_t end = p.offset + length;
    const std::uint64_t pitEnd = pitStart_ + (std::uint64_t{picnum_} + 1) * entrySize_;
    if (p.offset < pitEnd && pitStart_ < end) return false;
    for (std::uint32_t m = 0; m <= picnum_; ++m) {
      const Picture& other = pictures_[m];
      if (m != n && other.copied > 0 && other.offset < end &&
          p.offset < other.offset + other.copied)
        return false;
    }
    return true;
  }

  // Each changed picture at its own offset when it fits there, else in the first run of free
  // flash that holds it, else marked as finding no room.
  void PlaceInPlaceOrFree(InputFile& flash) {
    bool runsRead = false;
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      Picture& p = pictures_[n];
      if (p.where == Where::kUnchanged) continue;
      // The zero bytes at the end of the file's data go too where there is room: the phone
      // reads a picture until it has all its pixels, and the bytes behind are not zero.
      const std::size_t whole = std::max(p.kept, p.dataLength);
      if (FitsInPlace(n, p.kept)) {
        p.where = Where::kInPlace;
        p.dataAt = p.offset;
        p.written = FitsInPlace(n, whole) ? whole : p.kept;
        continue;
      }
      if (!runsRead) {
        ReadFreeRuns(flash);
        runsRead = true;
      }
      p.where = Where::kNoRoom;
      for (FreeRun& run : runs_) {
        if (run.Room() < whole) continue;
        p.where = Where::kFreeFlash;
        p.dataAt = AlignUp(run.start);
        p.written = whole;
        run.start = p.dataAt + whole;
        break;
      }
      if (p.where == Where::kNoRoom) {
        std::uint64_t largest = 0;
        for (const FreeRun& run : runs_) largest = std::max(largest, run.Room());
        largestRun_[n] = largest;
      }
    }
  }

  // The runs of 0xFF bytes in the free areas, in the order of the areas, less the PIT, the data
  // of every picture (a picture earlier patches put there may hold 0xFF bytes of its own) and
  // the added picture tables' area.
  void ReadFreeRuns(InputFile& flash) {
    std::vector<FlashArea> areas;
    const std::span<const FlashArea> given = options_.freeAreas
                                                 ? std::span<const FlashArea>(*options_.freeAreas)
                                                 : ModelFreeAreas(s_.mn);
    for (const FlashArea& area : given) {
      // Split around the added tables' area.
      if (area.first < kAddedTablesArea.first)
        areas.push_back({area.first, std::min(area.last, kAddedTablesArea.first - 1)});
      if (area.last > kAddedTablesArea.last)
        areas.push_back({std::max(area.first, kAddedTablesArea.last + 1), area.last});
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> taken;  // [from, to)
    taken.emplace_back(pitStart_, pitStart_ + (std::uint64_t{picnum_} + 1) * entrySize_);
    for (const Picture& p : pictures_) taken.emplace_back(p.offset, p.offset + p.copied);
    for (const FlashArea& area : areas) {
      if (area.first >= flash.size() || area.last < area.first) continue;
      const std::uint64_t end = std::min(area.last + 1, flash.size());
      Bytes bytes = flash.ReadAt(area.first, static_cast<std::size_t>(end - area.first));
      for (const auto& [from, to] : taken) {
        if (to <= area.first || from >= end) continue;
        std::fill(
            bytes.begin() + static_cast<std::ptrdiff_t>(std::max(from, area.first) - area.first),
            bytes.begin() + static_cast<std::ptrdiff_t>(std::min(to, end) - area.first), 0);
      }
      for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] != 0xFF) {
          ++i;
          continue;
        }
        std::size_t j = i;
        while (j < bytes.size() && bytes[j] == 0xFF) ++j;
        runs_.push_back({area.first + i, area.first + j});
        i = j;
      }
    }
  }

  // One line for each picture that found no room, CR between them; empty when all have room.
  std::string NoRoomText() const {
    std::string text;
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      const Picture& p = pictures_[n];
      if (p.where != Where::kNoRoom) continue;
      if (!text.empty()) text += "\r";
      text += std::string(kPicture) + Name(n) + ": " +
              std::to_string(std::max(p.kept, p.dataLength)) + std::string(kBytesSlot) +
              std::to_string(std::max<std::int64_t>(p.slot, 0)) + std::string(kNoRoom) +
              std::to_string(largestRun_.at(n)) + std::string(kBytesEnd);
    }
    return text;
  }

  // Every picture placed as building places it, its entry in the model's layout; false when
  // the pictures pass the end of the PB (said so).
  bool LayOutAnew(InputFile& flash) {
    BuildStep step(ctx_.seam, layout_);
    laidOut_ = true;
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      Picture& p = pictures_[n];
      BuildStep::Placed placed = step.Place(p.header, p.kept);
      if (!placed.fits) return false;
      p.dataAt = placed.dataAt;
      p.written = p.kept;
      // A picture that keeps its bytes and its place is left out of the patch.
      const bool same =
          p.where == Where::kUnchanged && p.dataAt == p.offset && placed.entry == OldEntry(n);
      p.where = same ? Where::kUnchanged : Where::kLaidOut;
      p.newEntry = std::move(placed.entry);
    }
    if (step.at() > flash.size()) {
      throw KestrelError(std::string(kFlashEndsInPb) + HexText(flash.size(), 7) +
                         std::string(kClose) + PathText(s_.ffName));
    }
    return true;
  }

  // Picture n's entry as the PIT holds it, the reserved bytes included.
  Bytes OldEntry(std::uint32_t n) const {
    const auto at = pit_.begin() + static_cast<std::ptrdiff_t>(std::size_t{n} * entrySize_);
    return Bytes(at, at + static_cast<std::ptrdiff_t>(entrySize_));
  }

  // Picture n's entry in the new fullflash: the old one with the new header fields (the
  // reserved bytes of a 12-byte entry stay as they are) and, in free flash, the new address.
  Bytes NewEntry(std::uint32_t n, std::span<const std::uint8_t> old) const {
    const Picture& p = pictures_[n];
    if (p.where == Where::kLaidOut) return p.newEntry;
    Bytes entry(old.begin(), old.end());
    const bool gpfLayout = entrySize_ == 8;
    entry[0] = p.header.sX;
    entry[gpfLayout ? 1 : 2] = p.header.sY;
    entry[gpfLayout ? 2 : 4] = p.header.pType[0];
    entry[gpfLayout ? 3 : 5] = p.header.pType[1];
    if (p.where == Where::kFreeFlash) {
      const auto address = static_cast<std::uint32_t>(kFlashBase + p.dataAt);
      const std::size_t at = gpfLayout ? 4 : 8;
      for (std::size_t k = 0; k < 4; ++k)
        entry[at + k] = static_cast<std::uint8_t>(address >> (8 * k));
    }
    return entry;
  }

  // The new fullflash and its patch, one changed picture at a time: the patch's lines are
  // written as they are made and the picture goes into the fullflash's bytes after its lines
  // took their old bytes from there (no two pictures write the same bytes). In memory: the
  // fullflash and one picture. False when a picture file went missing (said so).
  bool WriteOutputs(InputFile& flash) {
    Bytes image = flash.ReadAt(0, static_cast<std::size_t>(flash.size()));
    const BuildStep step(ctx_.seam, layout_);
    std::size_t count = 0;
    for (const Picture& p : pictures_) count += p.where != Where::kUnchanged;
    const std::string comments[] = {
        std::string(kPatchWhat) + std::to_string(count),
        std::string(kPatchModel) + s_.mn,
        std::string(kPatchSource) + PathText(s_.ffName.filename()),
        std::string(kPatchAddresses),
    };
    // The new fullflash and its patch take their names together: an interrupted run leaves
    // both earlier files or neither new one.
    OutputGroup outputs(Durability::kAlways);
    OutputFile& newFlash = outputs.Open(output_);
    OutputFile& patchFile = outputs.Open(patch_);
    patchFile.Write(ToBytes(PatchHeaderText(comments)));
    std::string text;  // one picture's lines
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      Picture& p = pictures_[n];
      if (p.where == Where::kUnchanged) continue;
      std::optional<FolderPicture> file = step.Read(folder_, n);
      if (!file) return false;
      if (file->kept.size() != p.kept || file->dataLength != p.dataLength ||
          !(file->header.sX == p.header.sX && file->header.sY == p.header.sY &&
            file->header.pType == p.header.pType)) {
        throw KestrelError(std::string(kFileChanged) +
                           PathText(folder_ / PathFromText(file->name)));
      }
      Bytes data = std::move(file->kept);
      data.resize(p.written, 0);
      if (p.dataAt + data.size() > image.size()) {
        throw KestrelError(std::string(kFlashEndsInPb) + HexText(image.size(), 7) +
                           std::string(kClose) + PathText(s_.ffName));
      }
      const std::uint64_t entryAt = pitStart_ + std::uint64_t{n} * entrySize_;
      const PatchLine entry{entryAt, OldEntry(n), NewEntry(n, OldEntry(n))};
      const std::span<std::uint8_t> place = std::span(image).subspan(p.dataAt, data.size());
      text.clear();
      text += MarkerLine(n) + "\r\n" + PatchLineText(entry) + "\r\n\r\n";
      AppendDataLinesText(text, p.dataAt, place, data);
      text += "\r\n";
      patchFile.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      // Into the fullflash's bytes, once the lines took their old bytes from there.
      for (std::size_t k = 0; k < entrySize_; ++k) {
        changedBytes_ += entry.oldBytes[k] != entry.newBytes[k];
        image[entryAt + k] = entry.newBytes[k];
      }
      for (std::size_t k = 0; k < data.size(); ++k) {
        changedBytes_ += place[k] != data[k];
        place[k] = data[k];
      }
    }
    newFlash.Write(image);
    outputs.Commit();
    return true;
  }

  std::string ClosingText() const {
    std::string text = std::string(kDone) + "\r" + std::string(kNewFlash) + PathText(output_) +
                       "\r" + std::string(kPatchName) + PathText(patch_);
    std::size_t inPlace = 0;
    std::size_t laidOut = 0;
    std::string moved;
    std::size_t movedCount = 0;
    std::string list;
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      const Picture& p = pictures_[n];
      std::string_view how;
      switch (p.where) {
        case Where::kUnchanged:
        case Where::kNoRoom:
          continue;
        case Where::kInPlace:
          ++inPlace;
          how = kListInPlace;
          break;
        case Where::kFreeFlash:
          moved +=
              (movedCount++ == 0 ? " (" : ", ") + Name(n) + std::string(kAt) + HexText(p.dataAt, 7);
          how = kListMoved;
          break;
        case Where::kLaidOut:
          ++laidOut;
          how = kListLaidOut;
          break;
      }
      list += "\r" + Name(n) + std::string(how) + HexText(p.dataAt, 7);
      if (p.where != Where::kInPlace) list += std::string(kListFrom) + HexText(p.offset, 7);
      list += std::string(p.where != Where::kInPlace ? kListBytes : kListBytesInPlace) +
              std::to_string(p.written);
    }
    if (laidOut_) {
      text += "\r" + std::string(kLaidOutCount) + std::to_string(laidOut);
    } else {
      text += "\r" + std::string(kInPlaceCount) + std::to_string(inPlace);
      text += "\r" + std::string(kMovedCount) + std::to_string(movedCount) +
              (movedCount > 0 ? moved + ")" : "");
    }
    text += "\r" + std::string(kBytesChanged) + std::to_string(changedBytes_);
    if (options_.list) text += list;
    return text;
  }

  AppContext& ctx_;
  const WorkSettings& s_;
  const PictureLayout layout_;
  const WriteOptions& options_;
  std::size_t entrySize_;
  std::uint32_t picnum_;
  std::uint64_t pitStart_;
  std::filesystem::path folder_;
  std::filesystem::path output_;
  std::filesystem::path patch_;
  Bytes pit_;
  std::vector<Picture> pictures_;
  std::vector<FreeRun> runs_;
  std::map<std::uint32_t, std::uint64_t> largestRun_;
  bool laidOut_ = false;
  std::uint64_t changedBytes_ = 0;
};

}  // namespace

Outcome WritePicturesToFullflash(AppContext& ctx) { return WritePicturesToFullflash(ctx, {}); }

Outcome WritePicturesToFullflash(AppContext& ctx, const WriteOptions& options) {
  return RunCommand(ctx, [&] {
    auto layout = CheckedPictureLayout(ctx);
    if (!layout) return Outcome::kStopped;
    return Writer(ctx, std::move(*layout), options).Run();
  });
}

}  // namespace kestrel

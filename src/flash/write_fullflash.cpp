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
#include <system_error>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "flash/build_step.h"
#include "flash/flash_commands.h"
#include "flash/flash_texts.h"
#include "flash/fullflash_pictures.h"
#include "flash/picture_area.h"
#include "flash/picture_table.h"
#include "flash/progress_text.h"
#include "formats/gpf_header.h"
#include "formats/picture_type.h"
#include "formats/pit_entry.h"
#include "formats/vkp_patch.h"

namespace kestrel {

namespace {

constexpr std::string_view kFolderPrompt = kBuildFolderPrompt;
constexpr std::string_view kSaveTitle = "Выберите имя нового fullflash:";
constexpr std::string_view kFilter = flash_text::kFullflashFilter;
constexpr std::string_view kNewSuffix = "_new.bin";
constexpr std::string_view kPatchExtension = ".vkp";
constexpr std::string_view kDone = flash_text::kDone;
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
constexpr std::string_view kClose = flash_text::kClose;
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
// Pictures of the added table that find no room; a new block that would cover one.
constexpr std::string_view kAddedNotInBlock =
    "Картинки добавленной таблицы пишутся только на свои места или в свободную память. Ничего "
    "не записано.";
constexpr std::string_view kBlockCoversAdded = "Новый блок картинок закрыл бы данные картинки ";
constexpr std::string_view kBlockCoversAddedEnd = " добавленной таблицы. Ничего не записано.";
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

constexpr std::size_t kAddedEntrySize = 8;   // the added table's entries are of the 8-byte layout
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
  std::uint32_t number = 0;
  bool added = false;         // a picture of the added table
  std::uint64_t entryAt = 0;  // the offset of its entry
  PitEntry entry;
  std::uint64_t offset = 0;  // of its data
  std::uint64_t copied = 0;  // the bytes of its data extraction copies
  std::int64_t slot = 0;     // what a changed picture may take at its offset
  // In the folder.
  GpfHeader header;
  std::size_t kept = 0;        // data bytes less the zero bytes at the end
  std::size_t dataLength = 0;  // data bytes of the file, the zero bytes at the end included
  // The bytes of its data to write (Needed).
  std::size_t needed = 0;
  bool sameData = false;  // the file holds the fullflash's own picture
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
    PlaceInPlaceOrFree(flash, 0, pictures_.size());
    if (const std::string misfits = NoRoomText(); !misfits.empty()) {
      // A block laid out anew makes room for the firmware's own pictures alone, and frees the
      // free flash they took.
      if (std::ranges::none_of(pictures_, [](const Picture& p) {
            return !p.added && (p.where == Where::kNoRoom || p.where == Where::kFreeFlash);
          })) {
        seam.ShowMessage(misfits + "\r" + std::string(kAddedNotInBlock));
        seam.SetStatus(kNothingWritten);
        return Outcome::kStopped;
      }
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
    if (LowerAscii(PathText(output_.extension())) == kPatchExtension) return kOutputIsPatch;
    if (SameFile(patch_, s_.ffName)) return kPatchIsOpened;
    return std::nullopt;
  }

  std::string Name(std::uint32_t n) const {
    return PictureFileStem(n) + std::string(layout_.extension());
  }

  // Each picture of the fullflash, as extraction reads it, beside its file in the folder, one
  // at a time: the firmware's own, then those of the added table where the fullflash holds one
  // (numbered for the model in force, as extraction names them). False when a file of an own
  // picture is missing (said so); a missing file of an added picture leaves it as it is (a
  // folder extracted before the table was read holds none).
  bool ReadPictures(InputFile& flash) {
    UserSeam& seam = ctx_.seam;
    const BuildStep step(seam, layout_);
    FullflashPictures flashPictures(s_.ffName, layout_, s_.mn);
    added_ = flashPictures.added();
    const std::uint32_t addedCount = flashPictures.addedCount();
    pictures_.assign(std::size_t{picnum_} + 1 + addedCount, Picture{});
    const auto last = static_cast<std::uint32_t>(pictures_.size() - 1);
    Bytes file;
    for (std::uint32_t i = 0; i <= last; ++i) {
      const bool added = i > picnum_;
      const std::uint32_t k = added ? i - picnum_ - 1 : 0;  // its place in the added table
      const FullflashPictures::Picture place =
          added ? flashPictures.AddedAt(k) : flashPictures.At(i);
      Picture& p = pictures_[i];
      p.number = place.number;
      p.added = added;
      p.entryAt = added ? added_->start + std::uint64_t{k} * kAddedEntrySize
                        : pitStart_ + std::uint64_t{i} * entrySize_;
      p.entry = place.entry;
      p.offset = place.offset;
      p.copied = place.copied;
      p.slot = static_cast<std::int64_t>(place.slot);
      std::error_code error;
      if (added && !std::filesystem::exists(folder_ / PathFromText(Name(p.number)), error)) {
        continue;
      }
      flashPictures.FileOf(place, file);
      std::optional<FolderPicture> folderPicture = step.Read(folder_, p.number);
      if (!folderPicture) return false;
      p.header = folderPicture->header;
      p.kept = folderPicture->kept.size();
      p.dataLength = folderPicture->dataLength;
      p.needed = Needed(*folderPicture);
      const std::span<const std::uint8_t> old =
          std::span(file).subspan(kGpfHeaderSize, static_cast<std::size_t>(place.copied));
      p.sameData = SameAs(p, old, folderPicture->kept);
      p.where = p.sameData ? Where::kUnchanged : Where::kInPlace;
      seam.SetStatus(PictureProgress(i, last));
      if (ShowsPictureLine(p.number)) seam.SetStatus2(PictureLine(p.number, folderPicture->name));
    }
    // Whole, since every entry was read above; with the reserved bytes as they stand.
    pit_ = flash.ReadAt(pitStart_, (std::size_t{picnum_} + 1) * entrySize_);
    return true;
  }

  // The bytes of a folder picture's data to write: its kept bytes and the zero bytes behind them
  // that its header makes pixels; not the one byte 01 the encoder puts behind data ending in a
  // zero byte (so that building keeps that byte), which no pixel reads.
  static std::size_t Needed(FolderPicture& picture) {
    const std::size_t kept = picture.kept.size();
    picture.kept.resize(picture.dataLength, 0);
    const std::size_t own = PictureDataLength(picture.header.pType[0], picture.header.sX,
                                              picture.header.sY, picture.kept);
    const bool marker =
        own > 0 && own + 1 == kept && picture.kept[own - 1] == 0 && picture.kept[own] == 0x01;
    picture.kept.resize(kept);
    return marker ? own : std::max(kept, own);
  }

  // The same header fields and the same data as the fullflash's own picture `old`.
  static bool SameAs(const Picture& p, std::span<const std::uint8_t> old, const Bytes& kept) {
    const std::size_t oldKept = KeptLength(old.data(), old.size());
    return p.header.sX == p.entry.sX && p.header.sY == p.entry.sY &&
           p.header.pType == p.entry.pType && kept.size() == oldKept &&
           std::ranges::equal(kept, old.first(oldKept));
  }

  // The entries' bytes: the PIT and the added table with the zero entry that ends it ([from,
  // to)).
  std::vector<std::pair<std::uint64_t, std::uint64_t>> Tables() const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tables;
    tables.emplace_back(pitStart_, pitStart_ + (std::uint64_t{picnum_} + 1) * entrySize_);
    if (added_) {
      tables.emplace_back(added_->start,
                          added_->start + (std::uint64_t{added_->count} + 1) * kAddedEntrySize);
    }
    return tables;
  }

  // Whether `length` bytes at picture i's own offset would stay inside its slot and clear of
  // the tables, of every other picture's data (pictures moved by patches make slots that
  // overlap) and of a picture block laid out anew.
  bool FitsInPlace(std::size_t i, std::size_t length) const {
    const Picture& p = pictures_[i];
    if (static_cast<std::int64_t>(length) > p.slot) return false;
    if (length == 0) return true;
    const std::uint64_t end = p.offset + length;
    auto overlaps = [&](std::uint64_t from, std::uint64_t to) {
      return p.offset < to && from < end;
    };
    for (const auto& [from, to] : Tables()) {
      if (overlaps(from, to)) return false;
    }
    if (overlaps(newBlock_.first, newBlock_.second)) return false;
    for (std::size_t m = 0; m < pictures_.size(); ++m) {
      const Picture& other = pictures_[m];
      if (m != i && other.copied > 0 && overlaps(other.offset, other.offset + other.copied))
        return false;
    }
    return true;
  }

  // Each changed picture of [from, to) at its own offset when it fits there, else in the first
  // run of free flash that holds it, else marked as finding no room.
  void PlaceInPlaceOrFree(InputFile& flash, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      Picture& p = pictures_[i];
      if (p.where == Where::kUnchanged) continue;
      // The zero bytes at the end of the file's data go too where there is room: the phone
      // reads a picture until it has all its pixels, and the bytes behind are not zero.
      const std::size_t whole = std::max(p.needed, p.dataLength);
      if (FitsInPlace(i, p.needed)) {
        p.where = Where::kInPlace;
        p.dataAt = p.offset;
        p.written = FitsInPlace(i, whole) ? whole : p.needed;
        continue;
      }
      if (!runsRead_) {
        ReadFreeRuns(flash);
        runsRead_ = true;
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
        largestRun_[p.number] = largest;
      }
    }
  }

  // The runs of 0xFF bytes in the free areas, in the order of the areas, less the tables, the
  // data of every picture (a picture earlier patches put there may hold 0xFF bytes of its own),
  // a picture block laid out anew and the added picture tables' area.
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
    std::vector<std::pair<std::uint64_t, std::uint64_t>> taken = Tables();  // [from, to)
    taken.push_back(newBlock_);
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
    for (const Picture& p : pictures_) {
      if (p.where != Where::kNoRoom) continue;
      if (!text.empty()) text += "\r";
      text += std::string(kPicture) + Name(p.number) + ": " +
              std::to_string(std::max(p.needed, p.dataLength)) + std::string(kBytesSlot) +
              std::to_string(std::max<std::int64_t>(p.slot, 0)) + std::string(kNoRoom) +
              std::to_string(largestRun_.at(p.number)) + std::string(kBytesEnd);
    }
    return text;
  }

  // Every picture of the firmware's own table placed as building places it, its entry in the
  // model's layout; false when the pictures pass the end of the PB (said so). The added table's
  // pictures are no part of the block: the changed ones are placed again by the rule of
  // PlaceInPlaceOrFree, clear of the new block, and the block may cover none of them (false,
  // said so).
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
          p.where == Where::kUnchanged && p.dataAt == p.offset && placed.entry == OldEntry(p);
      p.where = same ? Where::kUnchanged : Where::kLaidOut;
      p.newEntry = std::move(placed.entry);
    }
    if (step.at() > flash.size()) {
      throw KestrelError(std::string(kFlashEndsInPb) + HexText(flash.size(), 7) +
                         std::string(kClose) + PathText(s_.ffName));
    }
    if (pictures_.size() == std::size_t{picnum_} + 1) return true;
    newBlock_ = {layout_.startPB, step.at()};
    for (std::size_t i = std::size_t{picnum_} + 1; i < pictures_.size(); ++i) {
      const Picture& p = pictures_[i];
      if (p.copied > 0 && p.offset < newBlock_.second && newBlock_.first < p.offset + p.copied) {
        ctx_.seam.ShowMessage(std::string(kBlockCoversAdded) + Name(p.number) +
                              std::string(kBlockCoversAddedEnd));
        return false;
      }
      if (pictures_[i].where != Where::kUnchanged) pictures_[i].where = Where::kInPlace;
    }
    runs_.clear();
    runsRead_ = false;
    largestRun_.clear();
    PlaceInPlaceOrFree(flash, std::size_t{picnum_} + 1, pictures_.size());
    if (const std::string misfits = NoRoomText(); !misfits.empty()) {
      ctx_.seam.ShowMessage(misfits + "\r" + std::string(kAddedNotInBlock));
      return false;
    }
    return true;
  }

  // A picture's entry as its table holds it, the reserved bytes included.
  Bytes OldEntry(const Picture& p) const {
    const Bytes& table = p.added ? added_->entries : pit_;
    const std::uint64_t start = p.added ? added_->start : pitStart_;
    const std::size_t size = p.added ? kAddedEntrySize : entrySize_;
    const auto at = table.begin() + static_cast<std::ptrdiff_t>(p.entryAt - start);
    return Bytes(at, at + static_cast<std::ptrdiff_t>(size));
  }

  // A picture's entry in the new fullflash: the old one with the new header fields (the
  // reserved bytes of a 12-byte entry stay as they are) and, in free flash, the new address.
  static Bytes NewEntry(const Picture& p, std::span<const std::uint8_t> old) {
    if (p.where == Where::kLaidOut) return p.newEntry;
    Bytes entry(old.begin(), old.end());
    const bool gpfLayout = entry.size() == 8;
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

  // The new fullflash and its patch, one changed picture at a time: the new fullflash starts as
  // a copy of the old one, made by the system, and each picture is written over its place; the
  // patch's lines are written as they are made, with their old bytes from the old fullflash (no
  // two pictures write the same bytes). In memory: one picture. False when a picture file went
  // missing (said so).
  bool WriteOutputs(InputFile& flash) {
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
    newFlash.WriteCopy(flash, 0);
    patchFile.Write(ToBytes(PatchHeaderText(comments)));
    std::string text;  // one picture's lines
    Bytes old;         // the bytes its data takes in the old fullflash
    // The data of pictures that lie one behind another (laid out anew, all do) gathers here
    // and goes to the new fullflash in one write, up to a limit.
    constexpr std::size_t kGatherLimit = 256 << 10;
    Bytes gathered;
    std::uint64_t gatheredAt = 0;
    auto writeGathered = [&] {
      newFlash.WriteOver(gatheredAt, gathered.data(), gathered.size());
      gathered.clear();
    };
    for (const Picture& p : pictures_) {
      if (p.where == Where::kUnchanged) continue;
      Bytes data;
      if (p.sameData) {
        // Laid out anew, a picture of the fullflash's own takes its bytes from there: no
        // second reading of its file.
        data = flash.ReadAt(p.offset, p.kept);
      } else {
        std::optional<FolderPicture> file = step.Read(folder_, p.number);
        if (!file) return false;
        if (file->kept.size() != p.kept || file->dataLength != p.dataLength ||
            !(file->header.sX == p.header.sX && file->header.sY == p.header.sY &&
              file->header.pType == p.header.pType)) {
          throw KestrelError(std::string(kFileChanged) +
                             PathText(folder_ / PathFromText(file->name)));
        }
        data = std::move(file->kept);
      }
      data.resize(p.written, 0);
      if (p.dataAt + data.size() > flash.size()) {
        throw KestrelError(std::string(kFlashEndsInPb) + HexText(flash.size(), 7) +
                           std::string(kClose) + PathText(s_.ffName));
      }
      const PatchLine entry{p.entryAt, OldEntry(p), NewEntry(p, OldEntry(p))};
      old.resize(data.size());
      flash.ReadAt(p.dataAt, old.data(), old.size());
      text.clear();
      text += MarkerLine(p.number) + "\r\n" + PatchLineText(entry) + "\r\n\r\n";
      AppendDataLinesText(text, p.dataAt, old, data);
      text += "\r\n";
      patchFile.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
      newFlash.WriteOver(p.entryAt, entry.newBytes.data(), entry.newBytes.size());
      if (!gathered.empty() &&
          (gatheredAt + gathered.size() != p.dataAt || gathered.size() >= kGatherLimit)) {
        writeGathered();
      }
      if (gathered.empty()) gatheredAt = p.dataAt;
      gathered.insert(gathered.end(), data.begin(), data.end());
      for (std::size_t k = 0; k < entry.newBytes.size(); ++k)
        changedBytes_ += entry.oldBytes[k] != entry.newBytes[k];
      for (std::size_t k = 0; k < data.size(); ++k) changedBytes_ += old[k] != data[k];
    }
    writeGathered();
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
    for (const Picture& p : pictures_) {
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
          moved += (movedCount++ == 0 ? " (" : ", ") + Name(p.number) + std::string(kAt) +
                   HexText(p.dataAt, 7);
          how = kListMoved;
          break;
        case Where::kLaidOut:
          ++laidOut;
          how = kListLaidOut;
          break;
      }
      list += "\r" + Name(p.number) + std::string(how) + HexText(p.dataAt, 7);
      if (p.where != Where::kInPlace) list += std::string(kListFrom) + HexText(p.offset, 7);
      list += std::string(p.where != Where::kInPlace ? kListBytes : kListBytesInPlace) +
              std::to_string(p.written);
    }
    if (laidOut_) text += "\r" + std::string(kLaidOutCount) + std::to_string(laidOut);
    // Laid out anew, the counts that follow are the added table's pictures, said when any changed.
    if (!laidOut_ || inPlace + movedCount > 0) {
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
  std::optional<AddedTable> added_;
  // The own pictures, then the added table's.
  std::vector<Picture> pictures_;
  // [from, to) of the picture block laid out anew; empty until then.
  std::pair<std::uint64_t, std::uint64_t> newBlock_{0, 0};
  bool runsRead_ = false;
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

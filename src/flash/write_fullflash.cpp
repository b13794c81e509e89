// "Записать картинки в Fullflash...": the pictures of a folder written into a copy of the open
// fullflash, and the same change as a V_Klay patch beside it, changing as few bytes as possible.
#include <algorithm>
#include <cstdint>
#include <optional>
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
constexpr std::string_view kLaidOutAnew =
    "Блок картинок построен заново, как при «Слепить GPFки»: картинка ";
constexpr std::string_view kBytes = " байт";
constexpr std::string_view kDoesNotFit = ") не помещается на своё место (";
constexpr std::string_view kWouldCover = ") заняла бы данные картинки ";
constexpr std::string_view kWouldCoverPit = ") заняла бы часть PIT.";
constexpr std::string_view kOthersToo = " Не помещаются на свои места и другие, всего картинок: ";
constexpr std::string_view kFlashEndsInPb = "Файл fullflash обрывается внутри PB (смещение ";
constexpr std::string_view kClose = "): ";
// The patch's header comment, written in the Cyrillic Windows code page.
constexpr std::string_view kPatchWhat = "; Kestrel: картинки, изменённые в fullflash, картинок: ";
constexpr std::string_view kPatchModel = "; Модель: ";
constexpr std::string_view kPatchSource = "; Сделан из файла: ";
constexpr std::string_view kPatchAddresses = "; Адреса - смещения в fullflash";

constexpr std::size_t kCopyChunk = 1 << 20;

// A picture of the fullflash as extraction sees it.
struct FlashPicture {
  PitEntry entry;
  std::uint64_t offset = 0;  // of its data
  std::int64_t slot = 0;     // what a changed picture may take at its offset
  Bytes data;                // the bytes extraction copies
};

// The picture that keeps the PB from staying as it is, and why.
struct Misfit {
  std::uint32_t n = 0;
  std::int64_t slot = 0;
  std::optional<std::uint32_t> covered;  // a picture whose data it would overwrite
  bool coversPit = false;                // it would overwrite entries of the PIT
  std::size_t count = 0;                 // pictures that do not fit, this one included
};

class Writer {
 public:
  // `layout`: where the opened fullflash keeps its pictures.
  Writer(AppContext& ctx, PictureLayout layout)
      : ctx_(ctx),
        s_(ctx.settings),
        layout_(std::move(layout)),
        entrySize_(layout_.entrySize),
        picnum_(static_cast<std::uint32_t>(layout_.picnum)),
        pitStart_(layout_.startPIT) {}

  Outcome Run() {
    UserSeam& seam = ctx_.seam;
    const std::filesystem::path folder = seam.fBrowseForFolder(kFolderPrompt);
    if (folder.empty()) return Outcome::kCancelled;
    std::filesystem::path suggested = s_.ffName;
    suggested.replace_filename(s_.ffName.stem());
    suggested += PathFromText(kNewSuffix);
    const auto chosen = seam.OSdialog(DialogType::kSave, kSaveTitle, kFilter, PathText(suggested));
    if (!chosen) return Outcome::kCancelled;
    const std::filesystem::path output = *chosen;
    std::filesystem::path patch = output;
    patch.replace_extension(PathFromText(kPatchExtension));
    if (const auto refusal = Refusal(output, patch)) {
      seam.ShowMessage(*refusal);
      return Outcome::kStopped;
    }

    InputFile flash(s_.ffName);
    ReadFlash(flash);
    if (!ReadFolder(folder)) return Outcome::kStopped;
    const std::optional<Misfit> misfit = FindMisfit();
    if (!misfit) {
      KeepInPlace();
    } else if (!LayOutAnew(flash)) {
      return Outcome::kStopped;
    }
    if (changes_.empty()) {
      seam.ShowMessage(kNothingChanged);
      return Outcome::kStopped;
    }

    std::vector<std::string> replaced;
    for (const auto& path : {output, patch}) {
      if (ExistsLongerThan2Bytes(path)) replaced.push_back(PathText(path.filename()));
    }
    if (!ConfirmOverwrite(seam, output.parent_path(), replaced)) return Outcome::kCancelled;
    // The new fullflash and its patch take their names together: an interrupted run leaves
    // both earlier files or neither new one.
    OutputGroup outputs(Durability::kAlways);
    CopyChanged(flash, outputs.Open(output));
    outputs.Open(patch).Write(ToBytes(PatchText()));
    outputs.Commit();

    if (misfit) seam.ShowMessage(MisfitText(*misfit));
    seam.ShowMessage(kDone);
    return Outcome::kDone;
  }

 private:
  static bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
  }

  std::optional<std::string_view> Refusal(const std::filesystem::path& output,
                                          const std::filesystem::path& patch) const {
    if (SameFile(output, s_.ffName)) return kOutputIsOpened;
    // The patch takes the output's stem: an output named .vkp would be both (in any case).
    std::string extension = PathText(output.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (extension == kPatchExtension) return kOutputIsPatch;
    if (SameFile(patch, s_.ffName)) return kPatchIsOpened;
    return std::nullopt;
  }

  std::string Name(std::uint32_t n) const {
    return PictureFileStem(n) + std::string(layout_.extension());
  }

  // The PIT and every picture's bytes, as extraction reads them.
  void ReadFlash(InputFile& flash) {
    FullflashPictures pictures(s_.ffName, layout_);
    flashPictures_.resize(std::size_t{picnum_} + 1);
    Bytes file;
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      const FullflashPictures::Picture place = pictures.At(n);
      pictures.FileOf(place, file);
      const auto data = file.begin() + kGpfHeaderSize;
      flashPictures_[n] = {place.entry, place.offset, static_cast<std::int64_t>(place.slot),
                           Bytes(data, data + static_cast<std::ptrdiff_t>(place.copied))};
    }
    // Whole, since every entry was read above; with the reserved bytes as they stand.
    pit_ = flash.ReadAt(pitStart_, (std::size_t{picnum_} + 1) * entrySize_);
  }

  // Every picture file, as building reads it; false when one is missing (said so).
  bool ReadFolder(const std::filesystem::path& folder) {
    UserSeam& seam = ctx_.seam;
    const BuildStep step(seam, layout_);
    folderPictures_.clear();
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      std::optional<FolderPicture> picture = step.Read(folder, n);
      if (!picture) return false;
      folderPictures_.push_back(std::move(*picture));
      seam.SetStatus(PictureProgress(n, picnum_));
      if (ShowsPictureLine(n)) seam.SetStatus2(PictureLine(n, folderPictures_.back().name));
    }
    return true;
  }

  // The same header fields and the same data as the fullflash's own picture.
  bool Unchanged(std::uint32_t n) const {
    const FlashPicture& old = flashPictures_[n];
    const FolderPicture& pic = folderPictures_[n];
    const std::size_t oldKept = KeptLength(old.data.data(), old.data.size());
    return pic.header.sX == old.entry.sX && pic.header.sY == old.entry.sY &&
           pic.header.pType == old.entry.pType &&
           std::equal(pic.kept.begin(), pic.kept.end(), old.data.begin(),
                      old.data.begin() + static_cast<std::ptrdiff_t>(oldKept));
  }

  // The first changed picture that cannot be written at its own address: longer than its slot,
  // or reaching into the PIT or into the data of another picture (pictures moved by patches
  // make slots that overlap).
  std::optional<Misfit> FindMisfit() const {
    std::optional<Misfit> first;
    std::size_t count = 0;
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      if (Unchanged(n)) continue;
      const FlashPicture& old = flashPictures_[n];
      const auto kept = static_cast<std::int64_t>(folderPictures_[n].kept.size());
      std::optional<Misfit> found;
      if (kept > old.slot) {
        found = Misfit{n, old.slot, std::nullopt, false};
      } else if (kept > 0) {
        const std::uint64_t end = old.offset + static_cast<std::uint64_t>(kept);
        const std::uint64_t pitEnd = pitStart_ + pit_.size();
        if (old.offset < pitEnd && pitStart_ < end) found = Misfit{n, old.slot, std::nullopt, true};
        for (std::uint32_t m = 0; m <= picnum_ && !found; ++m) {
          const FlashPicture& other = flashPictures_[m];
          if (m != n && !other.data.empty() && other.offset < end &&
              old.offset < other.offset + other.data.size()) {
            found = Misfit{n, old.slot, m, false};
          }
        }
      }
      if (!found) continue;
      ++count;
      if (!first) first = found;
    }
    if (first) first->count = count;
    return first;
  }

  std::string MisfitText(const Misfit& misfit) const {
    std::string text = std::string(kLaidOutAnew) + Name(misfit.n) + " (" +
                       std::to_string(folderPictures_[misfit.n].kept.size()) + std::string(kBytes);
    if (misfit.covered) {
      text += std::string(kWouldCover) + Name(*misfit.covered) + ".";
    } else if (misfit.coversPit) {
      text += std::string(kWouldCoverPit);
    } else {
      text += std::string(kDoesNotFit) + std::to_string(std::max<std::int64_t>(misfit.slot, 0)) +
              std::string(kBytes) + ").";
    }
    if (misfit.count > 1) text += std::string(kOthersToo) + std::to_string(misfit.count) + ".";
    return text;
  }

  Bytes OldEntry(std::uint32_t n) const {
    const auto at = pit_.begin() + static_cast<std::ptrdiff_t>(std::size_t{n} * entrySize_);
    return Bytes(at, at + static_cast<std::ptrdiff_t>(entrySize_));
  }

  void AddChange(std::uint32_t n, Bytes newEntry, std::uint64_t dataAt,
                 std::span<const std::uint8_t> before) {
    const Bytes& after = folderPictures_[n].kept;
    PatchLine entry{pitStart_ + std::uint64_t{n} * entrySize_, OldEntry(n), std::move(newEntry)};
    if (entry.oldBytes == entry.newBytes && std::ranges::equal(before, after)) return;
    // A changed picture's lines carry all of its data, the bytes that stay included: the patch
    // alone then gives the picture back, to the patch converter and to anyone it is passed on to.
    changes_.push_back({n, std::move(entry), DataLines(dataAt, before, after)});
  }

  // Every changed picture at its own address; its entry changes in sX, sY and pType only, the
  // reserved bytes of a 12-byte entry stay as they are.
  void KeepInPlace() {
    const bool gpfLayout = entrySize_ == 8;
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      if (Unchanged(n)) continue;
      const GpfHeader& header = folderPictures_[n].header;
      Bytes entry = OldEntry(n);
      entry[0] = header.sX;
      entry[gpfLayout ? 1 : 2] = header.sY;
      entry[gpfLayout ? 2 : 4] = header.pType[0];
      entry[gpfLayout ? 3 : 5] = header.pType[1];
      const FlashPicture& old = flashPictures_[n];
      AddChange(n, std::move(entry), old.offset,
                std::span(old.data).first(folderPictures_[n].kept.size()));
    }
  }

  // The PIT and PB as building builds them, the entries in the model's layout; false when the
  // pictures pass the end of the PB (said so).
  bool LayOutAnew(InputFile& flash) {
    BuildStep step(ctx_.seam, layout_);
    std::vector<std::uint64_t> at;
    std::vector<Bytes> entries;
    for (const FolderPicture& pic : folderPictures_) {
      BuildStep::Placed placed = step.Place(pic.header, pic.kept.size());
      if (!placed.fits) return false;
      entries.push_back(std::move(placed.entry));
      at.push_back(placed.dataAt);
    }
    const std::uint64_t pbStart = at.front();
    const std::uint64_t pbLength = step.at() - pbStart;
    const Bytes oldPb = flash.ReadAt(pbStart, static_cast<std::size_t>(pbLength));
    if (oldPb.size() < pbLength) {
      throw KestrelError(std::string(kFlashEndsInPb) + HexText(flash.size(), 7) +
                         std::string(kClose) + PathText(s_.ffName));
    }
    for (std::uint32_t n = 0; n <= picnum_; ++n) {
      const auto from = static_cast<std::size_t>(at[n] - pbStart);
      AddChange(n, std::move(entries[n]), at[n],
                std::span(oldPb).subspan(from, folderPictures_[n].kept.size()));
    }
    return true;
  }

  // The fullflash byte for byte, with the changed entries and data.
  void CopyChanged(InputFile& flash, OutputFile& out) const {
    std::vector<const PatchLine*> lines;
    for (const PictureChange& change : changes_) {
      lines.push_back(&change.entry);
      for (const PatchLine& line : change.data) lines.push_back(&line);
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const PatchLine* a, const PatchLine* b) { return a->offset < b->offset; });
    std::size_t next = 0;  // the first line that may still reach into a chunk
    Bytes chunk;
    for (std::uint64_t at = 0; at < flash.size(); at += kCopyChunk) {
      chunk = flash.ReadAt(at, kCopyChunk);
      const std::uint64_t end = at + chunk.size();
      while (next < lines.size() && lines[next]->offset + lines[next]->newBytes.size() <= at) {
        ++next;
      }
      for (std::size_t i = next; i < lines.size() && lines[i]->offset < end; ++i) {
        const PatchLine& line = *lines[i];
        for (std::size_t k = 0; k < line.newBytes.size(); ++k) {
          const std::uint64_t offset = line.offset + k;
          if (offset >= at && offset < end) chunk[offset - at] = line.newBytes[k];
        }
      }
      out.Write(chunk);
    }
  }

  // The patch, its header comment first.
  std::string PatchText() const {
    const std::string comments[] = {
        std::string(kPatchWhat) + std::to_string(changes_.size()),
        std::string(kPatchModel) + s_.mn,
        std::string(kPatchSource) + PathText(s_.ffName.filename()),
        std::string(kPatchAddresses),
    };
    return PicturePatchText(comments, changes_);
  }

  AppContext& ctx_;
  const WorkSettings& s_;
  const PictureLayout layout_;
  std::size_t entrySize_;
  std::uint32_t picnum_;
  std::uint64_t pitStart_;
  Bytes pit_;
  std::vector<FlashPicture> flashPictures_;
  std::vector<FolderPicture> folderPictures_;
  std::vector<PictureChange> changes_;
};

}  // namespace

Outcome WritePicturesToFullflash(AppContext& ctx) {
  return RunCommand(ctx, [&] {
    auto layout = CheckedPictureLayout(ctx);
    if (!layout) return Outcome::kStopped;
    return Writer(ctx, std::move(*layout)).Run();
  });
}

}  // namespace kestrel

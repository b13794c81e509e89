// "Сохранить  PIT и PB": the PIT and the used PB of the open fullflash as two files.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "flash/flash_commands.h"
#include "flash/flash_texts.h"
#include "flash/fullflash_pictures.h"
#include "flash/picture_table.h"
#include "flash/progress_text.h"
#include "formats/gpf_header.h"
#include "formats/pit_entry.h"

namespace kestrel {

namespace {

constexpr std::string_view kDialogTitle = flash_text::kPitPbFolderTitle;
constexpr std::string_view kFilter = flash_text::kBinFilter;
constexpr std::string_view kFileName = flash_text::kBinFileName;
constexpr std::string_view kPitPrefix = "PIT_";
constexpr std::string_view kPbPrefix = "PB_";
constexpr std::string_view kBin = ".bin";
constexpr std::string_view kError = "some error occupate";
constexpr std::string_view kCleanFlash = "Видимо вы работали с чистым фулом..Всё гуд;)";
constexpr std::string_view kDone = flash_text::kDone;
// Our own: the fullflash ends before the PIT or the PB copy does.
constexpr std::string_view kFlashEndsInPit = flash_text::kFlashEndsInPit;
constexpr std::string_view kFlashEndsInPb = "Файл fullflash обрывается раньше конца PB (смещение ";
constexpr std::string_view kClose = flash_text::kClose;

constexpr std::uint64_t kBlock = 16;
constexpr std::uint64_t kChunkBlocks = (1u << 20) / kBlock;  // at most 1 MiB a read

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

Outcome Save(AppContext& ctx) {
  const WorkSettings& settings = ctx.settings;
  UserSeam& seam = ctx.seam;
  const std::optional<PictureLayout> layout = CheckedPictureLayout(ctx);
  if (!layout) return Outcome::kStopped;
  const auto chosen = seam.OSdialog(DialogType::kSave, kDialogTitle, kFilter, kFileName);
  if (!chosen) return Outcome::kCancelled;
  const std::filesystem::path folder = FolderOf(*chosen);

  const std::uint64_t pbStart = layout->startPB;
  const std::uint64_t pbEnd = layout->endPB;
  const std::size_t entrySize = layout->entrySize;

  bool stopped = false;
  std::uint64_t dataEnd = 0;  // the end of the last picture's data, plus 1
  {
    InputFile flash(settings.ffName);
    // One warning for both files, naming the folder when both are there.
    const std::string pitName = std::string(kPitPrefix) + settings.mn + std::string(kBin);
    const std::string pbName = std::string(kPbPrefix) + settings.mn + std::string(kBin);
    if (!ConfirmOverwrite(seam, folder, FilesToReplace(folder, {pitName, pbName}))) {
      return Outcome::kCancelled;
    }
    auto pitOut = std::make_unique<OutputFile>(folder / PathFromText(pitName));
    auto pbOut = std::make_unique<OutputFile>(folder / PathFromText(pbName));

    // The PIT byte for byte, reserved bytes included.
    const std::size_t pitLength = (static_cast<std::size_t>(layout->picnum) + 1) * entrySize;
    const Bytes pit = flash.ReadAt(layout->startPIT, pitLength);
    // A fullflash cut short replaces no earlier file: both outputs are dropped, so the PIT
    // is moved into place only with the PB.
    if (pit.size() < pitLength) {
      throw KestrelError(std::string(kFlashEndsInPit) + HexText(flash.size(), 7) +
                         std::string(kClose) + PathText(settings.ffName));
    }
    pitOut->Write(pit);

    // The last picture ends where extraction takes its data to end.
    FullflashPictures pictures(settings.ffName, *layout);
    const FullflashPictures::Picture last = pictures.At(pictures.picnum());
    dataEnd = last.offset + last.copied + 1;

    // Blocks of 16 from startPB are copied while the position has not passed endPB and has not
    // reached dataEnd; the first one always is. Worked out in advance, the copy itself goes in
    // large reads.
    const std::uint64_t wanted = dataEnd > pbStart ? CeilDiv(dataEnd - pbStart, kBlock) : 1;
    const std::uint64_t beforeStop = pbEnd >= pbStart ? (pbEnd - pbStart) / kBlock + 1 : 0;
    stopped = beforeStop < wanted;
    const std::uint64_t blocks = stopped ? beforeStop : wanted;

    // The percentage after block i is (startPB + 16 i) * 100 / dataEnd. Each read ends where
    // it changes, so Status shows every value it takes, once.
    auto percent = [&](std::uint64_t i) { return (pbStart + kBlock * i) * 100 / dataEnd; };
    Bytes chunk;
    // One allocation for every chunk: growing it read by read would move it each time.
    chunk.reserve(static_cast<std::size_t>(kBlock * std::min(blocks, kChunkBlocks)));
    std::optional<std::uint64_t> shown;
    for (std::uint64_t done = 0; done < blocks;) {
      std::uint64_t until = done + 1;
      if (done > 0) {
        // The first position at which it changes.
        const std::uint64_t nextChange = CeilDiv((percent(done) + 1) * dataEnd, 100);
        if (nextChange > pbStart) until = CeilDiv(nextChange - pbStart, kBlock);
      }
      until = std::clamp(until, done + 1, std::min(blocks, done + kChunkBlocks));
      const std::uint64_t offset = pbStart + kBlock * done;
      const auto length = static_cast<std::size_t>(kBlock * (until - done));
      chunk.resize(length);
      const std::size_t got = flash.ReadAt(offset, chunk.data(), length);
      if (got < length) {
        throw KestrelError(std::string(kFlashEndsInPb) + HexText(flash.size(), 7) +
                           std::string(kClose) + PathText(settings.ffName));
      }
      pbOut->Write(chunk.data(), got);
      done = until;
      const std::uint64_t value = percent(done);
      if (shown != value) {
        seam.SetStatus(PercentCompleted(value));
        shown = value;
      }
    }
    pitOut->Commit();
    pbOut->Commit();
  }

  if (stopped) {
    seam.ShowMessage(kError);
    return Outcome::kStopped;
  }
  seam.ShowMessage(dataEnd == pbEnd ? kCleanFlash : kDone);
  return Outcome::kDone;
}

}  // namespace

Outcome SavePitAndPb(AppContext& ctx) {
  return RunCommand(ctx, [&] { return Save(ctx); });
}

}  // namespace kestrel

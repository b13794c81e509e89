// "Сохранить GPFки": every picture of the open fullflash into a picture file of its own.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "flash/flash_commands.h"
#include "flash/picture_table.h"
#include "formats/gpf_header.h"
#include "formats/pit_entry.h"

namespace kestrel {

namespace {

constexpr std::string_view kDialogTitle = "Выбирете папку для сохранения GPFок:";
constexpr std::string_view kGpfFilter = "Graphic Patch File (*.gpf)|*.gpf";
constexpr std::string_view kGpfFileName = "xxx.gpf";
constexpr std::string_view kGpf2Filter = "Graphic Patch File 2(*.gpf2)|*.gpf2";
constexpr std::string_view kGpf2FileName = "xxx.gpf2";
constexpr std::string_view kFile = "Файл ";
constexpr std::string_view kWillBeOverwritten = " уже существует и будет перезаписан";
constexpr std::string_view kCompleted = "% completed";
constexpr std::string_view kPicture = "Picture: ";
constexpr std::string_view kFileLabel = "  File: ";
constexpr std::string_view kDone = "Типа всё гуд;)";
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

Outcome Extract(AppContext& ctx) {
  WorkSettings& s = ctx.settings;
  UserSeam& seam = ctx.seam;
  const std::optional<PictureLayout> layout = CheckedPictureLayout(ctx);
  if (!layout) return Outcome::kStopped;
  const bool gpfKind = layout->gpf == ".gpf";
  const auto chosen =
      seam.OSdialog(DialogType::kSave, kDialogTitle, gpfKind ? kGpfFilter : kGpf2Filter,
                    gpfKind ? kGpfFileName : kGpf2FileName);
  if (!chosen) return Outcome::kCancelled;
  const std::filesystem::path folder = FolderOf(*chosen);

  const auto pitStart = static_cast<std::uint64_t>(valHEX(layout->startPIT));
  const std::string_view magic = MagicForKind(layout->gpf);
  const std::size_t entrySize = PitEntrySize(magic);
  const auto picnum = static_cast<std::uint32_t>(layout->picnum);

  InputFile flash(s.ffName);
  // The whole PIT in one read; entries beyond the end of the fullflash are missing from it.
  const Bytes pit = flash.ReadAt(pitStart, (std::size_t{picnum} + 1) * entrySize);
  auto entryAt = [&](std::uint32_t n) {
    if ((std::size_t{n} + 1) * entrySize > pit.size()) {
      throw KestrelError(std::string(kFlashEndsInPit) +
                         HexText(pitStart + std::uint64_t{n} * entrySize, 7) + std::string(kClose) +
                         PathText(s.ffName));
    }
    return ParsePitEntry(pit.data() + std::size_t{n} * entrySize, magic);
  };

  // Only names already in the folder are looked at for the overwrite warning.
  const FolderListing present(folder);
  Bytes file;
  for (std::uint32_t n = 0; n <= picnum; ++n) {
    const std::string name = PictureFileStem(n) + layout->gpf;
    const std::filesystem::path path = folder / PathFromText(name);
    if (present.MayHave(name) && ExistsLongerThan2Bytes(path)) {
      seam.ShowMessage(std::string(kFile) + name + std::string(kWillBeOverwritten));
    }
    const PitEntry entry = entryAt(n);
    const std::uint64_t x = FullflashOffset(entry.pAdr);
    const std::int64_t length =
        n < picnum ? static_cast<std::int64_t>(FullflashOffset(entryAt(n + 1).pAdr)) -
                         static_cast<std::int64_t>(x)
                   : layout->lastplen;
    const std::uint64_t copied = CopiedLength(length);
    if (x > flash.size() || copied > flash.size() - x) {
      throw KestrelError(std::string(kFlashEndsInPicture) + name + std::string(kAtOffset) +
                         HexText(x, 7) + std::string(kClose) + PathText(s.ffName));
    }

    // Header, data and fill in one buffer, written at once.
    const auto header = EncodeGpfHeader({std::string(magic), entry.sX, entry.sY, entry.pType});
    file.assign(kGpfHeaderSize + DataAreaLength(static_cast<std::size_t>(copied)), 0);
    std::copy(header.begin(), header.end(), file.begin());
    flash.ReadAt(x, file.data() + kGpfHeaderSize, static_cast<std::size_t>(copied));
    // Created only now that its bytes are known to be there: a stop leaves no broken file.
    WriteNewFile(path, file.data(), file.size());

    const std::uint64_t percent = picnum == 0 ? 100 : std::uint64_t{n} * 100 / picnum;
    seam.SetStatus(" " + std::to_string(percent) + std::string(kCompleted));
    if (n % 2 == 0) {
      seam.SetStatus2(std::string(kPicture) + " " + std::to_string(n) + std::string(kFileLabel) +
                      name);
    }
  }
  seam.ShowMessage(kDone);
  return Outcome::kDone;
}

}  // namespace

Outcome ExtractPictures(AppContext& ctx) {
  return RunCommand(ctx, [&] { return Extract(ctx); });
}

}  // namespace kestrel

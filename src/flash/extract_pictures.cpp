// "Сохранить GPFки": every picture of the open fullflash into a picture file of its own.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "flash/flash_commands.h"
#include "flash/flash_texts.h"
#include "flash/fullflash_pictures.h"
#include "flash/picture_table.h"
#include "flash/progress_text.h"

namespace kestrel {

namespace {

constexpr std::string_view kDialogTitle = kExtractFolderTitle;
constexpr std::string_view kGpfFilter = "Graphic Patch File (*.gpf)|*.gpf";
constexpr std::string_view kGpfFileName = "xxx.gpf";
constexpr std::string_view kGpf2Filter = "Graphic Patch File 2(*.gpf2)|*.gpf2";
constexpr std::string_view kGpf2FileName = "xxx.gpf2";
constexpr std::string_view kDone = flash_text::kDone;

Outcome Extract(AppContext& ctx) {
  UserSeam& seam = ctx.seam;
  const std::optional<PictureLayout> layout = CheckedPictureLayout(ctx);
  if (!layout) return Outcome::kStopped;
  const bool gpfKind = layout->kind == PictureKind::kGpf;
  const auto chosen =
      seam.OSdialog(DialogType::kSave, kDialogTitle, gpfKind ? kGpfFilter : kGpf2Filter,
                    gpfKind ? kGpfFileName : kGpf2FileName);
  if (!chosen) return Outcome::kCancelled;
  const std::filesystem::path folder = FolderOf(*chosen);

  FullflashPictures pictures(ctx.settings.ffName, *layout, ctx.settings.mn);
  const std::uint32_t picnum = pictures.picnum();

  // Every picture's entry and extent, the firmware's own and then the added table's, checked
  // before anything is asked or written: a fullflash cut short writes no file and replaces none.
  std::vector<FullflashPictures::Picture> places;
  places.reserve(std::size_t{picnum} + 1 + pictures.addedCount());
  for (std::uint32_t n = 0; n <= picnum; ++n) places.push_back(pictures.At(n));
  for (std::uint32_t k = 0; k < pictures.addedCount(); ++k) places.push_back(pictures.AddedAt(k));

  // One warning for every file that will be replaced, before the first is written; only
  // names already in the folder are looked at.
  const FolderListing present(folder);
  std::vector<std::string> replaced;
  for (const FullflashPictures::Picture& place : places) {
    const std::string name = pictures.FileName(place.number);
    if (present.MayHave(name) && ExistsLongerThan2Bytes(folder / PathFromText(name))) {
      replaced.push_back(name);
    }
  }
  if (!ConfirmOverwrite(seam, folder, replaced)) return Outcome::kCancelled;

  // Progress runs over both tables: for a fullflash without an added one it is n of picnum.
  const auto last = static_cast<std::uint32_t>(places.size() - 1);
  // Every picture goes to a temporary file first; they take their names together at the end,
  // flushed in one pass when any replaces a file.
  OutputGroup outputs;
  Bytes file;
  std::vector<std::string> cut;
  for (std::uint32_t i = 0; i <= last; ++i) {
    const FullflashPictures::Picture& place = places[i];
    const std::string name = pictures.FileName(place.number);
    pictures.FileOf(place, file);
    outputs.Add(folder / PathFromText(name), file.data(), file.size());
    if (!place.whole) cut.push_back(name);

    seam.SetStatus(PictureProgress(i, last));
    if (ShowsPictureLine(place.number)) seam.SetStatus2(PictureLine(place.number, name));
  }
  outputs.Commit();
  if (const auto& added = pictures.added()) {
    seam.SetStatus2(AddedTableText(*added));
    if (added->numberingAssumed) seam.ShowMessage(AssumedNumberingText(*added, ctx.settings.mn));
  }
  if (!cut.empty()) seam.ShowMessage(NotWholeText(cut));
  seam.ShowMessage(kDone);
  return Outcome::kDone;
}

}  // namespace

Outcome ExtractPictures(AppContext& ctx) {
  return RunCommand(ctx, [&] { return Extract(ctx); });
}

}  // namespace kestrel

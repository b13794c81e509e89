// "Сохранить GPFки": every picture of the open fullflash into a picture file of its own.
#include <cstdint>
#include <optional>
#include <string>

#include "core/file_io.h"
#include "flash/flash_commands.h"
#include "flash/fullflash_pictures.h"
#include "flash/picture_table.h"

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

  FullflashPictures pictures(s.ffName, *layout);
  const std::uint32_t picnum = pictures.picnum();

  // Only names already in the folder are looked at for the overwrite warning.
  const FolderListing present(folder);
  Bytes file;
  for (std::uint32_t n = 0; n <= picnum; ++n) {
    const std::string name = pictures.FileName(n);
    const std::filesystem::path path = folder / PathFromText(name);
    if (present.MayHave(name) && ExistsLongerThan2Bytes(path)) {
      seam.ShowMessage(std::string(kFile) + name + std::string(kWillBeOverwritten));
    }
    pictures.FileOf(pictures.At(n), file);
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

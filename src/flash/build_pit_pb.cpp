// "Слепить GPFки": a new PIT and PB from a folder of picture files.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/ascii.h"
#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "flash/build_step.h"
#include "flash/flash_commands.h"
#include "flash/flash_texts.h"
#include "flash/picture_table.h"
#include "flash/progress_text.h"

namespace kestrel {

namespace {

constexpr std::string_view kFolderPrompt = kBuildFolderPrompt;
constexpr std::string_view kDialogTitle = flash_text::kPitPbFolderTitle;
constexpr std::string_view kFilter = flash_text::kBinFilter;
constexpr std::string_view kFileName = flash_text::kBinFileName;
constexpr std::string_view kAdress = "  Adress: ";
constexpr std::string_view kDone = flash_text::kDone;
// Our own: the model dialog left no model in force.
constexpr std::string_view kNoModel = "Модель телефона не выбрана";
constexpr std::string_view kBeyondPicnum = "В папке есть картинки с номерами больше ";
constexpr std::string_view kBeyondCount = " (картинок: ";
constexpr std::string_view kBeyondFirst = ", первая ";
constexpr std::string_view kBeyondEnd =
    "). Это картинки добавленной таблицы картинок: в PIT и PB они не входят, в fullflash их "
    "записывает «Записать картинки в Fullflash...», а не сборка.";
// Our own: an output would replace the opened fullflash.
constexpr std::string_view kOntoFullflash =
    "PIT и PB нельзя записать поверх открытого fullflash: выберите другую папку.";

constexpr std::uint32_t kLow24 = 0xFFFFFF;
constexpr std::size_t kPbChunk = 1 << 20;

// The numbers of the folder's picture files of that extension (any letter case) above
// `picnum`, in ascending order: pictures of the added table, which building leaves out.
std::vector<std::uint32_t> NumbersBeyond(const std::filesystem::path& folder,
                                         std::string_view extension, std::uint32_t picnum) {
  std::vector<std::uint32_t> numbers;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& path = it->path();
    if (LowerAscii(PathText(path.extension())) != extension) continue;
    const std::string stem = PathText(path.stem());
    if (stem.empty() || stem.size() > 7 ||
        stem.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      continue;
    }
    const auto number = static_cast<std::uint32_t>(std::stoul(stem, nullptr, 16));
    if (number > picnum) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

Outcome Build(AppContext& ctx) {
  UserSeam& seam = ctx.seam;
  const std::filesystem::path pictures = seam.fBrowseForFolder(kFolderPrompt);
  if (pictures.empty()) return Outcome::kCancelled;
  seam.ShowModelDialog(ctx);
  // The layout of the model chosen, or the one found for it in the opened fullflash.
  const std::optional<PictureLayout> found = BuildingLayout(ctx);
  if (!found) return Outcome::kStopped;
  const PictureLayout& layout = *found;
  const auto chosen = seam.OSdialog(DialogType::kSave, kDialogTitle, kFilter, kFileName);
  if (!chosen) return Outcome::kCancelled;
  if (!ctx.settings.HasProfile()) {
    seam.ShowMessage(kNoModel);
    return Outcome::kStopped;
  }
  const std::filesystem::path folder = FolderOf(*chosen);

  BuildStep step(seam, layout);

  // One warning for both files, naming the folder when both are there.
  const std::string pbName = "0" + HexText(layout.startPB, 7) + ".bin";
  const std::string pitName = "0" + HexText(layout.startPIT, 7) + ".bin";
  for (const std::string& name : {pbName, pitName}) {
    if (IsSameFile(folder / PathFromText(name), ctx.settings.ffName)) {
      seam.ShowMessage(kOntoFullflash);
      return Outcome::kStopped;
    }
  }
  if (!ConfirmOverwrite(seam, folder, FilesToReplace(folder, {pbName, pitName}))) {
    return Outcome::kCancelled;
  }
  // The PIT and the PB are one group: both take their names together once the build is
  // whole, and a build that stops replaces neither.
  OutputGroup outputs;
  OutputFile* pbOut = &outputs.Open(folder / PathFromText(pbName));
  OutputFile* pitOut = &outputs.Open(folder / PathFromText(pitName));
  // The PB goes out in large writes rather than one per picture.
  Bytes pb;
  auto flushPb = [&] {
    pbOut->Write(pb);
    pb.clear();
  };

  const auto picnum = static_cast<std::uint32_t>(layout.picnum);
  for (std::uint32_t n = 0; n <= picnum; ++n) {
    const std::optional<FolderPicture> picture = step.Read(pictures, n);
    if (!picture) return Outcome::kStopped;
    pb.insert(pb.end(), picture->kept.begin(), picture->kept.end());
    if (pb.size() >= kPbChunk) flushPb();

    const BuildStep::Placed placed = step.Place(picture->header, picture->kept.size());
    pitOut->Write(placed.entry);
    if (!placed.fits) return Outcome::kStopped;
    seam.SetStatus(PictureProgress(n, picnum));
    if (ShowsPictureLine(n)) {
      seam.SetStatus2(PictureLine(n, picture->name) + std::string(kAdress) +
                      (placed.top == 0xA0 ? "0" : "1") + HexText(placed.dataAt & kLow24, 6));
    }
  }
  flushPb();
  outputs.Commit();
  if (const auto beyond = NumbersBeyond(pictures, layout.extension(), picnum); !beyond.empty()) {
    seam.ShowMessage(std::string(kBeyondPicnum) + std::to_string(picnum) +
                     std::string(kBeyondCount) + std::to_string(beyond.size()) +
                     std::string(kBeyondFirst) + PictureFileStem(beyond.front()) +
                     std::string(layout.extension()) + std::string(kBeyondEnd));
  }
  seam.ShowMessage(kDone);
  return Outcome::kDone;
}

}  // namespace

Outcome BuildPitAndPb(AppContext& ctx) {
  return RunCommand(ctx, [&] { return Build(ctx); });
}

}  // namespace kestrel

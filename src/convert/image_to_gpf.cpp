#include <algorithm>
#include <array>
#include <string_view>

#include "convert/convert_commands.h"
#include "convert/convert_texts.h"
#include "convert/image_codec.h"
#include "convert/picture_encoder.h"
#include "convert/picture_file.h"
#include "convert/picture_folders.h"
#include "convert/pixels.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace {

constexpr std::string_view kOpenTitle = "Выберите картинку PNG или BMP:";
constexpr std::string_view kOpenFilter = "Картинки PNG и BMP|*.png;*.bmp";
constexpr std::string_view kOpenName = convert_text::kOpenName;
constexpr std::string_view kTypeTitle = "Тип картинки:";
// One option for each type of kPictureTypes, in its order.
constexpr std::array<std::string_view, kPictureTypes.size()> kTypeOptions = {
    "8 бит, сжатая",
    "16 бит, сжатая",
    "32 бита, сжатая",
    "1 бит, чёрно-белая, без сжатия",
    "8 бит, без сжатия",
    "16 бит, без сжатия",
    "32 бита, без сжатия",
    "16 бит ARGB 4444, без сжатия",
    "16 бит ARGB 4444, сжатая",
};
constexpr std::string_view kSaveTitle = "Выберите файл GPF для сохранения:";
constexpr std::string_view kSaveFilter = convert_text::kPictureFilesFilter;
constexpr std::string_view kDone = convert_text::kDone;
constexpr std::string_view kFilePrefix = convert_text::kFilePrefix;
constexpr std::string_view kKeptSuffix = " оставлен как был: картинка в нём та же";

// The kind follows the extension of the chosen name: ".gpf2" in any letter case (Windows
// names files without regard to it) is GPF2, anything else GPF.
std::string_view MagicFor(const std::filesystem::path& output) {
  return LowerExtension(output) == ".gpf2" ? kGpf2Magic : kGpfMagic;
}

// The type dialog starts at the type of the picture file that the output replaces, so that a
// picture put back keeps its type; else at 16-bit compressed.
std::size_t InitialType(const std::optional<std::array<std::uint8_t, 2>>& replaced) {
  constexpr std::size_t k16BitCompressed = 1;
  if (!replaced) return k16BitCompressed;
  const auto* at = std::find(kPictureTypes.begin(), kPictureTypes.end(), (*replaced)[0]);
  return at == kPictureTypes.end() ? k16BitCompressed
                                   : static_cast<std::size_t>(at - kPictureTypes.begin());
}

// True when `output` is a picture file that shows what `file` shows: it then stays as it is.
bool ShowsUnchanged(const std::filesystem::path& output, const Bytes& file) {
  if (!RegularFileSize(output)) return false;
  try {
    return ShowsTheSame(ReadPictureFile(output), file);
  } catch (const KestrelError&) {
    return false;  // not a picture file: replaced as any other file
  }
}

}  // namespace

std::optional<std::array<std::uint8_t, 2>> ReplacedPType(const std::filesystem::path& path) {
  if (!RegularFileSize(path)) return std::nullopt;
  try {
    InputFile file(path);
    const Bytes header = file.ReadAt(0, kGpfHeaderSize);
    if (header.size() < kGpfHeaderSize) return std::nullopt;
    return ParseGpfHeader(header.data()).pType;
  } catch (const KestrelError&) {
    return std::nullopt;
  }
}

Outcome ConvertImageToGpf(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    const auto input = ctx.seam.OSdialog(DialogType::kOpen, kOpenTitle, kOpenFilter, kOpenName);
    if (!input) return Outcome::kCancelled;
    const RgbaImage image = LoadImage(*input);

    // The output first, so that the type dialog can start at the type of the file it replaces.
    const auto output =
        ctx.seam.OSdialog(DialogType::kSave, kSaveTitle, kSaveFilter, ProposedName(*input, ".gpf"));
    if (!output) return Outcome::kCancelled;
    const auto replaced = ReplacedPType(*output);
    const auto choice = ctx.seam.ChooseOption(
        kTypeTitle, std::vector<std::string_view>(kTypeOptions.begin(), kTypeOptions.end()),
        InitialType(replaced));
    if (!choice || *choice >= kPictureTypes.size()) return Outcome::kCancelled;
    // The second pType byte of a replaced picture stays, whatever type is chosen.
    const Bytes file = EncodePictureFile(image, kPictureTypes[*choice], MagicFor(*output),
                                         replaced ? (*replaced)[1] : std::uint8_t{0});
    if (ShowsUnchanged(*output, file)) {
      ctx.seam.ShowMessage(std::string(kFilePrefix) + PathText(output->filename()) +
                           std::string(kKeptSuffix));
      return Outcome::kDone;
    }
    return SaveConverted(ctx.seam, *input, *output, kDone, file);
  });
}

}  // namespace kestrel

#include <array>
#include <string_view>

#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "convert/picture_encoder.h"
#include "convert/pixels.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace {

constexpr std::string_view kOpenTitle = "Выберите картинку PNG или BMP:";
constexpr std::string_view kOpenFilter = "Картинки PNG и BMP|*.png;*.bmp";
constexpr std::string_view kOpenName = "xxx";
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
constexpr std::string_view kSaveFilter =
    "Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2";
constexpr std::string_view kSaveName = "xxx.gpf";
constexpr std::string_view kDone = "Типа всё гуд";

// The kind follows the extension of the chosen name: ".gpf2" in any letter case (Windows
// names files without regard to it) is GPF2, anything else GPF.
std::string_view MagicFor(const std::filesystem::path& output) {
  std::string extension = PathText(output.extension());
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension == ".gpf2" ? kGpf2Magic : kGpfMagic;
}

}  // namespace

Outcome ConvertImageToGpf(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    const auto input = ctx.seam.OSdialog(DialogType::kOpen, kOpenTitle, kOpenFilter, kOpenName);
    if (!input) return Outcome::kCancelled;
    const RgbaImage image = LoadImage(*input);

    const auto choice = ctx.seam.ChooseOption(
        kTypeTitle, std::vector<std::string_view>(kTypeOptions.begin(), kTypeOptions.end()));
    if (!choice || *choice >= kPictureTypes.size()) return Outcome::kCancelled;

    const auto output = ctx.seam.OSdialog(DialogType::kSave, kSaveTitle, kSaveFilter, kSaveName);
    if (!output) return Outcome::kCancelled;
    const Bytes file = EncodePictureFile(image, kPictureTypes[*choice], MagicFor(*output));

    if (!WarnIfReplacing(ctx.seam, *output, PathText(*output))) return Outcome::kCancelled;
    OutputFile out(*output);
    out.Write(file);
    out.Commit();
    ctx.seam.ShowMessage(kDone);
    return Outcome::kDone;
  });
}

}  // namespace kestrel

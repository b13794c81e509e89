#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_file.h"
#include "core/codecs.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace {

constexpr std::string_view kOpenTitle = "Выберите файл GPF для конвертирования:";
constexpr std::string_view kOpenFilter =
    "Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2";
constexpr std::string_view kOpenName = "xxx";
constexpr std::string_view kUnknownTypePrefix = "Неизвестный тип картинки GPF: ";
constexpr std::string_view kKnownTypes =
    " (известны 0x01, 0x05, 0x07, 0x08, 0x0A, 0x85, 0x87, 0x88, 0x8A)";
constexpr std::string_view kSaveTitle = "Выберите файл PNG для сохранения:";
constexpr std::string_view kSaveFilter = "Картинка PNG (*.png)|*.png";
constexpr std::string_view kFilePrefix = "Файл ";
constexpr std::string_view kEmptySuffix = ": у картинки нулевая ширина или высота";
constexpr std::string_view kDoneMessage = "Типа всё гуд";

}  // namespace

Outcome ConvertGpfToPng(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    UserSeam& seam = ctx.seam;
    const auto inputPath = seam.OSdialog(DialogType::kOpen, kOpenTitle, kOpenFilter, kOpenName);
    if (!inputPath) return Outcome::kCancelled;

    const Bytes input = ReadPictureFile(*inputPath);
    const auto picture = DecodeRawPicture(input);
    if (!picture) {
      // The file holds a whole header: ReadPictureFile refuses a shorter one.
      const std::uint8_t type = ParseGpfHeader(input.data()).pType[0];
      seam.ShowMessage(std::string(kUnknownTypePrefix) + "0x" + HexText(type, 2) +
                       std::string(kKnownTypes));
      return Outcome::kStopped;
    }
    if (picture->width == 0 || picture->height == 0) {
      seam.ShowMessage(std::string(kFilePrefix) + PathText(*inputPath) + std::string(kEmptySuffix));
      return Outcome::kStopped;
    }

    const auto pngPath =
        seam.OSdialog(DialogType::kSave, kSaveTitle, kSaveFilter, ProposedName(*inputPath, ".png"));
    if (!pngPath) return Outcome::kCancelled;
    if (!WarnIfReplacing(seam, *pngPath, PathText(*pngPath))) return Outcome::kCancelled;
    OutputFile out(*pngPath);
    out.Write(EncodePng(PictureToRgba(*picture)));
    out.Commit();
    seam.ShowMessage(kDoneMessage);
    return Outcome::kDone;
  });
}

}  // namespace kestrel

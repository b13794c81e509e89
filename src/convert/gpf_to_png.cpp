/*
 * Exports a chosen picture file as a PNG, built whole in memory between the open and the save
 * dialog. Unlike the bitmap export, it tests neither type nor size here and leaves both to
 * PictureToPng.
 */
#include "convert/convert_commands.h"
#include "convert/convert_texts.h"
#include "convert/picture_file.h"
#include "convert/picture_folders.h"
#include "core/file_io.h"

namespace kestrel {

namespace {

constexpr std::string_view kOpenTitle = "Выберите файл GPF для конвертирования:";
constexpr std::string_view kOpenFilter = convert_text::kPictureFilesFilter;
constexpr std::string_view kOpenName = convert_text::kOpenName;
constexpr std::string_view kSaveTitle = "Выберите файл PNG для сохранения:";
constexpr std::string_view kSaveFilter = "Картинка PNG (*.png)|*.png";
constexpr std::string_view kDoneMessage = convert_text::kDone;

}  // namespace

Outcome ConvertGpfToPng(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    UserSeam& seam = ctx.seam;
    const auto inputPath = seam.OSdialog(DialogType::kOpen, kOpenTitle, kOpenFilter, kOpenName);
    if (!inputPath) return Outcome::kCancelled;

    // Decoded before the save dialog: a picture that cannot be shown asks for no output.
    const Bytes png = PictureToPng(ReadPictureFile(*inputPath), *inputPath);

    const auto pngPath =
        seam.OSdialog(DialogType::kSave, kSaveTitle, kSaveFilter, ProposedName(*inputPath, ".png"));
    if (!pngPath) return Outcome::kCancelled;
    // The PNG is already finished bytes, so it is passed as it is, with no writer callback, and
    // dismissing the save dialog above merely drops it.
    return SaveConverted(seam, *inputPath, *pngPath, kDoneMessage, png);
  });
}

}  // namespace kestrel

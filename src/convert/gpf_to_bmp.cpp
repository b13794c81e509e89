/*
 * Exports a chosen picture file as a bitmap, going from a notice through the open dialog,
 * decoding, two checks and the save dialog to the write. A dismissed dialog ends the command as
 * cancelled, and a picture that fails a check ends it as stopped after a message, in both cases
 * before SaveConverted is reached.
 */
#include "convert/bmp_image.h"
#include "convert/convert_commands.h"
#include "convert/convert_texts.h"
#include "convert/picture_decoder.h"
#include "convert/picture_file.h"
#include "core/file_io.h"

namespace kestrel {

namespace {

constexpr std::string_view kNotice =
    "Умеет конвертировать только 8bit, 16bit GPFки\r24bit - косяк с полупрозрачностью";
constexpr std::string_view kOpenTitle = convert_text::kGpfOpenTitle;
constexpr std::string_view kOpenFilter = convert_text::kPictureFilesFilter;
constexpr std::string_view kOpenName = convert_text::kOpenName;
constexpr std::string_view kNotDecodable = "Это не 8, 16 или 18битная GPF!";
constexpr std::string_view kSaveTitle = "Выбирете файл BMP для сохранения:";
constexpr std::string_view kSaveFilter = "BitMap File (*.bmp)|*.bmp";
constexpr std::string_view kDoneMessage = convert_text::kDone;
// Our own, as the PNG export says it: a bitmap of no pixel is no picture.
constexpr std::string_view kEmpty = convert_text::kNoPixels;

}  // namespace

Outcome ConvertGpfToBmp(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    UserSeam& seam = ctx.seam;
    seam.ShowMessage(kNotice);
    const auto inputPath = seam.OSdialog(DialogType::kOpen, kOpenTitle, kOpenFilter, kOpenName);
    if (!inputPath) return Outcome::kCancelled;

    // The picture is read whole and closed before the bitmap is written.
    const Bytes input = ReadPictureFile(*inputPath);
    auto picture = DecodeRawPicture(input);
    // The empty result is tested first because the type is read through it. A picture that decodes
    // but is of no bitmap type gets the same message.
    if (!picture || !IsBitmapType(picture->header.pType[0])) {
      seam.ShowMessage(kNotDecodable);
      return Outcome::kStopped;
    }
    if (picture->width == 0 || picture->height == 0) {
      seam.ShowMessage(std::string(convert_text::kFilePrefix) + PathText(*inputPath) +
                       std::string(kEmpty));
      return Outcome::kStopped;
    }

    const auto bmpPath =
        seam.OSdialog(DialogType::kSave, kSaveTitle, kSaveFilter, ProposedName(*inputPath, ".bmp"));
    if (!bmpPath) return Outcome::kCancelled;
    // WriteBmp converts the pixels in the picture's own memory, so the picture is not const, this
    // writer can give the bitmap only once, and nothing may read the picture afterwards.
    return SaveConverted(seam, *inputPath, *bmpPath, kDoneMessage,
                         [&](OutputFile& out) { WriteBmp(*picture, out); });
  });
}

}  // namespace kestrel

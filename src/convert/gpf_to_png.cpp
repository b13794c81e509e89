#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_file.h"
#include "core/file_io.h"

namespace kestrel {

namespace {

constexpr std::string_view kOpenTitle = "Выберите файл GPF для конвертирования:";
constexpr std::string_view kOpenFilter =
    "Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2";
constexpr std::string_view kOpenName = "xxx";
constexpr std::string_view kNotDecodable = "Это не 8-, 16- или 32-битная картинка GPF!";
constexpr std::string_view kSaveTitle = "Выберите файл PNG для сохранения:";
constexpr std::string_view kSaveFilter = "Картинка PNG (*.png)|*.png";
constexpr std::string_view kSaveName = "xxx.png";
constexpr std::string_view kFilePrefix = "Файл ";
constexpr std::string_view kExistsSuffix = " уже существует и будет перезаписан";
constexpr std::string_view kEmptySuffix = ": у картинки нулевая ширина или высота";
constexpr std::string_view kDoneMessage = "Типа всё гуд";

}  // namespace

RgbaImage PictureToRgba(const RawPicture& picture) {
  RgbaImage image;
  image.width = picture.width;
  image.height = picture.height;
  image.hasAlpha = true;
  image.rgba.resize(picture.pixels.size() * 4);
  const std::uint8_t typeCode = picture.header.pType[0];
  const RawPixel marker = MarkerOf(typeCode);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const RawPixel raw = picture.pixels[i];
    const BmpPixel bgr = ConvertPixel(typeCode, raw);
    std::uint8_t* out = image.rgba.data() + i * 4;
    out[0] = bgr[2];
    out[1] = bgr[1];
    out[2] = bgr[0];
    // The marker is transparent; a 32-bit pixel's fourth byte is its alpha; the rest is opaque.
    if (raw == marker) {
      out[3] = 0;
    } else {
      out[3] = typeCode == kType32Bit ? bgr[3] : 255;
    }
  }
  return image;
}

Outcome ConvertGpfToPng(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    UserSeam& seam = ctx.seam;
    const auto inputPath = seam.OSdialog(DialogType::kOpen, kOpenTitle, kOpenFilter, kOpenName);
    if (!inputPath) return Outcome::kCancelled;

    const Bytes input = ReadPictureFile(*inputPath);
    const auto picture = DecodeRawPicture(input);
    if (!picture) {
      seam.ShowMessage(kNotDecodable);
      return Outcome::kStopped;
    }
    if (picture->width == 0 || picture->height == 0) {
      seam.ShowMessage(std::string(kFilePrefix) + PathText(*inputPath) + std::string(kEmptySuffix));
      return Outcome::kStopped;
    }

    const auto pngPath = seam.OSdialog(DialogType::kSave, kSaveTitle, kSaveFilter, kSaveName);
    if (!pngPath) return Outcome::kCancelled;
    if (ExistsLongerThan2Bytes(*pngPath)) {
      seam.ShowMessage(std::string(kFilePrefix) + PathText(*pngPath) + std::string(kExistsSuffix));
    }
    OutputFile out(*pngPath);
    out.Write(EncodePng(PictureToRgba(*picture)));
    out.Commit();
    seam.ShowMessage(kDoneMessage);
    return Outcome::kDone;
  });
}

}  // namespace kestrel

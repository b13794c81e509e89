#pragma once

#include <string_view>

// The user texts that more than one converter shows, each written once.
namespace kestrel::convert_text {

inline constexpr std::string_view kDone = "Типа всё гуд";
inline constexpr std::string_view kGpfOpenTitle = "Выбирете файл GPF для конвертирования:";
inline constexpr std::string_view kPictureFilesFilter =
    "Graphic Patch File (*.gpf)|*.gpf|Graphic Patch File 2(*.gpf2)|*.gpf2";
inline constexpr std::string_view kOpenName = "xxx";
inline constexpr std::string_view kFilePrefix = "Файл ";
// Our own: a picture of no pixel is no image.
inline constexpr std::string_view kNoPixels = ": у картинки нулевая ширина или высота";

}  // namespace kestrel::convert_text

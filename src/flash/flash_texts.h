#pragma once

#include <string_view>

// The user texts that more than one fullflash command shows, each written once.
namespace kestrel::flash_text {

inline constexpr std::string_view kDone = "Типа всё гуд;)";
inline constexpr std::string_view kPitPbFolderTitle = "Выбирете папку для сохранения PIT и PB:";
inline constexpr std::string_view kBinFilter = "Binary file (*.bin)|*.bin";
inline constexpr std::string_view kBinFileName = "xxx.bin";
inline constexpr std::string_view kFullflashFilter = "Fullflash files (*.bin)|*.bin";
inline constexpr std::string_view kFilePrefix = "Файл ";
// Our own: the fullflash ends before the PIT does.
inline constexpr std::string_view kFlashEndsInPit =
    "Файл fullflash обрывается внутри PIT (смещение ";
// Closes an offset in parentheses before the file's name.
inline constexpr std::string_view kClose = "): ";

}  // namespace kestrel::flash_text

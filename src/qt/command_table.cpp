/*
 * Holds the menus, menu commands and buttons as constant tables and hands them out as spans. A
 * span only views its array, which lives as long as the program, so callers may keep it.
 */
#include "qt/command_table.h"

#include "convert/convert_commands.h"
#include "flash/flash_commands.h"

namespace kestrel::qt {

namespace {

constexpr MenuEntry kMenus[] = {
    {"mnuFile", "Файл"},
    {"mnuConvert", "Конвертер"},
};

// The first field must repeat an objectName of kMenus exactly, as it is the row's only link to its
// menu: the five "mnuConvert" rows belong to "Конвертер".
constexpr MenuCommand kMenuCommands[] = {
    {"mnuFile", "mnuFileOpen", "Открыть Fullflash", &OpenFullflash},
    {"mnuConvert", "mnuConvertSPC3patch", "SPC3патч в GPFки", &ConvertSpc3Patch},
    {"mnuConvert", "mnuConvertGPF2", "GPF<->GPF2", &ConvertGpfKind},
    {"mnuConvert", "mnuConvertBMP", "GPF-->BMP", &ConvertGpfToBmp},
    {"mnuConvert", "mnuConvertPNG", "GPF-->PNG", &ConvertGpfToPng},
    {"mnuConvert", "mnuConvertImage", "PNG/BMP-->GPF", &ConvertImageToGpf},
};

// Positions in twips within the client area.
const ButtonCommand kButtons[] = {
    {"Make", "Слепить GPFки", QRect(1920, 480, 1335, 495), &BuildPitAndPb},
    {"SaveGPFs", "Сохранить GPFки", QRect(120, 480, 1215, 495), &ExtractPictures},
    {"PITextact", "Сохранить  PIT и PB", QRect(120, 1080, 1215, 495), &SavePitAndPb},
};

}  // namespace

std::span<const MenuEntry> Menus() { return kMenus; }
std::span<const MenuCommand> MenuCommands() { return kMenuCommands; }
std::span<const ButtonCommand> ButtonCommands() { return kButtons; }

}  // namespace kestrel::qt

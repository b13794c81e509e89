/*
 * Describes the main window and the model dialog as constant tables of controls, menus and the
 * commands they run. The accessors return references and spans into data that lives as long as the
 * program, so callers may keep them without copying.
 */
#include "win32/forms.h"

#include "convert/convert_commands.h"
#include "flash/flash_commands.h"
#include "front/browser_commands.h"
#include "front/version.h"

namespace kestrel::win32 {

namespace {

using enum ControlKind;

// Places are left, top, width, height. At 15 twips to a pixel, "Make" stands at 128, 32 and
// measures 89 by 33 pixels. A row that names no command keeps a null pointer, so check before
// calling.
const FormControl kMainControls[] = {
    {"Label1", kLabel, "Работа с Fullflash:", {0, 120, 1455, 255}},
    {"Label2", kLabel, "Работа с файлами:", {1680, 120, 1455, 255}},
    {"Line1", kLine, "", {1560, 0, 15, 2880}},
    {"Make", kButton, "Слепить GPFки", {1920, 480, 1335, 495}, &BuildPitAndPb},
    {"SaveGPFs", kButton, "Сохранить GPFки", {120, 480, 1215, 495}, &ExtractPictures},
    {"PITextact", kButton, "Сохранить  PIT и PB", {120, 1080, 1215, 495}, &SavePitAndPb},
    {"Status", kLabel, "", {0, 3000, 1215, 255}},
    {"Mobile", kLabel, "", {3000, 3000, 405, 255}},
    {"Status2", kLabel, "", {0, 3360, 3495, 255}},
};

// The first two buttons start at 4680, far right of the form's width of 1170, hence the false for
// seen; their nullptr only fills the command field before it. The options are 240 twips apart, and
// the last ends at 1440 + 195 = 1635 of 1650, so an eighth needs a taller form.
const FormControl kModelControls[] = {
    {"OKButton", kButton, "OK", {4680, 120, 1215, 375}, nullptr, false},
    {"CancelButton", kButton, "Cancel", {4680, 600, 1215, 375}, nullptr, false},
    {"Option1", kOption, "C75", {480, 0, 735, 195}},
    {"Option2", kOption, "CX70", {480, 240, 735, 195}},
    {"Option3", kOption, "CX75", {480, 480, 735, 195}},
    {"Option4", kOption, "E71", {480, 720, 735, 195}},
    {"Option5", kOption, "EL71", {480, 960, 735, 195}},
    {"Option6", kOption, "S65", {480, 1200, 735, 195}},
    {"Option7", kOption, "S75", {480, 1440, 735, 195}},
    {"Ok", kButton, "OK", {0, 0, 375, 1575}},
};

// Status2 is 3495 wide, 30 twips (two pixels at 96 dpi) more than this client width.
const Form kMainForm{"Kestrel", "Kestrel", 3465, 3570, kMainControls};
const Form kModelForm{"frmSelModel", "Модель:", 1170, 1650, kModelControls};

constexpr MenuEntry kMenus[] = {
    {"mnuFile", "Файл"},
    {"mnuConvert", "Конвертер"},
};

// The first field must equal the name of a kMenus entry, as it is the only link between a command
// and its menu.
constexpr MenuCommand kMenuCommands[] = {
    {"mnuFile", "mnuFileOpen", "Открыть Fullflash", &OpenFullflash},
    {"mnuFile", "mnuFilePictures", "Просмотр картинок...", &OpenPictureBrowser},
    {"mnuConvert", "mnuConvertSPC3patch", "SPC3патч в GPFки", &ConvertSpc3Patch},
    {"mnuConvert", "mnuConvertGPF2", "GPF<->GPF2", &ConvertGpfKind},
    {"mnuConvert", "mnuConvertBMP", "GPF-->BMP", &ConvertGpfToBmp},
    {"mnuConvert", "mnuConvertPNG", "GPF-->PNG", &ConvertGpfToPng},
    {"mnuConvert", "mnuConvertImage", "PNG/BMP-->GPF", &ConvertImageToGpf},
};

}  // namespace

const Form& MainForm() { return kMainForm; }
const std::string& MainCaption() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::string caption = "Kestrel " + std::string(kVersion);
  return caption;
}
const Form& ModelForm() { return kModelForm; }
std::span<const MenuEntry> Menus() { return kMenus; }
std::span<const MenuCommand> MenuCommands() { return kMenuCommands; }

}  // namespace kestrel::win32

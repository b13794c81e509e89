#include "front/commands.h"

#include <vector>

#include "convert/convert_commands.h"
#include "flash/flash_commands.h"
#include "front/browser_commands.h"
#include "front/forms.h"

namespace kestrel::front {

namespace {

constexpr MenuItem kMenuBar[] = {
    {kBar, "mnuFile", "Файл", "Ф", {}},
    {"mnuFile", "mnuFileOpen", "Открыть Fullflash", "О", Command(&OpenFullflash), "Ctrl+O"},
    {"mnuFile", "mnuFilePictures", "Просмотр картинок...", "П", Command(&OpenPictureBrowser)},
    {"mnuFile", "mnuFileWritePictures", "Записать картинки в Fullflash...", "З",
     Command(&WritePicturesToFullflash)},
    {"mnuFile", "mnuFileExit", "Выход", "В", Action(WindowAction::kClose)},
    {kBar, "mnuConvert", "Конвертер", "К", {}},
    {"mnuConvert", "mnuConvertSPC3patch", "SPC3патч в GPFки", "S", Command(&ConvertSpc3Patch)},
    {"mnuConvert", "mnuConvertGPF2", "GPF<->GPF2", "G", Command(&ConvertGpfKind)},
    {"mnuConvert", "mnuConvertBMP", "GPF-->BMP", "B", Command(&ConvertGpfToBmp)},
    {"mnuConvert", "mnuConvertPNG", "GPF-->PNG", "N", Command(&ConvertGpfToPng)},
    {"mnuConvert", "mnuConvertImage", "PNG/BMP-->GPF", "P", Command(&ConvertImageToGpf)},
    {kBar, "mnuAbout", "О проге..", "О", Command(&ShowAbout)},
};

}  // namespace

std::span<const MenuItem> MenuBar() { return kMenuBar; }

std::span<const Binding> CommandTable() {
  static const std::vector<Binding> table = [] {
    std::vector<Binding> bindings;
    for (const MenuItem& item : kMenuBar) {
      if (!item.runs.Empty()) bindings.push_back({item.name, item.runs});
    }
    for (const Control& control : MainForm().controls) {
      if (!control.runs.Empty()) bindings.push_back({control.name, control.runs});
    }
    return bindings;
  }();
  return table;
}

Outcome ShowAbout(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    ctx.seam.ShowMessage(AboutText(), AboutTitle());
    return Outcome::kDone;
  });
}

}  // namespace kestrel::front

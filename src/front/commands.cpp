#include "front/commands.h"

#include <vector>

#include "convert/convert_commands.h"
#include "flash/flash_commands.h"
#include "front/browser_commands.h"
#include "front/forms.h"

namespace kestrel::front {

namespace {

constexpr MenuItem kMenuBar[] = {
    {kBar, "mnuFile", "Файл", {}},
    {"mnuFile", "mnuFileOpen", "Открыть Fullflash", Command(&OpenFullflash), "Ctrl+O"},
    {"mnuFile", "mnuFilePictures", "Просмотр картинок...", Command(&OpenPictureBrowser)},
    {"mnuFile", "mnuFileWritePictures", "Записать картинки в Fullflash...",
     Command(&WritePicturesToFullflash)},
    {"mnuFile", "mnuFileExit", "Выход", Action(WindowAction::kClose)},
    {kBar, "mnuConvert", "Конвертер", {}},
    {"mnuConvert", "mnuConvertSPC3patch", "SPC3патч в GPFки", Command(&ConvertSpc3Patch)},
    {"mnuConvert", "mnuConvertGPF2", "GPF<->GPF2", Command(&ConvertGpfKind)},
    {"mnuConvert", "mnuConvertBMP", "GPF-->BMP", Command(&ConvertGpfToBmp)},
    {"mnuConvert", "mnuConvertPNG", "GPF-->PNG", Command(&ConvertGpfToPng)},
    {"mnuConvert", "mnuConvertImage", "PNG/BMP-->GPF", Command(&ConvertImageToGpf)},
    {kBar, "mnuAbout", "О проге..", Command(&ShowAbout)},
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

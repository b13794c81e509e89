/*
 * Holds the menu bar's table, derives from it and the main form the list of what each item runs,
 * and wraps main window commands so that the status lines match their outcome. RunWindowCommand
 * clears Status, runs the command, then writes the lines from the outcome and the settings, so the
 * command must have finished changing the settings when it returns.
 */
#include "front/commands.h"

#include <vector>

#include "convert/convert_commands.h"
#include "core/file_io.h"
#include "flash/flash_commands.h"
#include "front/browser_commands.h"
#include "front/forms.h"

namespace kestrel::front {

namespace {

constexpr std::string_view kStoppedStatus = "Не выполнено";
constexpr std::string_view kTitleSeparator = " - ";

// Row order is the order on screen. Access keys need to differ only within one menu, so the bar
// and a submenu may share a letter. In the converter menu G and P belong to other rows, and
// GPF-->PNG uses N.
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
  // Built once, on the first call, and not changed afterwards, so the returned span stays valid
  // until the program ends.
  static const std::vector<Binding> table = [] {
    std::vector<Binding> bindings;
    for (const MenuItem& item : kMenuBar) {
      // Rows that merely open a submenu have nothing to run and are left out.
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

Outcome RunWindowCommand(AppContext& ctx, const std::function<Outcome(AppContext&)>& command) {
  // The About box says nothing about the work: the lines stay as they are.
  if (const auto* function = command.target<CommandFunction>();
      function && *function == &ShowAbout) {
    return command(ctx);
  }
  UserSeam& seam = ctx.seam;
  // Cleared beforehand, so a command that sets no status does not leave the previous command's
  // text standing.
  seam.SetStatus("");
  const Outcome outcome = command(ctx);
  // After kDone neither line applies, and the command's own last text remains.
  if (outcome == Outcome::kCancelled) seam.SetStatus(kCancelledStatus);
  if (outcome == Outcome::kStopped) seam.SetStatus(kStoppedStatus);
  // A command writes its current picture on Status2; afterwards it names the open fullflash
  // again (or nothing, while none is open).
  seam.SetStatus2(ctx.settings.ffName.empty() ? std::string() : PathText(ctx.settings.ffName));
  seam.SetMobile(ctx.settings.mn);
  return outcome;
}

std::string MainWindowTitle(const AppContext& ctx) {
  const std::string caption = MainForm().caption;
  if (ctx.settings.ffName.empty()) return caption;
  // Only the file name is used, not its folder: an open "a.bin" gives "a.bin - " followed by the
  // caption.
  return PathText(ctx.settings.ffName.filename()) + std::string(kTitleSeparator) + caption;
}

}  // namespace kestrel::front

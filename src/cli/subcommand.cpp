/*
 * Lists the subcommands and holds the steps they share. Each helper hands the seam its answers
 * from the operands and options first, then runs a command that knows only the AppContext, and
 * turns the Outcome into an exit status. The fullflash helpers open the file and settle the model
 * before the save dialog is answered. A folder command has no dialogs to answer here: it returns a
 * report, which is printed as messages.
 */
#include "cli/subcommand.h"

#include "cli/cli_seam.h"
#include "convert/convert_commands.h"
#include "core/ascii.h"
#include "core/errors.h"
#include "core/model_profile.h"
#include "flash/flash_commands.h"

namespace kestrel::cli {

namespace {

constexpr std::string_view kWrittenPrefix = "Записано файлов: ";
constexpr std::string_view kWrittenOf = " из ";
constexpr std::string_view kKept = ", оставлено как были (картинка та же): ";

}  // namespace

// The subcommands with a file of their own.
extern const Subcommand kInfoSubcommand;
extern const Subcommand kBuildSubcommand;
extern const Subcommand kWriteSubcommand;
extern const Subcommand kSpc3Subcommand;
extern const Subcommand kPngSubcommand;
extern const Subcommand kImportSubcommand;

namespace {

// The subcommands that run one command with the operands as its dialogs' answers, one row
// each, in the order of OneCommand.
enum OneCommand { kExtract, kSavePitPb, kConvert, kBmp };
// Captureless lambdas convert to the plain function pointer in Subcommand. The enum values index
// this array, so kConvert, 2, must stay the third row: a row moved alone would put the wrong
// subcommand in the help order.
const Subcommand kOneCommand[] = {
    {"extract", "FULLFLASH OUTDIR", kModelOption,
     "картинки фулфлеша файлами GPF или GPF2 в OUTDIR («Сохранить GPFки»)",
     [](const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
       return RunOnFullflash(invocation, seam, ctx, ExtractPictures, true);
     },
     Writes::kFilesWithProgress},
    {"save-pit-pb", "FULLFLASH OUTDIR", kModelOption,
     "PIT и PB фулфлеша в OUTDIR («Сохранить  PIT и PB»)",
     [](const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
       return RunOnFullflash(invocation, seam, ctx, SavePitAndPb);
     },
     Writes::kFilesWithProgress},
    {"convert",
     "INPUT OUTPUT",
     {},
     "GPF в GPF2 и обратно («GPF<->GPF2»)",
     [](const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
       return RunConverter(invocation, seam, ctx, ConvertGpfKind, SaveAnswer::kFile);
     },
     Writes::kFiles},
    {"bmp",
     "INPUT OUTPUT",
     {},
     "сжатую картинку GPF или GPF2 в 32-битный BMP («GPF-->BMP»)",
     [](const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
       return RunConverter(invocation, seam, ctx, ConvertGpfToBmp, SaveAnswer::kFile);
     },
     Writes::kFiles},
};

}  // namespace

// The array is static, so the span returned stays valid after the call. It holds addresses alone,
// which lets it be constexpr although some subcommands are defined elsewhere.
std::span<const Subcommand* const> Subcommands() {
  // In the order of --help.
  static constexpr const Subcommand* kAll[] = {
      &kInfoSubcommand,  &kOneCommand[kExtract], &kOneCommand[kSavePitPb], &kBuildSubcommand,
      &kWriteSubcommand, &kSpc3Subcommand,       &kOneCommand[kConvert],   &kOneCommand[kBmp],
      &kPngSubcommand,   &kImportSubcommand,
  };
  return kAll;
}

int ExitCode(Outcome outcome) { return outcome == Outcome::kDone ? 0 : 1; }

// An absent option gives an empty result, an unknown name throws. The error carries no subcommand;
// the caller in main adds it before the usage is printed.
std::optional<std::size_t> ModelOption(const Invocation& invocation) {
  const auto found = invocation.options.find("model");
  if (found == invocation.options.end()) return std::nullopt;
  // Any letter case: "c75" is C75.
  std::optional<std::size_t> row;
  for (std::size_t i = 0; i < kAllModelCount && !row; ++i) {
    if (LowerAscii(ModelRow(i).name) == LowerAscii(found->second)) row = i;
  }
  if (!row) {
    std::string names;
    for (std::size_t i = 0; i < kAllModelCount; ++i) {
      names += names.empty() ? "" : ", ";
      names += ModelRow(i).name;
    }
    throw UsageError("неизвестная модель «" + found->second + "»; модели: " + names);
  }
  return row;
}

// The model name is checked first, so a wrong one ends the run before the file is opened.
bool OpenOperandFullflash(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  const auto row = ModelOption(invocation);
  seam.AnswerOpen(invocation.operands[0]);
  // --model also answers the offer to open a file of an unknown tag as a fullflash of a model.
  if (row) seam.AnswerModelDialog(*row);
  // Unless the fullflash could be read (its message is then out), the command does not run.
  if (OpenFullflash(ctx) != Outcome::kDone) return false;
  // The row is answered again for the dialog shown here, as the answer above was meant for the one
  // that opening may show.
  if (row) {
    seam.AnswerModelDialog(*row);
    seam.ShowModelDialog(ctx);
  }
  return true;
}

int RunOnFullflash(const Invocation& invocation, CliSeam& seam, AppContext& ctx,
                   Outcome (*command)(AppContext&), bool makeOutdir) {
  // OUTDIR is answered only once the fullflash is open; a failed opening gives status 1 without a
  // further message.
  if (!OpenOperandFullflash(invocation, seam, ctx)) return 1;
  seam.AnswerSaveInFolder(invocation.operands[1], makeOutdir);
  return ExitCode(command(ctx));
}

// Both answers are given before the command starts, as it asks its dialogs while it runs. With
// kFolder the second operand is a folder, made when missing, and the dialog's default name gives
// the file.
int RunConverter(const Invocation& invocation, CliSeam& seam, AppContext& ctx,
                 Outcome (*command)(AppContext&), SaveAnswer save) {
  seam.AnswerOpen(invocation.operands[0]);
  if (save == SaveAnswer::kFile) {
    seam.AnswerSaveAs(invocation.operands[1]);
  } else {
    seam.AnswerSaveInFolder(invocation.operands[1], true);
  }
  return ExitCode(command(ctx));
}

// Only a KestrelError is reported here; other exceptions pass to the caller. Failures of single
// files do not stop the summary, but they make the status 1.
int RunFolderCommand(CliSeam& seam, const std::function<FolderReport()>& run) {
  FolderReport report;
  try {
    report = run();
  } catch (const KestrelError& e) {
    seam.ShowMessage(e.what());
    return 1;
  }
  if (report.refused) return 1;  // the warning is out, nothing was written
  for (const std::string& failure : report.failures) seam.ShowMessage(failure);
  // With 3 written of 5 inputs and 1 kept, the line reads "Записано файлов: 3 из 5, оставлено как
  // были (картинка та же): 1"; with none kept it ends after the 5.
  std::string summary = std::string(kWrittenPrefix) + std::to_string(report.written) +
                        std::string(kWrittenOf) + std::to_string(report.inputs);
  if (report.kept > 0) summary += std::string(kKept) + std::to_string(report.kept);
  seam.ShowMessage(summary);
  return report.failures.empty() ? 0 : 1;
}

}  // namespace kestrel::cli

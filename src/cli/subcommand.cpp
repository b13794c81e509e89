#include "cli/subcommand.h"

#include "cli/cli_seam.h"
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

// One line per subcommand, in the order of --help.
extern const Subcommand kInfoSubcommand;
extern const Subcommand kExtractSubcommand;
extern const Subcommand kSavePitPbSubcommand;
extern const Subcommand kBuildSubcommand;
extern const Subcommand kWriteSubcommand;
extern const Subcommand kSpc3Subcommand;
extern const Subcommand kConvertSubcommand;
extern const Subcommand kBmpSubcommand;
extern const Subcommand kPngSubcommand;
extern const Subcommand kImportSubcommand;

std::span<const Subcommand* const> Subcommands() {
  static constexpr const Subcommand* kAll[] = {
      &kInfoSubcommand,  &kExtractSubcommand, &kSavePitPbSubcommand, &kBuildSubcommand,
      &kWriteSubcommand, &kSpc3Subcommand,    &kConvertSubcommand,   &kBmpSubcommand,
      &kPngSubcommand,   &kImportSubcommand,
  };
  return kAll;
}

int ExitCode(Outcome outcome) { return outcome == Outcome::kDone ? 0 : 1; }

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

bool OpenOperandFullflash(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  const auto row = ModelOption(invocation);
  seam.AnswerOpen(invocation.operands[0]);
  // --model also answers the offer to open a file of an unknown tag as a fullflash of a model.
  if (row) seam.AnswerModelDialog(*row);
  // Unless the fullflash could be read (its message is then out), the command does not run.
  if (OpenFullflash(ctx) != Outcome::kDone) return false;
  if (row) {
    seam.AnswerModelDialog(*row);
    seam.ShowModelDialog(ctx);
  }
  return true;
}

int RunOnFullflash(const Invocation& invocation, CliSeam& seam, AppContext& ctx,
                   Outcome (*command)(AppContext&), bool makeOutdir) {
  if (!OpenOperandFullflash(invocation, seam, ctx)) return 1;
  seam.AnswerSaveInFolder(invocation.operands[1], makeOutdir);
  return ExitCode(command(ctx));
}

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
  std::string summary = std::string(kWrittenPrefix) + std::to_string(report.written) +
                        std::string(kWrittenOf) + std::to_string(report.inputs);
  if (report.kept > 0) summary += std::string(kKept) + std::to_string(report.kept);
  seam.ShowMessage(summary);
  return report.failures.empty() ? 0 : 1;
}

}  // namespace kestrel::cli

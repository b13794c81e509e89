#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "flash/flash_commands.h"

namespace kestrel::cli {

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  seam.AnswerFolder(invocation.operands[0]);
  seam.AnswerModelDialog(*ModelOption(invocation));
  seam.AnswerSaveInFolder(invocation.operands[1]);
  return ExitCode(BuildPitAndPb(ctx));
}

}  // namespace

extern const Subcommand kBuildSubcommand{"build",
                                         "PICDIR OUTDIR",
                                         kRequiredModelOption,
                                         "PIT и PB из картинок PICDIR в OUTDIR («Слепить GPFки»)",
                                         Execute,
                                         Writes::kFilesWithProgress};

}  // namespace kestrel::cli

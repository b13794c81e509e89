#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "core/file_io.h"
#include "flash/flash_commands.h"

namespace kestrel::cli {

namespace {

// --fullflash opens a fullflash first, as the window may have one open: building then writes
// in the layout found in it for the model, when its picture table stands elsewhere.
constexpr CliOption kBuildOptions[] = {{"model", "NAME", true}, {"fullflash", "FULLFLASH", false}};

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  if (const auto fullflash = invocation.options.find("fullflash");
      fullflash != invocation.options.end()) {
    seam.AnswerOpen(PathFromText(fullflash->second));
    if (OpenFullflash(ctx) != Outcome::kDone) return 1;
  }
  seam.AnswerFolder(invocation.operands[0]);
  seam.AnswerModelDialog(*ModelOption(invocation));
  seam.AnswerSaveInFolder(invocation.operands[1]);
  return ExitCode(BuildPitAndPb(ctx));
}

}  // namespace

extern const Subcommand kBuildSubcommand{
    "build",       "PICDIR OUTDIR",
    kBuildOptions, "PIT и PB из картинок PICDIR в OUTDIR («Слепить GPFки»)",
    Execute,       Writes::kFilesWithProgress};

}  // namespace kestrel::cli

/*
 * Opens the fullflash and runs SavePitAndPb on it through RunOnFullflash.
 */
#include "cli/subcommand.h"
#include "flash/flash_commands.h"

namespace kestrel::cli {

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  // makeOutdir keeps its default, false, so no missing OUTDIR is asked for.
  return RunOnFullflash(invocation, seam, ctx, SavePitAndPb);
}

}  // namespace

extern const Subcommand kSavePitPbSubcommand{
    "save-pit-pb", "FULLFLASH OUTDIR",
    kModelOption,  "PIT и PB фулфлеша в OUTDIR («Сохранить  PIT и PB»)",
    Execute,       Writes::kFilesWithProgress};

}  // namespace kestrel::cli

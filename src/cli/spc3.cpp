#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "convert/convert_commands.h"

namespace kestrel::cli {

namespace {

// --model puts a model in force, as the window's model: the patch's pictures are then named by
// their entries' places in its picture table.
int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  if (const auto row = ModelOption(invocation)) {
    seam.AnswerModelDialog(*row);
    seam.ShowModelDialog(ctx);
  }
  return RunConverter(invocation, seam, ctx, ConvertSpc3Patch, SaveAnswer::kFolder);
}

}  // namespace

extern const Subcommand kSpc3Subcommand{
    "spc3",       "PATCH OUTDIR",
    kModelOption, "SPC3-патч в файлы GPF и GPF2 в OUTDIR («SPC3патч в GPFки»)",
    Execute,      Writes::kFiles};

}  // namespace kestrel::cli

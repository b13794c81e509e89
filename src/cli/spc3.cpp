#include "cli/subcommand.h"
#include "convert/convert_commands.h"

namespace kestrel::cli {

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  return RunConverter(invocation, seam, ctx, ConvertSpc3Patch, SaveAnswer::kFolder);
}

}  // namespace

extern const Subcommand kSpc3Subcommand{
    "spc3",  "PATCH OUTDIR", {}, "SPC3-патч в файлы GPF и GPF2 в OUTDIR («SPC3патч в GPFки»)",
    Execute, Writes::kFiles};

}  // namespace kestrel::cli

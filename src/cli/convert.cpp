/*
 * Runs one GPF and GPF2 conversion through RunConverter, INPUT answering the open dialog and
 * OUTPUT, as kFile, naming the very file to save.
 */
#include "cli/subcommand.h"
#include "convert/convert_commands.h"

namespace kestrel::cli {

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  return RunConverter(invocation, seam, ctx, ConvertGpfKind, SaveAnswer::kFile);
}

}  // namespace

extern const Subcommand kConvertSubcommand{
    "convert", "INPUT OUTPUT", {}, "GPF в GPF2 и обратно («GPF<->GPF2»)", Execute, Writes::kFiles};

}  // namespace kestrel::cli

#include "cli/subcommand.h"
#include "convert/convert_commands.h"

namespace kestrel::cli {

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  return RunConverter(invocation, seam, ctx, ConvertGpfToPng, SaveAnswer::kFile);
}

}  // namespace

extern const Subcommand kPngSubcommand{
    "png",   "INPUT OUTPUT", {}, "сжатую картинку GPF или GPF2 в PNG с прозрачностью",
    Execute, Writes::kFiles};

}  // namespace kestrel::cli

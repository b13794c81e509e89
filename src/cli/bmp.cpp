/*
 * Ties the bmp subcommand to ConvertGpfToBmp: its table entry takes two operands and no options,
 * and Execute passes the conversion to RunConverter.
 */
#include "cli/subcommand.h"
#include "convert/convert_commands.h"

namespace kestrel::cli {

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  return RunConverter(invocation, seam, ctx, ConvertGpfToBmp, SaveAnswer::kFile);
}

}  // namespace

extern const Subcommand kBmpSubcommand{
    "bmp",   "INPUT OUTPUT", {}, "сжатую картинку GPF или GPF2 в 32-битный BMP («GPF-->BMP»)",
    Execute, Writes::kFiles};

}  // namespace kestrel::cli

#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "flash/flash_commands.h"

namespace kestrel::cli {

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  if (!OpenOperandFullflash(invocation, seam, ctx)) return 1;
  seam.AnswerFolder(invocation.operands[1]);
  seam.AnswerSaveAs(invocation.operands[2]);
  return ExitCode(WritePicturesToFullflash(ctx));
}

}  // namespace

extern const Subcommand kWriteSubcommand{
    "write",
    "FULLFLASH PICDIR OUT.bin",
    kModelOption,
    "картинки PICDIR в копию фулфлеша OUT.bin и патч OUT.vkp («Записать картинки в Fullflash...»)",
    Execute,
    Writes::kFilesWithProgress};

}  // namespace kestrel::cli

/*
 * Opens the fullflash and runs ExtractPictures on it by way of RunOnFullflash, which also picks
 * the --model row.
 */
#include "cli/subcommand.h"
#include "flash/flash_commands.h"

namespace kestrel::cli {

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  // The true asks for OUTDIR to be made when missing.
  return RunOnFullflash(invocation, seam, ctx, ExtractPictures, true);
}

}  // namespace

extern const Subcommand kExtractSubcommand{
    "extract",    "FULLFLASH OUTDIR",
    kModelOption, "картинки фулфлеша файлами GPF или GPF2 в OUTDIR («Сохранить GPFки»)",
    Execute,      Writes::kFilesWithProgress};

}  // namespace kestrel::cli

/*
 * Exports one picture, or a folder of them, to PNG. A folder INPUT goes through RunFolderCommand
 * and its summary, anything else through RunConverter, with OUTPUT as the file to save.
 */
#include <filesystem>

#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "convert/convert_commands.h"
#include "convert/picture_folders.h"

namespace kestrel::cli {

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  const auto& operands = invocation.operands;
  // Takes the error in place of an exception, so an INPUT that cannot be examined is tried as a
  // single file.
  std::error_code error;
  if (std::filesystem::is_directory(operands[0], error)) {
    return RunFolderCommand(seam,
                            [&] { return ExportFolderToPng(seam, operands[0], operands[1]); });
  }
  return RunConverter(invocation, seam, ctx, ConvertGpfToPng, SaveAnswer::kFile);
}

}  // namespace

extern const Subcommand kPngSubcommand{
    "png",   "INPUT OUTPUT",
    {},      "картинку GPF или GPF2 в PNG с прозрачностью; папку INPUT - в папку OUTPUT",
    Execute, Writes::kFiles};

}  // namespace kestrel::cli

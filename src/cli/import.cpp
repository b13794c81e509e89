#include <array>
#include <string_view>

#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "convert/convert_commands.h"

namespace kestrel::cli {

namespace {

constexpr OptionSpec kTypeOption[] = {{"type", "8|16|32", true}};
// The values of --type, in the order of the options of the type dialog.
constexpr std::array<std::string_view, 3> kTypeValues = {"8", "16", "32"};

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx);

}  // namespace

extern const Subcommand kImportSubcommand{
    "import",    "IMAGE OUTPUT",
    kTypeOption, "картинку PNG или BMP в файл GPF или GPF2 (вид по расширению OUTPUT)",
    Execute,     Writes::kFiles};

namespace {

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  const std::string& type = invocation.options.at("type");
  std::size_t index = 0;
  while (index < kTypeValues.size() && kTypeValues[index] != type) ++index;
  if (index == kTypeValues.size()) {
    throw UsageError("--type: 8, 16 или 32, а не «" + type + "»", &kImportSubcommand);
  }
  seam.AnswerOption(index);
  return RunConverter(invocation, seam, ctx, ConvertImageToGpf, SaveAnswer::kFile);
}

}  // namespace

}  // namespace kestrel::cli

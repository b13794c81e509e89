/*
 * Imports one image or a whole folder of them as GPF or GPF2 pictures. Execute first turns --type
 * into an index that serves both the type dialog and kPictureTypes. A folder then gets the type
 * code itself, or none, while a single image needs an index, taken from --type or from the picture
 * that OUTPUT replaces. That index must be answered before RunConverter starts the command.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>

#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "convert/convert_commands.h"
#include "convert/picture_decoder.h"
#include "convert/picture_folders.h"

namespace kestrel::cli {

namespace {

constexpr CliOption kTypeOption[] = {{"type", "TYPE", false}};
// The short values of --type: the first three options of the type dialog.
constexpr std::array<std::string_view, 3> kTypeValues = {"8", "16", "32"};

// Declared ahead because the subcommand below takes its address, while its body names the
// subcommand in its usage errors.
int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx);

}  // namespace

extern const Subcommand kImportSubcommand{
    "import",
    "IMAGE OUTPUT",
    kTypeOption,
    "картинку PNG или BMP в файл GPF или GPF2 (вид по расширению OUTPUT); папку IMAGE - в "
    "папку OUTPUT",
    Execute,
    Writes::kFiles};

namespace {

// The index in the type dialog of a --type value: 8, 16, 32, or a type code such as 0x08.
std::optional<std::size_t> TypeIndex(std::string_view value) {
  for (std::size_t i = 0; i < kTypeValues.size(); ++i) {
    if (value == kTypeValues[i]) return i;
  }
  // The prefix is required, so a bare "10" is refused rather than read as hexadecimal.
  if (!value.starts_with("0x") && !value.starts_with("0X")) return std::nullopt;
  const std::string_view digits = value.substr(2);
  unsigned code = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
  // from_chars stops at the first character that is no hex digit, so "0x08z" is caught by the end
  // check, "0x" by the empty one and an overflowing number by the error.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kPictureTypes.size(); ++i) {
    if (kPictureTypes[i] == code) return i;
  }
  return std::nullopt;
}

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  std::optional<std::size_t> index;
  if (const auto found = invocation.options.find("type"); found != invocation.options.end()) {
    index = TypeIndex(found->second);
    if (!index) {
      throw UsageError(
          "--type: 8, 16, 32 или код типа (0x01, 0x05, 0x07, 0x08, 0x0A, 0x85, "
          "0x87, 0x88, 0x8A), а не «" +
              found->second + "»",
          &kImportSubcommand);
    }
  }
  const auto& operands = invocation.operands;
  // With an error code the check does not throw: a path that is missing gives false and goes on as
  // a single file.
  std::error_code error;
  if (std::filesystem::is_directory(operands[0], error)) {
    std::optional<std::uint8_t> type;
    if (index) type = kPictureTypes[*index];
    return RunFolderCommand(seam,
                            [&] { return ImportFolder(seam, operands[0], operands[1], type); });
  }
  // Without --type a picture file that the output replaces gives its own type, as in a folder.
  if (!index) {
    if (const auto replaced = ReplacedPType(operands[1])) {
      const auto* at = std::find(kPictureTypes.begin(), kPictureTypes.end(), (*replaced)[0]);
      // A type byte that is not in kPictureTypes leaves the index empty, and the usage error below
      // follows.
      if (at != kPictureTypes.end()) index = static_cast<std::size_t>(at - kPictureTypes.begin());
    }
  }
  if (!index) throw UsageError("нужен параметр --type TYPE", &kImportSubcommand);
  seam.AnswerOption(*index);
  return RunConverter(invocation, seam, ctx, ConvertImageToGpf, SaveAnswer::kFile);
}

}  // namespace

}  // namespace kestrel::cli

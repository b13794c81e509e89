/*
 * Writes the pictures of a folder into a copy of a fullflash. Execute turns the options into
 * WriteOptions before it opens anything, so a malformed --free ends the run early. It then opens
 * the fullflash with its model, answers the picture folder and the output file, and runs the
 * command.
 */
#include <string>
#include <string_view>

#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "core/ascii.h"
#include "flash/flash_commands.h"

namespace kestrel::cli {

// Declared ahead so that FreeArea can name it in its error; the definition needs Execute and comes
// last.
extern const Subcommand kWriteSubcommand;

namespace {

// --free is the repeatable one, so its values are read from Invocation::repeated and the others
// from options.
constexpr CliOption kWriteOptions[] = {
    {"model", "NAME", false},
    {"free", "START-END", false, true},
    {"relayout", "", false},
    {"list", "", false},
};

// A hexadecimal fullflash offset, "0x" allowed before it.
std::optional<std::uint64_t> HexOffset(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // Eight digits at most, not counting the prefix, keep the value within 0xFFFFFFFF. A bare "0x"
  // is empty by now and refused.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    // "1A0" goes 1, then 1 * 16 + 10 = 26, then 26 * 16 + 0 = 416.
    value = value * 16 + static_cast<std::uint64_t>(digit);
  }
  return value;
}

// "START-END": both offsets hexadecimal, END included and not below START.
FlashArea FreeArea(const std::string& text) {
  const auto dash = text.find('-');
  const auto first = HexOffset(std::string_view(text).substr(0, dash));
  const auto last =
      dash == std::string::npos ? std::nullopt : HexOffset(std::string_view(text).substr(dash + 1));
  // Without a dash the second offset is empty and the text is refused. Equal offsets pass: "10-10"
  // is an area of one byte, as END is included.
  if (!first || !last || *last < *first) {
    throw UsageError("неверная область --free «" + text +
                         "»: нужно НАЧАЛО-КОНЕЦ, шестнадцатеричные смещения в fullflash",
                     &kWriteSubcommand);
  }
  return {*first, *last};
}

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  WriteOptions options;
  if (const auto found = invocation.repeated.find("free"); found != invocation.repeated.end()) {
    // The list is set only when --free was given, which keeps "no areas named" apart from a list
    // of areas.
    options.freeAreas.emplace();
    for (const std::string& text : found->second) options.freeAreas->push_back(FreeArea(text));
  }
  options.relayout = invocation.options.contains("relayout") ? Relayout::kYes : Relayout::kNo;
  options.list = invocation.options.contains("list");
  if (!OpenOperandFullflash(invocation, seam, ctx)) return 1;
  seam.AnswerFolder(invocation.operands[1]);
  seam.AnswerSaveAs(invocation.operands[2]);
  return ExitCode(WritePicturesToFullflash(ctx, options));
}

}  // namespace

extern const Subcommand kWriteSubcommand{
    "write",
    "FULLFLASH PICDIR OUT.bin",
    kWriteOptions,
    "картинки PICDIR в копию фулфлеша OUT.bin и патч OUT.vkp («Записать картинки в Fullflash...»): "
    "картинка, которой мало своего места, идёт в свободную память модели (--free START-END: "
    "в эту область вместо них, можно несколько раз); когда места нет, ничего не пишется, а "
    "--relayout строит блок картинок заново; --list перечисляет изменённые картинки",
    Execute,
    Writes::kFilesWithProgress};

}  // namespace kestrel::cli

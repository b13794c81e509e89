#include <string>

#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "core/model_profile.h"
#include "flash/flash_commands.h"

namespace kestrel::cli {

namespace {

// The tag as it may stand on a line: control characters and bytes that are not UTF-8 are
// written as \xHH, so the line stays one line of UTF-8.
std::string PrintableTag(std::string_view tag) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  std::size_t i = 0;
  while (i < tag.size()) {
    const auto lead = static_cast<unsigned char>(tag[i]);
    const std::size_t length = lead < 0x80             ? 1
                               : (lead & 0xE0) == 0xC0 ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    bool whole = length > 0 && i + length <= tag.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      whole = (static_cast<unsigned char>(tag[i + k]) & 0xC0) == 0x80;
    }
    if (whole && (length > 1 || (lead >= 0x20 && lead != 0x7F && lead != '\\'))) {
      text.append(tag.substr(i, length));
      i += length;
    } else {
      text += "\\x";
      text += kDigits[lead >> 4];
      text += kDigits[lead & 0x0F];
      ++i;
    }
  }
  return text;
}

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  seam.AnswerOpen(invocation.operands[0]);
  OpenFullflash(ctx);
  // The opening command sets Mobile to the tag once it has read it.
  if (!seam.mobile()) return 1;
  const std::string& tag = *seam.mobile();
  seam.PrintLine("tag: " + PrintableTag(tag));
  const WorkSettings& settings = ctx.settings;
  if (settings.HasProfile()) {
    seam.PrintLine("model: " + settings.mn);
    seam.PrintLine("startPIT: " + settings.startPIT);
    seam.PrintLine("startPB: " + settings.startPB);
    seam.PrintLine("endPB: " + settings.endPB);
    seam.PrintLine("picnum: " + std::to_string(settings.picnum));
    seam.PrintLine("gpf: " + settings.gpf);
    seam.PrintLine("lastplen: " + std::to_string(settings.lastplen));
  }
  const bool recognised = FindModelRow(tag).has_value() && settings.mn == tag;
  return recognised ? 0 : 1;
}

}  // namespace

extern const Subcommand kInfoSubcommand{
    "info", "FULLFLASH", {}, "тег, модель и профиль фулфлеша", Execute};

}  // namespace kestrel::cli

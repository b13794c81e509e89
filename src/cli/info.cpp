#include <string>

#include "cli/cli_seam.h"
#include "cli/subcommand.h"
#include "convert/picture_decoder.h"
#include "convert/picture_file.h"
#include "core/ascii.h"
#include "core/code_page.h"
#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "flash/flash_commands.h"
#include "flash/fullflash_pictures.h"
#include "flash/picture_table.h"
#include "formats/gpf_header.h"

namespace kestrel::cli {

namespace {

// What the profile of a model measured in its fullflash gives for the fields measured there.
const std::string kFromFullflash = "из fullflash";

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

// A picture file rather than a fullflash: it begins with one of the two magics, or is named
// .gpf or .gpf2 (in any letter case). A file that cannot be read is left to the fullflash
// command, which names the fault.
bool IsPictureFile(const std::filesystem::path& path) {
  const std::string extension = LowerAscii(PathText(path.extension()));
  if (extension == ".gpf" || extension == ".gpf2") return true;
  if (!RegularFileSize(path)) return false;
  try {
    InputFile file(path);
    const std::string magic = ToText(file.ReadAt(0, kGpfMagic.size()));
    return magic == kGpfMagic || magic == kGpf2Magic;
  } catch (const KestrelError&) {
    return false;
  }
}

// The header of a picture file, its data length and whether its type can be decoded; 0 when
// it decodes.
int DescribePicture(const std::filesystem::path& path, CliSeam& seam, AppContext& ctx) {
  bool decodes = false;
  const Outcome outcome = RunCommand(ctx, [&] {
    const Bytes file = ReadPictureFile(path);
    const GpfHeader header = ParseGpfHeader(file.data());
    seam.PrintLine(std::string("kind: ") + (IsGpfMagic(header.gpfType) ? "GPF" : "GPF2"));
    seam.PrintLine("sX: " + std::to_string(header.sX));
    seam.PrintLine("sY: " + std::to_string(header.sY));
    seam.PrintLine("pType: " + HexText(header.pType[0], 2) + " " + HexText(header.pType[1], 2));
    seam.PrintLine("data: " + std::to_string(file.size() - kGpfHeaderSize));
    decodes = DecodeRawPicture(file).has_value();
    seam.PrintLine(std::string("decodes: ") + (decodes ? "да" : "нет"));
    return Outcome::kDone;
  });
  return outcome == Outcome::kDone && decodes ? 0 : 1;
}

// The layout the commands work in, found or measured in the fullflash.
void PrintLayout(CliSeam& seam, const std::string& how, const PictureLayout& layout) {
  seam.PrintLine("table: " + how);
  seam.PrintLine(how + " startPIT: " + HexText(layout.startPIT, 7));
  seam.PrintLine(how + " startPB: " + HexText(layout.startPB, 7));
  seam.PrintLine(how + " endPB: " + HexText(layout.endPB, 7));
  seam.PrintLine(how + " picnum: " + std::to_string(layout.picnum));
  seam.PrintLine(how + " lastplen: " + std::to_string(layout.lastplen));
}

// How many pictures lie outside table order (moved by patches, or in front of a moved one), and
// which are cut at the next picture or at the end of the file, read as extraction reads them;
// the added table, when the fullflash holds one.
void PrintPictures(CliSeam& seam, AppContext& ctx, const PictureLayout& layout) {
  FullflashPictures pictures(ctx.settings.ffName, layout, ctx.settings.mn);
  std::size_t outOfOrder = 0;
  std::string cut;
  const auto note = [&](const FullflashPictures::Picture& picture) {
    if (!picture.whole) cut += (cut.empty() ? "" : " ") + PictureFileStem(picture.number);
  };
  for (std::uint32_t n = 0; n <= pictures.picnum(); ++n) {
    const FullflashPictures::Picture picture = pictures.At(n);
    if (!picture.inOrder) ++outOfOrder;
    note(picture);
  }
  for (std::uint32_t k = 0; k < pictures.addedCount(); ++k) note(pictures.AddedAt(k));
  seam.PrintLine("out of order: " + std::to_string(outOfOrder));
  if (const auto& added = pictures.added()) {
    seam.PrintLine("added table: " + HexText(added->start, 7));
    seam.PrintLine("added pictures: " + std::to_string(added->count));
    seam.PrintLine("added numbers: " + std::to_string(added->firstNumber) + "-" +
                   std::to_string(added->lastNumber()) +
                   (added->numberingAssumed ? " (assumed)" : ""));
  }
  if (!cut.empty()) seam.PrintLine("cut: " + cut);
}

// Where the picture table of the opened fullflash stands for the model in force: at the
// model's startPIT, found elsewhere (then the layout found, which the commands work in), or
// not there (the commands refuse the fullflash).
void PrintTable(CliSeam& seam, AppContext& ctx) {
  RunCommand(ctx, [&] {
    InputFile flash(ctx.settings.ffName);
    const TableVerdict verdict = JudgePictureTable(flash, ctx.settings.layout);
    switch (verdict.kind) {
      case TableVerdict::Kind::kModel:
        seam.PrintLine("table: model");
        break;
      case TableVerdict::Kind::kNotThere:
        seam.PrintLine("table: not there");
        break;
      case TableVerdict::Kind::kFound:
        PrintLayout(seam, "found", verdict.layout);
        break;
      case TableVerdict::Kind::kMeasured:
        PrintLayout(seam, "measured", verdict.layout);
        break;
    }
    if (verdict.kind != TableVerdict::Kind::kNotThere) PrintPictures(seam, ctx, verdict.layout);
    return Outcome::kDone;
  });
}

int Execute(const Invocation& invocation, CliSeam& seam, AppContext& ctx) {
  if (IsPictureFile(invocation.operands[0]))
    return DescribePicture(invocation.operands[0], seam, ctx);
  seam.AnswerOpen(invocation.operands[0]);
  // The opening command sets Mobile to the tag it has read; it ends otherwise when the file
  // cannot be read.
  if (OpenFullflash(ctx) != Outcome::kDone) {
    // A file of a tag Kestrel does not know is not opened; its tag is still worth seeing.
    try {
      seam.PrintLine("tag: " + PrintableTag(Cp1251ToUtf8(ReadModelTag(invocation.operands[0]))));
    } catch (const KestrelError&) {
    }
    return 1;
  }
  if (!seam.mobile()) return 1;
  const std::string& tag = *seam.mobile();
  seam.PrintLine("tag: " + PrintableTag(tag));
  const WorkSettings& settings = ctx.settings;
  if (settings.HasProfile()) {
    seam.PrintLine("model: " + settings.mn);
    seam.PrintLine("startPIT: " + settings.startPIT);
    // A measured model's profile knows its table's place alone.
    const bool measured = settings.layout.fromFullflash;
    auto known = [&](const std::string& value) { return measured ? kFromFullflash : value; };
    seam.PrintLine("startPB: " + known(settings.startPB));
    seam.PrintLine("endPB: " + known(settings.endPB));
    seam.PrintLine("picnum: " + known(std::to_string(settings.layout.picnum)));
    seam.PrintLine("gpf: " + settings.gpf);
    seam.PrintLine("lastplen: " + known(std::to_string(settings.layout.lastplen)));
    PrintTable(seam, ctx);
  }
  // A model of the table, or a family's layout taken under the tag.
  const bool recognised = settings.HasProfile() && settings.mn == tag;
  return recognised ? 0 : 1;
}

}  // namespace

extern const Subcommand kInfoSubcommand{
    "info",
    "FULLFLASH|PICTURE",
    {},
    "тег, модель и профиль фулфлеша; у картинки GPF или GPF2: вид, sX, sY, pType, длина "
    "данных и читается ли она",
    Execute,
    Writes::kNothing};

}  // namespace kestrel::cli

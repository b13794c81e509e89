#include "flash/picture_table.h"

#include <string>
#include <string_view>

#include "core/codecs.h"
#include "core/file_io.h"
#include "flash/open_fullflash_check.h"
#include "formats/gpf_header.h"
#include "formats/pit_entry.h"

namespace kestrel {

namespace {

constexpr std::string_view kNotHere = "Таблица картинок файла ";
constexpr std::string_view kNotHereModel = " не там, где её держит модель ";
constexpr std::string_view kNotHereOffset = " (startPIT ";
constexpr std::string_view kNotHereEnd =
    "): это fullflash другой модели или другой версии прошивки. Ничего не записано.";

}  // namespace

bool AddressInsideFullflash(const std::uint8_t* pAdr, std::uint64_t flashSize) {
  const std::uint32_t address = std::uint32_t{pAdr[0]} | std::uint32_t{pAdr[1]} << 8 |
                                std::uint32_t{pAdr[2]} << 16 | std::uint32_t{pAdr[3]} << 24;
  return address >= kFlashBase && address - kFlashBase < flashSize;
}

std::size_t EntriesInsideFullflash(const Bytes& pit, std::size_t entrySize,
                                   std::uint64_t flashSize) {
  std::size_t inside = 0;
  for (std::size_t at = 0; at + entrySize <= pit.size(); at += entrySize) {
    if (AddressInsideFullflash(pit.data() + at + entrySize - 4, flashSize)) ++inside;
  }
  return inside;
}

std::optional<PictureLayout> CheckedPictureLayout(AppContext& ctx) {
  if (!HaveFullflashAndModel(ctx)) return std::nullopt;
  const WorkSettings& s = ctx.settings;
  const PictureLayout layout = s.ProfileLayout();
  const std::size_t entrySize = PitEntrySize(MagicForKind(layout.gpf));
  const std::size_t entries = static_cast<std::size_t>(layout.picnum) + 1;

  InputFile flash(s.ffName);
  // Entries the file does not hold count as pointing outside it.
  const Bytes pit =
      flash.ReadAt(static_cast<std::uint64_t>(valHEX(layout.startPIT)), entries * entrySize);
  // Patched firmware moves pictures anywhere in the flash, so only the address matters.
  if (2 * EntriesInsideFullflash(pit, entrySize, flash.size()) >= entries) return layout;
  ctx.seam.ShowMessage(std::string(kNotHere) + PathText(s.ffName) + std::string(kNotHereModel) +
                       s.mn + std::string(kNotHereOffset) + layout.startPIT +
                       std::string(kNotHereEnd));
  return std::nullopt;
}

}  // namespace kestrel

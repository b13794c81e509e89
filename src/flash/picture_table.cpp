#include "flash/picture_table.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/codecs.h"
#include "core/errors.h"
#include "core/model_profile.h"
#include "flash/open_fullflash_check.h"
#include "formats/gpf_header.h"
#include "formats/picture_extent.h"
#include "formats/picture_type.h"

namespace kestrel {

namespace {

constexpr std::string_view kNotHere = "Таблица картинок файла ";
constexpr std::string_view kNotHereModel = " не там, где её держит модель ";
constexpr std::string_view kNotHereOffset = " (startPIT ";
constexpr std::string_view kNotHereEnd =
    "): это fullflash другой модели или другой версии прошивки. Ничего не записано.";
constexpr std::string_view kFoundAt = "Таблица картинок этого fullflash лежит по смещению ";
constexpr std::string_view kFoundNotAt = ", а не по смещению ";
constexpr std::string_view kFoundModel = ", где её держит модель ";
constexpr std::string_view kFoundCount = " (другая версия прошивки). Картинок в ней: ";
constexpr std::string_view kFoundEnd = "; команда работает с ней.";
constexpr std::string_view kStatusPit = "PIT ";
constexpr std::string_view kStatusInstead = " вместо ";
constexpr std::string_view kStatusCount = ", картинок: ";
constexpr std::string_view kStatusMeasured = " из fullflash";
constexpr std::string_view kFromFullflash = "Разметку картинок модели ";
constexpr std::string_view kFromFullflashEnd =
    " Kestrel берёт из её fullflash: сначала откройте fullflash этой модели.";

constexpr std::uint64_t kStep = 4;

std::uint64_t Distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

// Whether run `a` is to be taken over run `b`, both found for a table expected at `own`.
bool Better(const PitRun& a, const PitRun& b, std::uint64_t own) {
  if (a.length != b.length) return a.length > b.length;
  if (Distance(a.start, own) != Distance(b.start, own)) {
    return Distance(a.start, own) < Distance(b.start, own);
  }
  return a.start < b.start;
}

// The entries of the fullflash from `start` on, read in growing pieces as far as a walk needs.
class EntryReader {
 public:
  EntryReader(InputFile& flash, std::uint64_t start, std::size_t first, std::string_view magic)
      : flash_(flash),
        start_(start),
        magic_(magic),
        size_(PitEntrySize(magic)),
        bytes_(flash.ReadAt(start, first)) {}

  bool Plausible(std::uint64_t offset) {
    if (offset + size_ > flash_.size()) return false;
    const std::uint64_t end = offset + size_ - start_;
    if (end > bytes_.size()) {
      bytes_ = flash_.ReadAt(start_, static_cast<std::size_t>(std::max(end, 2 * bytes_.size())));
    }
    return PlausiblePitEntry(ParsePitEntry(bytes_.data() + (offset - start_), magic_),
                             flash_.size());
  }

 private:
  InputFile& flash_;
  std::uint64_t start_;
  std::string_view magic_;
  std::size_t size_;
  Bytes bytes_;
};

void Announce(AppContext& ctx, const TableVerdict& verdict) {
  const WorkSettings& s = ctx.settings;
  const std::string count = std::to_string(verdict.layout.picnum + 1);
  // The status line first, so it stands behind the message box.
  const std::string found = HexText(verdict.layout.startPIT, 7);
  ctx.seam.SetStatus2(std::string(kStatusPit) + found + std::string(kStatusInstead) + s.startPIT +
                      std::string(kStatusCount) + count);
  ctx.seam.ShowMessage(std::string(kFoundAt) + found + std::string(kFoundNotAt) + s.startPIT +
                       std::string(kFoundModel) + s.mn + std::string(kFoundCount) + count +
                       std::string(kFoundEnd));
}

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

bool PlausiblePitEntry(const PitEntry& entry, std::uint64_t flashSize) {
  return entry.sX != 0 && entry.sY != 0 && IsKnownPictureType(entry.pType[0]) &&
         AddressInsideFullflash(entry.pAdr.data(), flashSize);
}

PictureTableSearch FindPictureTable(InputFile& flash, const PictureLayout& model) {
  const std::string_view magic = MagicForKind(model.kind);
  const std::uint64_t size = model.entrySize;
  const std::uint64_t own = model.startPIT;
  const std::uint64_t first = own - std::min(own, kPictureTableReach) / kStep * kStep;
  const std::uint64_t last = own + kPictureTableReach;
  // One read covers the offsets looked at and a table of the model's length behind them.
  const auto entries = static_cast<std::uint64_t>(std::max(model.picnum, 0)) + 3;
  EntryReader reader(flash, first, static_cast<std::size_t>(last - first + entries * size), magic);

  PictureTableSearch search{{own, 0}, {own, 0}};
  // Offsets one entry apart share their entries: each of the size / 4 classes is walked once.
  std::vector<bool> plausible;
  std::vector<std::size_t> runEnd;
  for (std::uint64_t classStart = first; classStart < first + size && classStart <= last;
       classStart += kStep) {
    const std::size_t starts = static_cast<std::size_t>((last - classStart) / size) + 1;
    // Walk until two implausible entries in a row lie at or behind the last start: every run
    // that begins at a start has ended by then. The walk also ends kMaxPitRun entries behind
    // the last start, so bytes that look like entries without end are not read to the end of
    // the file.
    plausible.clear();
    for (std::size_t k = 0;; ++k) {
      plausible.push_back(reader.Plausible(classStart + k * size));
      if (k >= starts && !plausible[k] && !plausible[k - 1]) break;
      if (k + 1 == starts + kMaxPitRun) break;
    }
    // The last plausible entry of the run through each plausible entry, from the back.
    const std::size_t walked = plausible.size();
    runEnd.assign(walked, 0);
    for (std::size_t k = walked; k-- > 0;) {
      if (!plausible[k]) continue;
      if (k + 1 < walked && plausible[k + 1]) {
        runEnd[k] = runEnd[k + 1];
      } else if (k + 2 < walked && plausible[k + 2]) {
        runEnd[k] = runEnd[k + 2];
      } else {
        runEnd[k] = k;
      }
    }
    for (std::size_t j = 0; j < starts; ++j) {
      const PitRun run{classStart + j * size,
                       plausible[j] ? std::min(runEnd[j] - j + 1, kMaxPitRun) : 0};
      if (run.start == own) search.own = run;
      if (Better(run, search.longest, own)) search.longest = run;  // the own run wins a tie
    }
  }
  return search;
}

PictureLayout LayoutOfRun(InputFile& flash, const PictureLayout& model, const PitRun& run) {
  const std::string_view magic = MagicForKind(model.kind);
  const std::size_t size = model.entrySize;
  const Bytes pit = flash.ReadAt(run.start, run.length * size);
  std::uint64_t lowest = flash.size();
  PitEntry lastEntry;
  std::vector<std::uint64_t> offsets;
  for (std::size_t n = 0; n < run.length; ++n) {
    const PitEntry entry = ParsePitEntry(pit.data() + n * size, magic);
    offsets.push_back(FullflashOffset(entry.pAdr));
    if (!PlausiblePitEntry(entry, flash.size())) continue;
    lowest = std::min<std::uint64_t>(lowest, FullflashOffset(entry.pAdr));
    lastEntry = entry;  // the run ends in a plausible entry
  }
  const std::uint64_t lastAt = FullflashOffset(lastEntry.pAdr);
  // The last picture as long as its own data, read as extraction reads a moved one.
  const PictureAddresses addresses(std::move(offsets), flash.size());
  const std::uint64_t lastLength =
      MeasurePicture(lastEntry, {}, addresses, [&flash](std::uint64_t at, std::size_t length) {
        return flash.ReadAt(at, length);
      }).length;
  return {static_cast<std::uint32_t>(run.start),
          static_cast<std::uint32_t>(lowest),
          static_cast<std::uint32_t>(lastAt + lastLength + 1),
          model.entrySize,
          model.kind,
          static_cast<int>(run.length) - 1,
          static_cast<int>(lastLength)};
}

std::optional<std::size_t> ModelKeepingTable(InputFile& flash) {
  std::optional<std::size_t> best;
  std::uint64_t bestMisfit = 0;
  for (std::size_t row = 0; row < ModelTable().size(); ++row) {
    const ModelProfile& profile = ModelTable()[row];
    const PictureLayout layout = LayoutOfTexts(profile.startPIT, profile.startPB, profile.endPB,
                                               profile.picnum, profile.gpf, profile.lastplen);
    const std::uint64_t entries = static_cast<std::uint64_t>(profile.picnum) + 1;
    const std::uint64_t run = FindPictureTable(flash, layout).longest.length;
    if (2 * run < entries) continue;
    const std::uint64_t misfit = Distance(run, entries);
    if (!best || misfit < bestMisfit) {
      best = row;
      bestMisfit = misfit;
    }
  }
  return best;
}

TableVerdict JudgePictureTable(InputFile& flash, const PictureLayout& model) {
  const PictureTableSearch search = FindPictureTable(flash, model);
  if (model.fromFullflash) {
    const auto least = static_cast<std::size_t>(std::max(model.picnum, 0)) + 1;
    if (search.own.length >= least) {
      return {TableVerdict::Kind::kMeasured, LayoutOfRun(flash, model, search.own), search};
    }
    if (search.longest.length >= least) {
      return {TableVerdict::Kind::kFound, LayoutOfRun(flash, model, search.longest), search};
    }
    return {TableVerdict::Kind::kNotThere, model, search};
  }
  const auto picnum = static_cast<std::size_t>(std::max(model.picnum, 0));
  const std::size_t entrySize = model.entrySize;
  const std::size_t entries = static_cast<std::size_t>(model.picnum) + 1;
  const std::uint64_t own = model.startPIT;
  // A run that ends where the model's table ends is that table, its first entries odd (an
  // empty picture, a type not known): the model's layout stands, as it would without the
  // search. A table moved in another firmware version ends elsewhere.
  const PitRun& longest = search.longest;
  const bool ownTableOddStart = longest.start > own && longest.start + longest.length * entrySize ==
                                                           own + entries * entrySize;
  // Found: longer than the own run, at least half the model's picnum, not the own table.
  if (longest.length > search.own.length && 2 * longest.length >= picnum && !ownTableOddStart) {
    return {TableVerdict::Kind::kFound, LayoutOfRun(flash, model, longest), search};
  }
  // Entries the file does not hold count as pointing outside it.
  const Bytes pit = flash.ReadAt(own, entries * entrySize);
  const bool inside = 2 * EntriesInsideFullflash(pit, entrySize, flash.size()) >= entries;
  return {inside ? TableVerdict::Kind::kModel : TableVerdict::Kind::kNotThere, model, search};
}

std::optional<ModelFamily> FamilyOfFullflash(InputFile& flash) {
  std::optional<ModelFamily> found;
  for (const ModelFamily& family : ModelFamilies()) {
    const PictureLayout layout =
        LayoutOfTexts(family.startPIT, "", "", family.leastPictures - 1, family.gpf, 0);
    if (layout.startPIT >= flash.size()) continue;
    const std::size_t run = FindPictureTable(flash, layout).own.length;
    if (run < static_cast<std::size_t>(family.leastPictures)) continue;
    const bool ownTable = std::any_of(family.rows.begin(), family.rows.end(), [&](std::size_t row) {
      const ModelProfile& profile = ModelRow(row);
      return !profile.Measured() && run == static_cast<std::size_t>(profile.picnum) + 1;
    });
    if (ownTable) continue;
    if (found) return std::nullopt;
    found = family;
  }
  return found;
}

std::optional<PictureLayout> CheckedPictureLayout(AppContext& ctx) {
  if (!HaveFullflashAndModel(ctx)) return std::nullopt;
  const WorkSettings& s = ctx.settings;
  InputFile flash(s.ffName);
  const TableVerdict verdict = JudgePictureTable(flash, s.layout);
  switch (verdict.kind) {
    case TableVerdict::Kind::kModel:
      return verdict.layout;
    case TableVerdict::Kind::kFound:
      Announce(ctx, verdict);
      return verdict.layout;
    case TableVerdict::Kind::kMeasured:
      ctx.seam.SetStatus2(std::string(kStatusPit) + s.startPIT + std::string(kStatusMeasured) +
                          std::string(kStatusCount) + std::to_string(verdict.layout.picnum + 1));
      return verdict.layout;
    case TableVerdict::Kind::kNotThere:
      break;
  }
  ctx.seam.ShowMessage(std::string(kNotHere) + PathText(s.ffName) + std::string(kNotHereModel) +
                       s.mn + std::string(kNotHereOffset) + s.startPIT + std::string(kNotHereEnd));
  return std::nullopt;
}

std::optional<PictureLayout> BuildingLayout(AppContext& ctx) {
  const WorkSettings& s = ctx.settings;
  if (s.HasProfile() && s.layout.fromFullflash) {
    if (!s.ffName.empty()) return CheckedPictureLayout(ctx);
    ctx.seam.ShowMessage(std::string(kFromFullflash) + s.mn + std::string(kFromFullflashEnd));
    return std::nullopt;
  }
  if (s.ffName.empty() || !s.HasProfile()) return s.layout;
  try {
    InputFile flash(s.ffName);
    const TableVerdict verdict = JudgePictureTable(flash, s.layout);
    if (verdict.kind == TableVerdict::Kind::kFound) {
      Announce(ctx, verdict);
      return verdict.layout;
    }
  } catch (const KestrelError&) {
    // Building needs no fullflash: one that cannot be read any more changes nothing.
  }
  return s.layout;
}

}  // namespace kestrel

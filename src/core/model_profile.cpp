/*
 * Answers questions about phone models from constant tables built into the program: a model's
 * picture table layout, its unused flash, and the first number of an added picture table. Lookups
 * walk the small tables in order and compare names exactly. Two profile tables act as one through
 * a shared row index, on which both the search by name and the grouping into families rely.
 * Nothing here changes after compilation, so returned references, spans and string views into the
 * tables stay valid for the whole run.
 */
#include "core/model_profile.h"

#include <algorithm>

#include "core/codecs.h"

namespace kestrel {

namespace {

constexpr std::string_view kS75Notice =
    "Создание PIT таблицы для этой модели пока не поддерживается";

constexpr std::string_view kAssumedModel = "Для модели ";
// The parenthesis opened here is closed by the next piece, once the offset has been put between
// them.
constexpr std::string_view kAssumedUnknown =
    " не известно, с какого номера идут картинки добавленной таблицы (смещение ";
constexpr std::string_view kAssumedFrom = "): они пронумерованы по порядку с ";
constexpr std::string_view kAssumedEnd = ", это предположение.";

// The position of a row is its index elsewhere, so reordering moves the default row 3 away from
// E71. The two zeros at the end of each row make Measured() false, and the picture count then
// comes from picnum: 1365 for C75 gives 1366 pictures.
constexpr std::array<ModelProfile, kModelCount> kModels = {{
    {"C75", "0F80024", "0F82B6C", "106569E", 1365, ".gpf", 2401, "", 0, 0},
    {"CX70", "0DA0024", "0DA2A44", "0E9C079", 1328, ".gpf", 131, "", 0, 0},
    {"CX75", "10C0024", "10C2B74", "11AF58E", 1366, ".gpf", 2401, "", 0, 0},
    {"E71", "1B01958", "1B07068", "1FA3957", 1700, ".gpf2", 846, "", 0, 0},
    {"EL71", "1B01958", "1B07068", "1FEBA47", 1700, ".gpf2", 846, "", 0, 0},
    {"S65", "0DA0024", "0DA2784", "0E78710", 1240, ".gpf", 131, "", 0, 0},
    {"S75", "19A17EC", "19A5854", "1BB40DA", 1755, ".gpf", 277, kS75Notice, 0, 0},
}};

// Models whose picture table is found and measured in their fullflash: where it begins, how
// many pictures it holds at least and where picture data have been seen, from public patches.
// All of them have 8-byte entries and GPF files. SL75 is as S75.
constexpr std::array<ModelProfile, kAllModelCount - kModelCount> kMeasuredModels = {{
    {"C65", "0DA0024", "", "", 0, ".gpf", 0, "", 1176, 0x0DA95A8},
    {"CX65", "0DA0024", "", "", 0, ".gpf", 0, "", 1320, 0x0DA97D8},
    {"M65", "0DA0024", "", "", 0, ".gpf", 0, "", 1272, 0x0DA5C08},
    {"SL65", "0DA0024", "", "", 0, ".gpf", 0, "", 1148, 0x0DA4C6C},
    {"SK65", "1100024", "", "", 0, ".gpf", 0, "", 1279, 0x118257C},
    {"C72", "0E00024", "", "", 0, ".gpf", 0, "", 1303, 0x0E0298C},
    {"CF75", "0F80024", "", "", 0, ".gpf", 0, "", 1335, 0x0F883C8},
    {"ME75", "0F80024", "", "", 0, ".gpf", 0, "", 1292, 0x102786C},
    {"M75", "10C0024", "", "", 0, ".gpf", 0, "", 1346, 0x10C9538},
    {"SL75", "19A17EC", "", "", 0, ".gpf", 0, "", 1756, 0x19A5854},
    {"C81", "1B017EC", "", "", 0, ".gpf", 0, "", 1522, 0x1B67E30},
}};

// The first number of the added table by model name, as the patches for each model number it.
// Names without a row of the model table wait here for theirs.
struct AddedTableStart {
  std::string_view model;
  std::uint32_t firstNumber;
};
// These numbers cannot be derived from the profiles: CX75 starts right after its last picture
// (1366, then 1367), but CX70 ends at 1328 and starts at 1330.
constexpr std::array<AddedTableStart, 6> kAddedTableStarts = {{
    {"CX70", 1330},
    {"S65", 1242},
    {"CX75", 1367},
    {"CX65", 1324},
    {"SL65", 1228},
    {"M75", 1346},
}};

struct ModelAreas {
  std::string_view model;
  std::array<FlashArea, 2> areas;
  // How many entries of areas are filled; the rest stay zero.
  std::size_t count;
};

constexpr std::array<ModelAreas, kModelCount> kFreeAreas = {{
    {"C75", {{{0x0EE0000, 0x0F28BB2}, {0x10CB000, 0x10FA3D5}}}, 2},
    {"CX70", {{{0x0D96838, 0x0D9FEB2}, {0x0F0D962, 0x0F310AB}}}, 2},
    {"CX75", {{{0x0FA1193, 0x0FEFC88}, {0x121A100, 0x1236300}}}, 2},
    {"E71", {{{0x12EDB30, 0x12F3024}}}, 1},
    {"EL71", {{{0x12FA0A0, 0x130131E}}}, 1},
    {"S65", {{{0x0D25F54, 0x0D411BA}, {0x00548B0, 0x0070B4D}}}, 2},
    {"S75", {{{0x13BEA20, 0x13E3380}, {0x1BB40E0, 0x1BC55A9}}}, 2},
}};

}  // namespace

std::span<const FlashArea> ModelFreeAreas(std::string_view model) {
  for (const ModelAreas& row : kFreeAreas) {
    // Cutting to count keeps the unfilled entry of E71 and EL71 from passing for an area at offset
    // 0.
    if (row.model == model) return std::span(row.areas).first(row.count);
  }
  return {};
}

const std::array<ModelProfile, kModelCount>& ModelTable() { return kModels; }

const ModelProfile& ModelRow(std::size_t row) {
  // Rows 0 to 6 come from the first table and 7 to 17 from the second, so row 7 is C65. A row past
  // the end makes at() throw std::out_of_range.
  return row < kModelCount ? kModels[row] : kMeasuredModels.at(row - kModelCount);
}

std::optional<std::size_t> FindModelRow(std::string_view name) {
  for (std::size_t row = 0; row < kAllModelCount; ++row) {
    if (ModelRow(row).name == name) return row;
  }
  return std::nullopt;
}

std::optional<std::uint32_t> AddedTableFirstNumber(std::string_view model) {
  for (const AddedTableStart& start : kAddedTableStarts) {
    if (start.model == model) return start.firstNumber;
  }
  return std::nullopt;
}

std::string AssumedAddedNumberingText(std::string_view model, std::uint64_t offset,
                                      std::uint32_t first) {
  return std::string(kAssumedModel) + std::string(model) + std::string(kAssumedUnknown) +
         HexText(offset, 7) + std::string(kAssumedFrom) + std::to_string(first) +
         std::string(kAssumedEnd);
}

std::vector<ModelFamily> ModelFamilies() {
  std::vector<ModelFamily> families;
  for (std::size_t row = 0; row < kAllModelCount; ++row) {
    const ModelProfile& profile = ModelRow(row);
    auto family = std::find_if(families.begin(), families.end(), [&](const ModelFamily& f) {
      // Both must match, since the same start with another entry layout is a different family.
      return f.startPIT == profile.startPIT && f.gpf == profile.gpf;
    });
    if (family == families.end()) {
      families.push_back({profile.startPIT, profile.gpf, {}, profile.TablePictures()});
      // push_back may move the vector's storage, so the iterator is taken anew.
      family = families.end() - 1;
    }
    family->rows.push_back(row);
    // C75, CF75 and ME75 share one family with 1366, 1335 and at least 1292 pictures, which leaves
    // 1292.
    family->leastPictures = std::min(family->leastPictures, profile.TablePictures());
  }
  return families;
}

}  // namespace kestrel

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// One row of the built-in table of phone models.
struct ModelProfile {
  std::string_view name;
  std::string_view startPIT;  // 7 upper-case hex digits, fullflash offset of PIT entry 0
  std::string_view startPB;   // 7 hex digits, first byte of the picture block; "" when measured
  std::string_view endPB;     // 7 hex digits, end of the picture block of a clean firmware
  int picnum;                 // number of the last picture (pictures 0..picnum)
  std::string_view gpf;       // ".gpf" or ".gpf2"
  int lastplen;               // length in bytes of picture picnum
  std::string_view notice;    // shown before the profile is applied; empty for none
  // A row whose table is measured in its fullflash: startPB, endPB, picnum and lastplen are not
  // known in advance. Its table holds at least leastPictures pictures, and picture data have
  // been seen from dataSeenFrom on. 0 for the rows whose layout is known.
  int leastPictures;
  std::uint32_t dataSeenFrom;

  bool Measured() const { return leastPictures > 0; }
  // How many pictures its table holds at least: picnum + 1 for a known layout.
  int TablePictures() const { return Measured() ? leastPictures : picnum + 1; }
};

// The seven rows of known layout, in the order of the model dialog's options (Option1..Option7),
// come first; the measured rows follow them.
inline constexpr std::size_t kModelCount = 7;
inline constexpr std::size_t kAllModelCount = 18;
inline constexpr std::size_t kDefaultModelRow = 3;  // E71, 0-based

// The seven rows of known layout.
const std::array<ModelProfile, kModelCount>& ModelTable();
// Any row of the whole table, 0 to kAllModelCount - 1.
const ModelProfile& ModelRow(std::size_t row);

// Row (0-based, of the whole table) whose name equals `name` exactly, case-sensitive.
std::optional<std::size_t> FindModelRow(std::string_view name);

// A widespread picture patch gives these firmwares a second picture table, for pictures
// numbered after the firmware's last one. It stands at the same fullflash offset on every model.
inline constexpr std::uint64_t kAddedTableOffset = 0xFD0050;

// The number of the added table's first picture on the model of that name (exactly,
// case-sensitive); nullopt for a model whose numbering is not known.
std::optional<std::uint32_t> AddedTableFirstNumber(std::string_view model);

// The message that the added table at `offset` is numbered from `first` for `model` by
// assumption, its first number there not being known.
std::string AssumedAddedNumberingText(std::string_view model, std::uint64_t offset,
                                      std::uint32_t first);

// Fullflash offsets from `first` to `last`, both included.
struct FlashArea {
  std::uint64_t first = 0;
  std::uint64_t last = 0;

  bool operator==(const FlashArea&) const = default;
};

// The areas of a model's firmware that no code or data uses, known from patches published for
// it: where a picture grown past its place may go, wherever they still hold 0xFF. None for a
// name that is not a model's.
std::span<const FlashArea> ModelFreeAreas(std::string_view model);

// Where picture patches keep the tables of pictures they add: never free flash.
inline constexpr FlashArea kAddedTablesArea{0xFD0000, 0xFDFFFF};

// The rows that keep their picture table at one startPIT in one entry layout, in table order.
struct ModelFamily {
  std::string_view startPIT;
  std::string_view gpf;
  std::vector<std::size_t> rows;
  // The fewest pictures any of its rows' tables holds.
  int leastPictures = 0;
};
// Every family of the whole table, ordered by the first row of each.
std::vector<ModelFamily> ModelFamilies();

}  // namespace kestrel

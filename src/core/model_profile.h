#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrel {

// One row of the built-in table of phone models.
struct ModelProfile {
  std::string_view name;
  std::string_view startPIT;  // 7 upper-case hex digits, fullflash offset of PIT entry 0
  std::string_view startPB;   // 7 hex digits, first byte of the picture block
  std::string_view endPB;     // 7 hex digits, end of the picture block of a clean firmware
  int picnum;                 // number of the last picture (pictures 0..picnum)
  std::string_view gpf;       // ".gpf" or ".gpf2"
  int lastplen;               // length in bytes of picture picnum
  std::string_view notice;    // shown before the profile is applied; empty for none
};

inline constexpr std::size_t kModelCount = 7;
inline constexpr std::size_t kDefaultModelRow = 3;  // E71, 0-based

// The seven rows, in the order of the model dialog's options (Option1..Option7).
const std::array<ModelProfile, kModelCount>& ModelTable();

// Row (0-based) whose name equals `name` exactly, case-sensitive.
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

}  // namespace kestrel

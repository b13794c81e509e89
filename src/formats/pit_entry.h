#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/gpf_header.h"

namespace kestrel {

// One entry of the picture index table.
struct PitEntry {
  std::uint8_t sX = 0;
  std::uint8_t sY = 0;
  std::array<std::uint8_t, 2> pType{};
  std::array<std::uint8_t, 4> pAdr{};  // flash address, least significant byte first

  bool operator==(const PitEntry&) const = default;
};

inline constexpr std::uint32_t kFlashBase = 0xA0000000;

// 8 bytes for the GPF magic, 12 for any other.
inline std::size_t PitEntrySize(std::string_view gpfType) { return IsGpfMagic(gpfType) ? 8 : 12; }

// The entry in the layout the magic selects; `bytes` must hold PitEntrySize(gpfType) bytes.
PitEntry ParsePitEntry(const std::uint8_t* bytes, std::string_view gpfType);
// Writes PitEntrySize(gpfType) bytes to `out`; returns how many.
std::size_t EncodePitEntry(const PitEntry& entry, std::string_view gpfType, std::uint8_t* out);

// The fullflash offset of an address: the low 28 bits (the last 7 hex digits).
std::uint32_t FullflashOffset(const std::array<std::uint8_t, 4>& pAdr);

// The 4 address bytes of running address `a` with the given top byte.
std::array<std::uint8_t, 4> AddressBytes(std::uint32_t a, std::uint8_t topByte);

}  // namespace kestrel

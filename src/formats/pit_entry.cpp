/*
 * Reads and writes entries of the picture index table and converts their address bytes. The magic
 * passed in picks the 8- or 12-byte layout, so reading an entry back needs the magic it was
 * written with. FullflashOffset drops the top four address bits, which AddressBytes takes in again
 * through its top byte.
 */
#include "formats/pit_entry.h"

#include <algorithm>
#include <iterator>

namespace kestrel {

PitEntry ParsePitEntry(const std::uint8_t* bytes, std::string_view gpfType) {
  PitEntry entry;
  if (IsGpfMagic(gpfType)) {
    entry = {bytes[0], bytes[1], {bytes[2], bytes[3]}, {bytes[4], bytes[5], bytes[6], bytes[7]}};
  } else {
    // Bytes 1, 3, 6 and 7 are not kept; EncodePitEntry writes them as 0.
    entry = {bytes[0], bytes[2], {bytes[4], bytes[5]}, {bytes[8], bytes[9], bytes[10], bytes[11]}};
  }
  return entry;
}

std::size_t EncodePitEntry(const PitEntry& entry, std::string_view gpfType, std::uint8_t* out) {
  if (IsGpfMagic(gpfType)) {
    const std::uint8_t bytes[8] = {entry.sX,      entry.sY,      entry.pType[0], entry.pType[1],
                                   entry.pAdr[0], entry.pAdr[1], entry.pAdr[2],  entry.pAdr[3]};
    std::copy(std::begin(bytes), std::end(bytes), out);
    return 8;
  }
  const std::uint8_t bytes[12] = {entry.sX,
                                  0,
                                  entry.sY,
                                  0,
                                  entry.pType[0],
                                  entry.pType[1],
                                  0,
                                  0,
                                  entry.pAdr[0],
                                  entry.pAdr[1],
                                  entry.pAdr[2],
                                  entry.pAdr[3]};
  std::copy(std::begin(bytes), std::end(bytes), out);
  return 12;
}

// Bytes 56 34 12 A0 give 0x00123456.
std::uint32_t FullflashOffset(const std::array<std::uint8_t, 4>& pAdr) {
  return (std::uint32_t{pAdr[0]} | std::uint32_t{pAdr[1]} << 8 | std::uint32_t{pAdr[2]} << 16 |
          std::uint32_t{pAdr[3]} << 24) &
         0x0FFFFFFF;
}

// Bits 24 and up of the address are dropped, so topByte must carry them: 0x01234567 with 0xA1
// reads back as offset 0x01234567, with 0xA0 as 0x00234567.
std::array<std::uint8_t, 4> AddressBytes(std::uint32_t a, std::uint8_t topByte) {
  return {static_cast<std::uint8_t>(a & 0xFF), static_cast<std::uint8_t>((a >> 8) & 0xFF),
          static_cast<std::uint8_t>((a >> 16) & 0xFF), topByte};
}

}  // namespace kestrel

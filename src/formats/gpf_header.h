#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/work_settings.h"

namespace kestrel {

inline constexpr std::string_view kGpfMagic = "GraphicPatchFile";
inline constexpr std::string_view kGpf2Magic = "GraphPatchFile_2";
inline constexpr std::size_t kGpfHeaderSize = 32;
inline constexpr std::size_t kDataBlock = 16;

// The 32-byte header of a picture file.
struct GpfHeader {
  std::string gpfType;  // 16 bytes as read: the magic
  std::uint8_t sX = 0;
  std::uint8_t sY = 0;
  std::array<std::uint8_t, 2> pType{};  // type code, then a byte carried along unchanged

  bool operator==(const GpfHeader&) const = default;
};

// The magic alone decides the layout: exactly "GraphicPatchFile" is GPF, anything else GPF2.
inline bool IsGpfMagic(std::string_view gpfType) { return gpfType == kGpfMagic; }

// The magic of a model's picture kind: ".gpf" gives GPF, any other value GPF2.
inline std::string_view MagicForKind(std::string_view gpf) {
  return gpf == ".gpf" ? kGpfMagic : kGpf2Magic;
}
inline std::string_view MagicForKind(PictureKind kind) {
  return kind == PictureKind::kGpf ? kGpfMagic : kGpf2Magic;
}

// The header in the layout its magic selects; `bytes` must hold at least 32 bytes.
GpfHeader ParseGpfHeader(const std::uint8_t* bytes);
// The 32 bytes of a header; gpfType is padded or cut to 16 bytes.
std::array<std::uint8_t, kGpfHeaderSize> EncodeGpfHeader(const GpfHeader& header);

// Length of the data area of a picture of L bytes: L rounded up to a multiple of 16.
inline std::size_t DataAreaLength(std::size_t pictureLength) {
  return (pictureLength + kDataBlock - 1) / kDataBlock * kDataBlock;
}

// How many of `n` data bytes building keeps: all but the zero bytes at the end of the last
// 16-byte block (the one that reaches the end); zero bytes of earlier blocks stay.
inline std::size_t KeptLength(const std::uint8_t* data, std::size_t n) {
  if (n == 0) return 0;
  const std::size_t lastBlock = (n - 1) / kDataBlock * kDataBlock;
  std::size_t kept = n;
  while (kept > lastBlock && data[kept - 1] == 0) --kept;
  return kept;
}

}  // namespace kestrel

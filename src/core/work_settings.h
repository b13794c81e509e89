#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel {

// The kind of a model's pictures: GPF files with 8-byte PIT entries, or GPF2 with 12-byte ones.
enum class PictureKind : std::uint8_t { kGpf, kGpf2 };

// The picture files' extension of a kind: ".gpf" or ".gpf2".
inline std::string_view KindExtension(PictureKind kind) {
  return kind == PictureKind::kGpf ? ".gpf" : ".gpf2";
}

// Where the picture areas of a fullflash lie, as numbers: the model's own layout, or the one
// found in the opened fullflash.
struct PictureLayout {
  std::uint32_t startPIT = 0;   // fullflash offset of PIT entry 0
  std::uint32_t startPB = 0;    // first byte of the picture block
  std::uint32_t endPB = 0;      // end of the picture block
  std::uint32_t entrySize = 8;  // bytes of one PIT entry: 8 for GPF, 12 for GPF2
  PictureKind kind = PictureKind::kGpf;
  int picnum = 0;    // number of the last picture (pictures 0..picnum)
  int lastplen = 0;  // length in bytes of picture picnum
  // Only startPIT, the entry size and the kind are known: the table is measured in the opened
  // fullflash, and picnum is the number of the last picture it holds at least.
  bool fromFullflash = false;

  bool operator==(const PictureLayout&) const = default;

  std::string_view extension() const { return KindExtension(kind); }
  // Fullflash offset of PIT entry n.
  std::uint64_t EntryOffset(std::uint32_t n) const {
    return startPIT + std::uint64_t{entrySize} * n;
  }
};

// The working settings of the current model and fullflash. The profile fields are written by
// ApplyProfile alone, ffName by opening a fullflash alone.
struct WorkSettings {
  std::filesystem::path ffName;  // empty: no fullflash opened yet
  // The profile's texts, as file names and the status line show them.
  std::string startPIT;
  std::string startPB;
  std::string endPB;
  std::string gpf;
  std::string mn;
  // The profile's layout, parsed once from its texts; every command works on it.
  PictureLayout layout;

  // False until the first profile has been applied.
  bool HasProfile() const { return !mn.empty(); }
};

}  // namespace kestrel

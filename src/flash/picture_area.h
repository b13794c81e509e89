#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/work_settings.h"
#include "formats/gpf_header.h"  // KeptLength

namespace kestrel {

// The running address of building: the fullflash offset of the next picture's data, from
// startPB on, and the top byte of its address (0xA0 when startPIT lies below 0x1000000, its
// seven hex digits beginning with "0", becoming 0xA1 for good once the low 24 bits fall below
// startPB).
class RunningAddress {
 public:
  explicit RunningAddress(const PictureLayout& layout);

  // The address bytes of a picture placed at the current offset.
  std::array<std::uint8_t, 4> Place();
  void Advance(std::uint64_t kept) { at_ += kept; }

  std::uint64_t at() const { return at_; }
  std::uint8_t top() const { return top_; }
  // The offset has passed endPB, the limit of the PB.
  bool PastLimit() const { return at_ > limit_; }

 private:
  std::uint32_t startPB_;
  std::uint64_t limit_;
  std::uint64_t at_;
  std::uint8_t top_;
};

}  // namespace kestrel

/*
 * Place settles the top byte for the current offset without moving it; Advance then steps past the
 * picture.
 */
#include "flash/picture_area.h"

#include "formats/gpf_header.h"
#include "formats/pit_entry.h"

namespace kestrel {

namespace {

constexpr std::uint32_t kLow24 = 0xFFFFFF;

}  // namespace

RunningAddress::RunningAddress(const PictureLayout& layout)
    : startPB_(layout.startPB),
      limit_(layout.endPB),
      at_(startPB_),
      top_(layout.startPIT <= kLow24 ? 0xA0 : 0xA1) {}

std::array<std::uint8_t, 4> RunningAddress::Place() {
  // With startPB 0x800000, offset 0x1000010 leaves low bits 0x10, so the top byte switches.
  if (top_ == 0xA0 && (at_ & kLow24) < startPB_) top_ = 0xA1;
  return AddressBytes(static_cast<std::uint32_t>(at_), top_);
}

}  // namespace kestrel

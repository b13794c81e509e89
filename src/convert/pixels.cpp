/*
 * Picks the table for a channel's width and masks the value to stay inside that table.
 */
#include "convert/pixels.h"

namespace kestrel {

using namespace pixel_detail;

std::uint8_t ChannelScaleValue(int bits, unsigned v) {
  switch (bits) {
    case 2:
      return kScale2[v & 0x03];
    case 3:
      return kScale3[v & 0x07];
    case 5:
      return kScale5[v & 0x1F];
    default:
      return kScale6[v & 0x3F];
  }
}

}  // namespace kestrel

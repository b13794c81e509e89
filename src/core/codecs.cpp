/*
 * Converts between hexadecimal text and numbers: parsing feeds the numeric offsets of a picture
 * layout, and formatting supplies the digits of picture file stems.
 */
#include "core/codecs.h"

#include "core/ascii.h"
#include "core/work_settings.h"

namespace kestrel {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

}  // namespace

double valHEX(std::string_view b) {
  double value = 0;
  for (char c : b) {
    // Blanks are dropped between digits too, so "6D B" reads as 6, 109, then 1755; a carriage
    // return ends the number.
    if (c == ' ' || c == '\t' || c == '\n') continue;
    const int digit = HexDigitValue(c);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

std::string HexText(std::uint64_t value, std::size_t minDigits) {
  std::string text;
  // The body runs before the test so that 0 still yields one digit.
  do {
    text.insert(text.begin(), kDigits[value & 0x0F]);
    value >>= 4;
  } while (value != 0);
  if (text.size() < minDigits) text.insert(0, minDigits - text.size(), '0');
  return text;
}

std::string PictureFileStem(std::uint32_t n) {
  std::string stem = HexText(n);
  if (n < 16) return "00" + stem;
  if (n < 256) return "0" + stem;
  return stem;
}

PictureLayout LayoutOfTexts(std::string_view startPIT, std::string_view startPB,
                            std::string_view endPB, int picnum, std::string_view gpf,
                            int lastplen) {
  // The match is exact, case included: ".GPF" counts as GPF2. One flag picks both the 8 or 12 and
  // the kind, keeping them paired.
  const bool isGpf = gpf == ".gpf";
  return {static_cast<std::uint32_t>(valHEX(startPIT)),
          static_cast<std::uint32_t>(valHEX(startPB)),
          static_cast<std::uint32_t>(valHEX(endPB)),
          isGpf ? 8u : 12u,
          isGpf ? PictureKind::kGpf : PictureKind::kGpf2,
          picnum,
          lastplen};
}

}  // namespace kestrel

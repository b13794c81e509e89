#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/work_settings.h"

namespace kestrel::fuzz {

// A setting text of seven upper-case hexadecimal digits, as the model table holds them.
inline std::string Hex7(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%07X", static_cast<unsigned>(value & 0xFFFFFFF));
  return text;
}

// Working settings of a tiny made-up model, so that a fuzzed fullflash of a few kilobytes has a
// PIT and a PB: the commands read the settings alone and do not care which row they came from.
inline void TinyLayout(WorkSettings& s, std::uint32_t startPIT, std::uint32_t startPB,
                       std::uint32_t endPB, int picnum, bool gpf2, int lastplen) {
  s.startPIT = Hex7(startPIT);
  s.startPB = Hex7(startPB);
  s.endPB = Hex7(endPB);
  s.gpf = gpf2 ? ".gpf2" : ".gpf";
  s.layout = {
      startPIT, startPB, endPB, gpf2 ? 12u : 8u, gpf2 ? PictureKind::kGpf2 : PictureKind::kGpf,
      picnum,   lastplen};
  s.mn = "FZ";
}

}  // namespace kestrel::fuzz

#pragma once

#include "core/command.h"

namespace kestrel {

// The converter commands. Each runs from start to end through ctx.seam and says how it ended.
Outcome ConvertSpc3Patch(AppContext& ctx);   // "SPC3патч в GPFки"
Outcome ConvertGpfKind(AppContext& ctx);     // "GPF<->GPF2"
Outcome ConvertGpfToBmp(AppContext& ctx);    // "GPF-->BMP"
Outcome ConvertGpfToPng(AppContext& ctx);    // "GPF-->PNG"
Outcome ConvertImageToGpf(AppContext& ctx);  // "PNG/BMP-->GPF"

}  // namespace kestrel

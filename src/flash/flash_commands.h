#pragma once

#include "core/command.h"

namespace kestrel {

// The fullflash commands. Each runs from start to end through ctx.seam and says how it ended.
Outcome OpenFullflash(AppContext& ctx);    // "Открыть Fullflash"
Outcome ExtractPictures(AppContext& ctx);  // "Сохранить GPFки"
Outcome SavePitAndPb(AppContext& ctx);     // "Сохранить  PIT и PB"
Outcome BuildPitAndPb(AppContext& ctx);    // "Слепить GPFки"

}  // namespace kestrel

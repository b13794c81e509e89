#pragma once

#include <filesystem>

#include "core/command.h"

namespace kestrel {

// The fullflash commands. Each runs from start to end through ctx.seam and says how it ended.
Outcome OpenFullflash(AppContext& ctx);  // "Открыть Fullflash"
// Opening a fullflash given without the open dialog (dropped on the window): the same steps
// from the chosen path on.
Outcome OpenFullflashFile(AppContext& ctx, const std::filesystem::path& fullflash);
Outcome ExtractPictures(AppContext& ctx);  // "Сохранить GPFки"
Outcome SavePitAndPb(AppContext& ctx);     // "Сохранить  PIT и PB"
Outcome BuildPitAndPb(AppContext& ctx);    // "Слепить GPFки"
// "Записать картинки в Fullflash..."
Outcome WritePicturesToFullflash(AppContext& ctx);

}  // namespace kestrel

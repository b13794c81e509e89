#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/command.h"

namespace kestrel {

// The converter commands. Each runs from start to end through ctx.seam and says how it ended.
Outcome ConvertSpc3Patch(AppContext& ctx);   // "SPC3патч в GPFки"
Outcome ConvertGpfKind(AppContext& ctx);     // "GPF<->GPF2"
Outcome ConvertGpfToBmp(AppContext& ctx);    // "GPF-->BMP"
Outcome ConvertGpfToPng(AppContext& ctx);    // "GPF-->PNG"
Outcome ConvertImageToGpf(AppContext& ctx);  // "PNG/BMP-->GPF"

// The two pType bytes of the picture file at `path`, which a converted picture will replace;
// nullopt when no file of a whole header is there. A picture put back keeps both.
std::optional<std::array<std::uint8_t, 2>> ReplacedPType(const std::filesystem::path& path);

}  // namespace kestrel

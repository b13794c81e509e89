#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrel::bench {

struct WindowResult {
  double windowMs;       // median of the window's extraction (button click to its end)
  double cliMs;          // median of the same extraction through kestrel-cli's seam
  std::string platform;  // the Qt platform it ran on ("xcb" under Xvfb, "offscreen")
};

// Extracts `fullflash` (an E71 one) `runs` times through the window and through kestrel-cli's
// seam, interleaved, in fresh folders under `work`. Needs a display or QT_QPA_PLATFORM;
// nullopt when a run failed.
std::optional<WindowResult> MeasureWindow(int argc, char** argv,
                                          const std::filesystem::path& fullflash,
                                          const std::filesystem::path& work, int runs, bool flush);

}  // namespace kestrel::bench

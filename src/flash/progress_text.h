#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

// What the fullflash commands show while they run, built in one place.

// Status: " 42% completed".
std::string PercentCompleted(std::uint64_t percent);
// Status for picture n of 0..picnum: n * 100 / picnum (100 when picnum is 0).
std::string PictureProgress(std::uint32_t n, std::uint32_t picnum);
// Status2: "Picture:  7  File: 007.gpf".
std::string PictureLine(std::uint32_t n, std::string_view fileName);
// Status2 is set for every other picture only: picture n shows its line when this holds.
inline bool ShowsPictureLine(std::uint32_t n) { return n % 2 == 0; }

}  // namespace kestrel

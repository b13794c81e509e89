#include "flash/progress_text.h"

namespace kestrel {

namespace {

constexpr std::string_view kCompleted = "% completed";
constexpr std::string_view kPicture = "Picture: ";
constexpr std::string_view kFileLabel = "  File: ";

}  // namespace

std::string PercentCompleted(std::uint64_t percent) {
  // Appended piece by piece: GCC 12 sees a false overlap in " " + std::string at -O3.
  std::string text(1, ' ');
  text += std::to_string(percent);
  text += kCompleted;
  return text;
}

std::string PictureProgress(std::uint32_t n, std::uint32_t picnum) {
  return PercentCompleted(picnum == 0 ? 100 : std::uint64_t{n} * 100 / picnum);
}

std::string PictureLine(std::uint32_t n, std::string_view fileName) {
  return std::string(kPicture) + " " + std::to_string(n) + std::string(kFileLabel) +
         std::string(fileName);
}

}  // namespace kestrel

/*
 * Guards the picture commands by reading the settings alone, without opening the fullflash, and
 * stops at the first missing item so only one message appears.
 */
#include "flash/open_fullflash_check.h"

#include <string>
#include <string_view>

#include "core/file_io.h"

namespace kestrel {

namespace {

constexpr std::string_view kNoFullflash = "Выберите файл fullflash!";
constexpr std::string_view kNoModel = "Модель телефона в файле ";
constexpr std::string_view kNoModelEnd =
    " не определена. Откройте fullflash поддерживаемой модели.";

}  // namespace

bool HaveFullflashAndModel(AppContext& ctx) {
  const WorkSettings& s = ctx.settings;
  if (s.ffName.empty()) {
    ctx.seam.ShowMessage(kNoFullflash);
    return false;
  }
  // Tested second because its message quotes ffName, which is non-empty by this point.
  if (!s.HasProfile()) {
    ctx.seam.ShowMessage(std::string(kNoModel) + PathText(s.ffName) + std::string(kNoModelEnd));
    return false;
  }
  return true;
}

}  // namespace kestrel

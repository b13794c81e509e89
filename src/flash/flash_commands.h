#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command.h"
#include "core/model_profile.h"

namespace kestrel {

// The titles of the dialogs whose start folders the windows keep together: the open dialog of
// a fullflash, extraction's save dialog and building's picture-folder prompt.
inline constexpr std::string_view kOpenFullflashTitle = "Выбирете файл fullflash:";
inline constexpr std::string_view kExtractFolderTitle = "Выбирете папку для сохранения GPFок:";
inline constexpr std::string_view kBuildFolderPrompt = "Выбирете папку слдержащую GPFки";

// The fullflash commands. Each runs from start to end through ctx.seam and says how it ended.
Outcome OpenFullflash(AppContext& ctx);  // "Открыть Fullflash"
// Opening a fullflash given without the open dialog (dropped on the window): the same steps
// from the chosen path on.
Outcome OpenFullflashFile(AppContext& ctx, const std::filesystem::path& fullflash);
// The model tag of a fullflash: 4 bytes at 0x8FC70, trailing zero bytes removed. Throws
// KestrelError naming the file when it cannot be read or is too short for the tag.
std::string ReadModelTag(const std::filesystem::path& fullflash);
Outcome ExtractPictures(AppContext& ctx);  // "Сохранить GPFки"
Outcome SavePitAndPb(AppContext& ctx);     // "Сохранить  PIT и PB"
Outcome BuildPitAndPb(AppContext& ctx);    // "Слепить GPFки"
// "Записать картинки в Fullflash...", with the window's choices: the model's free areas, a
// question before the picture block is laid out anew.
Outcome WritePicturesToFullflash(AppContext& ctx);

// What writing back does when changed pictures fit neither their places nor free flash.
enum class Relayout {
  kAsk,  // asks, OK / "Отмена"
  kYes,  // lays the picture block out anew, as building does
  kNo,   // stops, nothing written
};
struct WriteOptions {
  // Where grown pictures may go instead of the model's free areas.
  std::optional<std::vector<FlashArea>> freeAreas;
  Relayout relayout = Relayout::kAsk;
  bool list = false;  // the closing message names each changed picture and where it went
};
Outcome WritePicturesToFullflash(AppContext& ctx, const WriteOptions& options);

}  // namespace kestrel

#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/command.h"
#include "front/picture_browser.h"

namespace kestrel {

// The picture browser's commands. Each runs from start to end through `seam`, whose SetStatus
// is the browser's status line (progress while it works, the result at the end), catches its
// own failures as the main window's commands do, and says how it ended. `selected` holds
// indices into the browser.

// "Просмотр картинок...": shows the browser window (through the seam); it follows the
// fullflash the main window has open.
Outcome OpenPictureBrowser(AppContext& ctx);

// Shows the fullflash the main window opened when it (or the model in force) is not the one
// `followed` remembers; then remembers it. A folder chosen meanwhile stays on view until then.
// The pictures are read in the layout extraction works in, and refused as it refuses them.
Outcome FollowFullflash(PictureBrowser& browser, const WorkSettings& settings,
                        WorkSettings& followed, UserSeam& seam);
// Asks for a folder of picture files and shows it.
Outcome BrowsePictureFolder(PictureBrowser& browser, UserSeam& seam);
// Asks for a folder and writes the pictures there as PNG files named by their stems.
Outcome ExportPictures(PictureBrowser& browser, const std::vector<std::size_t>& selected,
                       UserSeam& seam);
// Asks for a PNG, BMP, GPF or GPF2 file and replaces the pictures with it (ReplacePicturesFrom).
Outcome ReplacePictures(PictureBrowser& browser, const std::vector<std::size_t>& selected,
                        UserSeam& seam);
// Replaces each picture by `file` imported in that picture's type (a dropped file). A fullflash
// view first asks for the picture folder and extracts the fullflash into it.
Outcome ReplacePicturesFrom(PictureBrowser& browser, const std::vector<std::size_t>& selected,
                            const std::filesystem::path& file, UserSeam& seam);
Outcome RevertPictures(PictureBrowser& browser, const std::vector<std::size_t>& selected,
                       UserSeam& seam);
// Asks for a folder of PNG files and replaces every picture whose stem names one of them.
Outcome ReplaceAllFromFolder(PictureBrowser& browser, UserSeam& seam);

// Every index of the browser, for "export all".
std::vector<std::size_t> AllPictures(const PictureBrowser& browser);

// The browser window as both windows build it: its title, the texts beside its zoom control
// and its "go to" field, and its buttons with what each runs, in their order on screen (the
// first on the row of the zoom control, the rest on the row below).
inline constexpr std::string_view kBrowserTitle = "Картинки";
inline constexpr std::string_view kZoomCaption = "Масштаб:";
inline constexpr std::string_view kGoToCaption = "Номер:";
inline constexpr std::string_view kGoToButtonCaption = "Перейти";
enum class BrowserAction { kBrowseFolder, kExport, kReplace, kRevert, kExportAll, kReplaceAll };
struct BrowserButton {
  std::string_view name;  // object name
  std::string_view caption;
  BrowserAction action;
};
std::span<const BrowserButton> BrowserButtons();
Outcome RunBrowserAction(BrowserAction action, PictureBrowser& browser,
                         const std::vector<std::size_t>& selected, UserSeam& seam);
// "Go to" a typed text (PictureBrowser::Find): the picture's index, or nullopt after saying on
// the status line that there is none.
std::optional<std::size_t> GoToPicture(const PictureBrowser& browser, std::string_view text,
                                       UserSeam& seam);
// What the status line adds to the picture "go to" found: how it read the text, as a number
// ("#100") or as a stem ("064").
std::string GoToReading(std::string_view text, const BrowserPicture& found);

}  // namespace kestrel

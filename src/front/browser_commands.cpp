/*
 * Carries out the picture browser's actions: showing a fullflash or a folder, exporting PNG files,
 * replacing and reverting pictures, and finding one by typed text. RunBrowserAction maps a
 * button's action to its command, and a command asks its questions through the seam, works on the
 * PictureBrowser passed in, and reports on the status line. The work of a command runs inside
 * RunCommand, which turns what it throws into an Outcome. Replacing passes through
 * EnsurePictureFolder first, because a browser without a picture folder has to be extracted into
 * one before a replacement is made.
 */
#include "front/browser_commands.h"

#include <map>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>

#include "convert/picture_encoder.h"
#include "core/app_context.h"
#include "core/ascii.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "flash/fullflash_pictures.h"
#include "flash/picture_table.h"

namespace kestrel {

namespace {

constexpr std::string_view kFolderPrompt = "Выберите папку с картинками GPF:";
constexpr std::string_view kExportPrompt = "Выберите папку для картинок PNG:";
constexpr std::string_view kReplaceTitle = "Выберите картинку PNG, BMP, GPF или GPF2:";
// Before the bar stands the text shown to the user, after it the patterns, separated by
// semicolons. The two lists of extensions have to be kept in step by hand.
constexpr std::string_view kReplaceFilter =
    "Картинки (*.png;*.bmp;*.gpf;*.gpf2)|*.png;*.bmp;*.gpf;*.gpf2";
constexpr std::string_view kReplaceName = "xxx";
constexpr std::string_view kPictureFolderPrompt =
    "Выберите папку для картинок fullflash: они будут сохранены в неё, замены тоже:";
constexpr std::string_view kReplaceAllPrompt = "Выберите папку с картинками PNG для замены:";
// The four texts from here on are prefixes for StatusProgress, which adds the counts: "Чтение
// картинок: 128 из 300".
constexpr std::string_view kReading = "Чтение картинок: ";
constexpr std::string_view kExtracting = "Сохранение картинок fullflash: ";
constexpr std::string_view kExporting = "Сохранение PNG: ";
constexpr std::string_view kReplacing = "Замена картинок: ";
constexpr std::string_view kOf = " из ";
// This and the next two are joined around counts and a folder, so their own spaces and commas
// matter: "Сохранено PNG: 7", then the skipped part with 3, then " в " and the folder.
constexpr std::string_view kExported = "Сохранено PNG: ";
constexpr std::string_view kSkipped = ", пропущено (не раскодированы или пустые): ";
constexpr std::string_view kInFolder = " в ";
constexpr std::string_view kReplacedCount = "Заменено картинок: ";
constexpr std::string_view kKeptCount = ", оставлено как были (картинка та же): ";
constexpr std::string_view kRevertedCount = "Возвращено картинок: ";
constexpr std::string_view kNoPngs = "В папке нет PNG с именами картинок: ";
constexpr std::string_view kNoPictures = "Нет картинок для этого действия";
constexpr std::string_view kNoSuchPicture = "Нет картинки ";
constexpr std::string_view kFoundByNumber = " — найдена по номеру #";
constexpr std::string_view kFoundByStem = " — найдена по имени ";
// Joined with counts by ReplaceAllFromFolder: "заменено 6, оставлено без изменений 93, ошибок 1".
// The error texts follow in the message box.
constexpr std::string_view kSummaryReplaced = "заменено ";
constexpr std::string_view kSummaryUnchanged = ", оставлено без изменений ";
constexpr std::string_view kSummaryErrors = ", ошибок ";

// Both windows build their buttons from this table, so moving a row moves the button. A row with a
// new action also needs a case in RunBrowserAction, which otherwise returns kStopped.
constexpr BrowserButton kButtons[] = {
    {"BrowseFolder", "Папка...", BrowserAction::kBrowseFolder},
    {"Export", "Экспорт PNG...", BrowserAction::kExport},
    {"Replace", "Заменить...", BrowserAction::kReplace},
    {"Revert", "Вернуть", BrowserAction::kRevert},
    {"ExportAll", "Экспорт всех...", BrowserAction::kExportAll},
    {"ReplaceAll", "Заменить все из папки...", BrowserAction::kReplaceAll},
};

// The returned function holds `seam` by reference and `what` as a view, so both must outlive it.
// Callers here pass constants for `what` and keep the function within the command that received
// the seam.
PictureBrowser::Progress StatusProgress(UserSeam& seam, std::string_view what) {
  return [&seam, what](std::size_t done, std::size_t total) {
    seam.SetStatus(std::string(what) + std::to_string(done) + std::string(kOf) +
                   std::to_string(total));
  };
}

// A fullflash view needs a picture folder before its first replace: asked once, and the
// fullflash extracted into it. False when the user declined.
bool EnsurePictureFolder(PictureBrowser& browser, UserSeam& seam) {
  // A browser that already has a picture folder goes straight on, without a question or another
  // extraction.
  if (!browser.pictureFolder().empty()) return true;
  const std::filesystem::path folder = seam.fBrowseForFolder(kPictureFolderPrompt);
  if (folder.empty()) return false;
  // Extraction's warning for the picture files it will replace.
  std::vector<std::string> replaced;
  const FolderListing present(folder);
  for (std::size_t i = 0; i < browser.size(); ++i) {
    const std::string name = browser.FileNameIn(i);
    // The listing answers only "may have", so a name it admits is checked on the file itself
    // before it goes into the warning.
    if (present.MayHave(name) && ExistsLongerThan2Bytes(folder / PathFromText(name))) {
      replaced.push_back(name);
    }
  }
  // Declining here comes before anything is extracted. The browser still has no picture folder, so
  // the next replace asks again.
  if (!ConfirmOverwrite(seam, folder, replaced)) return false;
  browser.ExtractInto(folder, StatusProgress(seam, kExtracting));
  return true;
}

// Replaces each picture by its file, imported in the picture's type.
Outcome ReplaceEach(PictureBrowser& browser,
                    const std::vector<std::pair<std::size_t, std::filesystem::path>>& replacements,
                    UserSeam& seam) {
  const auto progress = StatusProgress(seam, kReplacing);
  std::size_t kept = 0;
  for (std::size_t done = 0; done < replacements.size(); ++done) {
    const auto& [i, file] = replacements[done];
    // Imported anew for each picture even when the file is the same, since the result depends on
    // the picture's type. A failure here leaves the loop and goes to the caller's RunCommand;
    // pictures replaced before it stay replaced.
    Bytes picture = ImportAs(file, browser[i]);
    // A picture that would show what it shows already keeps its bytes.
    if (ShowsTheSame(browser.FileBytes(i), picture)) {
      ++kept;
    } else {
      browser.Replace(i, std::move(picture));
    }
    // Counts from done + 1, so the line changes after 128, 256 and so on rather than for every
    // picture. With 300 pictures the last progress shown is 256, then the result takes its place.
    if ((done + 1) % 128 == 0) progress(done + 1, replacements.size());
  }
  // Pictures left as they were are taken out of the count: 5 replacements of which 2 look the same
  // give 3 replaced and 2 kept.
  std::string result = std::string(kReplacedCount) + std::to_string(replacements.size() - kept);
  if (kept > 0) result += std::string(kKeptCount) + std::to_string(kept);
  seam.SetStatus(result);
  return Outcome::kDone;
}

}  // namespace

// An empty browser gives an empty list, which ExportPictures answers with its "no pictures" status
// instead of asking for a folder.
std::vector<std::size_t> AllPictures(const PictureBrowser& browser) {
  std::vector<std::size_t> all(browser.size());
  std::iota(all.begin(), all.end(), std::size_t{0});
  return all;
}

Outcome OpenPictureBrowser(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    ctx.seam.ShowPictureBrowser(ctx);
    return Outcome::kDone;
  });
}

// Settings without a fullflash name or a profile, or equal to `followed` in name, model and
// layout, return kCancelled and leave the view alone. Other settings may differ without causing a
// reload.
Outcome FollowFullflash(PictureBrowser& browser, const WorkSettings& settings,
                        WorkSettings& followed, UserSeam& seam) {
  const auto same = [](const WorkSettings& a, const WorkSettings& b) {
    return a.ffName == b.ffName && a.mn == b.mn && a.layout == b.layout;
  };
  if (settings.ffName.empty() || !settings.HasProfile() || same(settings, followed)) {
    return Outcome::kCancelled;
  }
  // Remembered before the reading starts, so a fullflash that is refused or fails is not tried
  // again on every call with the same settings. Another name, model or layout is needed to start a
  // new attempt.
  followed = settings;
  return RunCommand(seam, [&] {
    // The old pictures go before the check, so a refused layout leaves an empty view and not the
    // previous fullflash under the new settings.
    browser.Clear();
    // The check speaks through the browser's own seam.
    AppContext view(seam);
    view.settings = settings;
    const std::optional<PictureLayout> layout = CheckedPictureLayout(view);
    if (!layout) return Outcome::kStopped;
    try {
      browser.OpenFullflash(settings.ffName, *layout, settings.mn, StatusProgress(seam, kReading));
    } catch (...) {
      // Drops whatever was read before the failure, then passes the exception on so that
      // RunCommand still reports it.
      browser.Clear();
      throw;
    }
    seam.SetStatus(SelectionText(browser, {}));
    // Shown after the pictures are in place and the status is set: assumed numbering is a notice
    // to the user, and the command still ends as kDone.
    if (const auto& added = browser.addedTable(); added && added->numberingAssumed) {
      seam.ShowMessage(AssumedNumberingText(*added, settings.mn));
    }
    return Outcome::kDone;
  });
}

Outcome BrowsePictureFolder(PictureBrowser& browser, UserSeam& seam) {
  return RunCommand(seam, [&] {
    const std::filesystem::path folder = seam.fBrowseForFolder(kFolderPrompt);
    // Cancelling keeps the current view, because the browser is touched only from OpenFolder on. A
    // failed OpenFolder empties it.
    if (folder.empty()) return Outcome::kCancelled;
    try {
      browser.OpenFolder(folder, StatusProgress(seam, kReading));
    } catch (...) {
      browser.Clear();
      throw;
    }
    seam.SetStatus(SelectionText(browser, {}));
    return Outcome::kDone;
  });
}

Outcome ExportPictures(PictureBrowser& browser, const std::vector<std::size_t>& selected,
                       UserSeam& seam) {
  return RunCommand(seam, [&] {
    if (selected.empty()) {
      seam.SetStatus(kNoPictures);
      return Outcome::kStopped;
    }
    const std::filesystem::path folder = seam.fBrowseForFolder(kExportPrompt);
    if (folder.empty()) return Outcome::kCancelled;
    // One warning for all the files that will be overwritten.
    const FolderListing present(folder);
    std::vector<std::string> replaced;
    for (const std::size_t i : selected) {
      const std::string name = browser[i].stem + ".png";
      if (present.MayHave(name) && ExistsLongerThan2Bytes(folder / PathFromText(name))) {
        replaced.push_back(name);
      }
    }
    // Asked before the first picture is converted, so declining ends the command with nothing
    // written.
    if (!ConfirmOverwrite(seam, folder, replaced)) return Outcome::kCancelled;

    const auto progress = StatusProgress(seam, kExporting);
    // The files take their names together at the end, flushed in one pass when any replaces
    // a file, as extraction writes them.
    OutputGroup outputs;
    for (std::size_t done = 0; done < selected.size(); ++done) {
      const std::size_t i = selected[done];
      // A picture that gives no PNG is passed over without stopping the export; it shows up later
      // as the difference between selected and written.
      if (const auto png = browser.Png(i)) {
        outputs.Add(folder / PathFromText(browser[i].stem + ".png"), png->data(), png->size());
      }
      if ((done + 1) % 128 == 0) progress(done + 1, selected.size());
    }
    outputs.Commit();
    // The group holds one entry for each PNG added, so 10 selected pictures with 3 that gave none
    // make 7 written and 3 skipped.
    const std::size_t written = outputs.size();
    std::string result = std::string(kExported) + std::to_string(written);
    if (written < selected.size())
      result += std::string(kSkipped) + std::to_string(selected.size() - written);
    seam.SetStatus(result + std::string(kInFolder) + PathText(folder));
    return Outcome::kDone;
  });
}

Outcome ReplacePictures(PictureBrowser& browser, const std::vector<std::size_t>& selected,
                        UserSeam& seam) {
  // Checked before the dialog, so the user is not asked for a file that nothing would use.
  // ReplacePicturesFrom repeats the check because it can also be called directly with a file.
  if (selected.empty()) {
    seam.SetStatus(kNoPictures);
    return Outcome::kStopped;
  }
  const auto file = seam.OSdialog(DialogType::kOpen, kReplaceTitle, kReplaceFilter, kReplaceName);
  if (!file) return Outcome::kCancelled;
  return ReplacePicturesFrom(browser, selected, *file, seam);
}

Outcome ReplacePicturesFrom(PictureBrowser& browser, const std::vector<std::size_t>& selected,
                            const std::filesystem::path& file, UserSeam& seam) {
  return RunCommand(seam, [&] {
    if (selected.empty()) {
      seam.SetStatus(kNoPictures);
      return Outcome::kStopped;
    }
    if (!EnsurePictureFolder(browser, seam)) return Outcome::kCancelled;
    std::vector<std::pair<std::size_t, std::filesystem::path>> replacements;
    // The one file is paired with every selected picture, and ReplaceEach imports it for each
    // pair.
    for (const std::size_t i : selected) replacements.emplace_back(i, file);
    return ReplaceEach(browser, replacements, seam);
  });
}

Outcome RevertPictures(PictureBrowser& browser, const std::vector<std::size_t>& selected,
                       UserSeam& seam) {
  return RunCommand(seam, [&] {
    std::size_t reverted = 0;
    for (const std::size_t i : selected) {
      // Pictures without a replacement are neither reverted nor counted. An empty selection
      // therefore reports 0 and ends as kDone, unlike export and replace.
      if (!browser[i].replaced) continue;
      browser.Revert(i);
      ++reverted;
    }
    seam.SetStatus(std::string(kRevertedCount) + std::to_string(reverted));
    return Outcome::kDone;
  });
}

Outcome ReplaceAllFromFolder(PictureBrowser& browser, UserSeam& seam) {
  return RunCommand(seam, [&] {
    if (browser.size() == 0) {
      seam.SetStatus(kNoPictures);
      return Outcome::kStopped;
    }
    const std::filesystem::path folder = seam.fBrowseForFolder(kReplaceAllPrompt);
    if (folder.empty()) return Outcome::kCancelled;
    // The PNG files of the folder by lower-case stem.
    std::map<std::string, std::filesystem::path> pngs;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
      if (item.is_regular_file() && LowerAscii(PathText(item.path().extension())) == ".png") {
        // The key is folded by LowerAscii just as the stem is at the lookup below; both sides must
        // keep the same folding or names stop matching. When two files fold to one key, emplace
        // keeps the one met first.
        pngs.emplace(LowerAscii(PathText(item.path().stem())), item.path());
      }
    }
    std::vector<std::pair<std::size_t, std::filesystem::path>> replacements;
    for (std::size_t i = 0; i < browser.size(); ++i) {
      const auto png = pngs.find(LowerAscii(browser[i].stem));
      if (png != pngs.end()) replacements.emplace_back(i, png->second);
    }
    // Matching comes before EnsurePictureFolder, so a folder with no fitting PNG ends the command
    // without asking for a picture folder or extracting anything.
    if (replacements.empty()) {
      seam.SetStatus(std::string(kNoPngs) + PathText(folder));
      return Outcome::kStopped;
    }
    if (!EnsurePictureFolder(browser, seam)) return Outcome::kCancelled;
    // A file that cannot be imported is named in the summary and the rest go on, as folder
    // import does. A picture that would show no differently is left as it is.
    const auto progress = StatusProgress(seam, kReplacing);
    std::size_t replaced = 0;
    std::vector<std::string> errors;
    for (std::size_t done = 0; done < replacements.size(); ++done) {
      const auto& [i, file] = replacements[done];
      // Only a KestrelError is held to its own file. Any other exception ends the whole command,
      // with the replacements made so far still in place.
      try {
        Bytes picture = ImportAs(file, browser[i]);
        // A picture that would show what it shows already keeps its bytes.
        if (!ShowsTheSame(browser.FileBytes(i), picture)) {
          browser.Replace(i, std::move(picture));
          ++replaced;
        }
      } catch (const KestrelError& e) {
        // The reason with the file's bare name, not its whole path.
        std::string reason = e.what();
        const std::string path = PathText(file);
        if (const auto at = reason.find(path); at != std::string::npos) {
          reason.replace(at, path.size(), PathText(file.filename()));
        }
        errors.push_back(std::move(reason));
      }
      if ((done + 1) % 128 == 0) progress(done + 1, replacements.size());
    }
    // The unchanged count is taken from the whole browser, so it covers pictures without a
    // matching file as well as those that look the same. With 100 pictures, 6 replaced and 1 error
    // it is 93. A picture enters the list at most once and counts as replaced or as an error, not
    // both, so the subtraction cannot go below zero.
    std::string summary = std::string(kSummaryReplaced) + std::to_string(replaced) +
                          std::string(kSummaryUnchanged) +
                          std::to_string(browser.size() - replaced - errors.size()) +
                          std::string(kSummaryErrors) + std::to_string(errors.size());
    // The status line is set before the reasons are appended, so it gets the counts alone, while
    // the message box gets the counts and each reason on its own line.
    seam.SetStatus(summary);
    for (std::size_t e = 0; e < errors.size(); ++e) summary += (e == 0 ? ": " : "\r") + errors[e];
    seam.ShowMessage(summary);
    // One failed file is enough for kStopped, even when other pictures were replaced.
    return errors.empty() ? Outcome::kDone : Outcome::kStopped;
  });
}

std::span<const BrowserButton> BrowserButtons() { return kButtons; }

// `selected` matters to export, replace and revert alone; the "all" actions and the folder choice
// ignore it.
Outcome RunBrowserAction(BrowserAction action, PictureBrowser& browser,
                         const std::vector<std::size_t>& selected, UserSeam& seam) {
  switch (action) {
    case BrowserAction::kBrowseFolder:
      return BrowsePictureFolder(browser, seam);
    case BrowserAction::kExport:
      return ExportPictures(browser, selected, seam);
    case BrowserAction::kReplace:
      return ReplacePictures(browser, selected, seam);
    case BrowserAction::kRevert:
      return RevertPictures(browser, selected, seam);
    case BrowserAction::kExportAll:
      return ExportPictures(browser, AllPictures(browser), seam);
    case BrowserAction::kReplaceAll:
      return ReplaceAllFromFolder(browser, seam);
  }
  return Outcome::kStopped;
}

// Writes to the status line only when nothing is found; on success the caller is free to set its
// own text.
std::optional<std::size_t> GoToPicture(const PictureBrowser& browser, std::string_view text,
                                       UserSeam& seam) {
  const std::optional<std::size_t> index = browser.Find(text);
  if (!index) seam.SetStatus(std::string(kNoSuchPicture) + std::string(text));
  return index;
}

// A "#" anywhere in the text counts as a search by number. The number or stem shown comes from the
// picture found, not from what was typed.
std::string GoToReading(std::string_view text, const BrowserPicture& found) {
  const bool number = text.find('#') != std::string_view::npos;
  return number ? std::string(kFoundByNumber) + std::to_string(found.number)
                : std::string(kFoundByStem) + found.stem;
}

}  // namespace kestrel

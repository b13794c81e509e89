/*
 * Turns the dialogs' folders, the recent files and the browser's zoom and frame into named UTF-8
 * texts and back. KeptSettings::Save writes lists as lines and numbers as decimal text; Load
 * parses the same formats and passes over what does not parse. The recent list is ordered by
 * RecentFiles::Add, while Load fills it directly in stored order. BrowserFrame then decides from
 * the loaded frame where the browser opens, and RecentCaption words one entry of the recent list.
 */
#include "front/kept_settings.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "core/file_io.h"
#include "front/browser_grid.h"
#include "front/elide.h"

namespace kestrel::front {

namespace {

constexpr std::string_view kFolders = "Folders";
constexpr std::string_view kLastFolder = "LastFolder";
constexpr std::string_view kRecent = "RecentFiles";
constexpr std::string_view kBrowserZoom = "BrowserZoom";
constexpr std::string_view kBrowserFrame = "BrowserFrame";
constexpr std::size_t kRecentCaptionChars = 60;

// The parts are views into `text`, which must outlive them. A separator at the end adds no empty
// part, so "a\nb\n" gives "a" and "b", but "a\n\nb" gives an empty part in the middle.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

// The whole text must be one number that fits an int: "12x", " 5", "+5" and an empty text all give
// none.
std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A path kept as one line of a value: none with a line break or a tab in it.
bool Keepable(std::string_view text) {
  // Tab and line feed separate the fields and lines of the stored lists, so a text holding one
  // would be read back as something else.
  return !text.empty() && text.find_first_of("\n\t\r") == std::string_view::npos;
}

// Counts the bytes that do not continue a character (10xxxxxx), so a Cyrillic letter of two bytes
// counts once.
std::size_t Utf8Length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

}  // namespace

std::optional<std::string> MemoryStore::Read(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void MemoryStore::Write(std::string_view name, std::string_view value) {
  values_[std::string(name)] = std::string(value);
}

void RecentFiles::Add(const std::filesystem::path& file) {
  if (file.empty()) return;
  // Taking out an earlier entry first keeps each path once, so adding a known file moves it to the
  // front.
  Remove(file);
  files_.insert(files_.begin(), file);
  if (files_.size() > kMax) files_.resize(kMax);
}

void RecentFiles::Remove(const std::filesystem::path& file) { std::erase(files_, file); }

bool RecentFiles::Opened(const std::filesystem::path& open) {
  if (open.empty() || (!files_.empty() && files_.front() == open)) return false;
  Add(open);
  return true;
}

bool RecentFiles::ForgetIfGone(const std::filesystem::path& file) {
  std::error_code error;
  // The overload with an error code does not throw; a failed query counts as gone, and so does a
  // folder at that path.
  if (std::filesystem::is_regular_file(file, error)) return false;
  Remove(file);
  return true;
}

std::string RecentCaption(std::size_t index, const std::filesystem::path& file) {
  // Shortened before each "&" is doubled below, so the added signs do not count towards the 60
  // characters.
  const std::string path = ElideInTheMiddle(PathText(file), [](std::string_view text) {
    return Utf8Length(text) <= kRecentCaptionChars;
  });
  // An access key is a single character: index 0 gives "&1", index 8 gives "&9", and index 9 a
  // plain "10".
  std::string caption = index < 9 ? "&" + std::to_string(index + 1) : std::to_string(index + 1);
  caption += ' ';
  // An "&" of the path is shown as it is.
  for (const char c : path) {
    if (c == '&') caption += '&';
    caption += c;
  }
  return caption;
}

void KeptSettings::Load(const SettingsStore& store, DialogFolders& folders) {
  std::map<std::string, std::filesystem::path> places;
  if (const auto text = store.Read(kFolders)) {
    for (const std::string_view line : Split(*text, '\n')) {
      const std::size_t tab = line.find('\t');
      // A line needs a name before its first tab and a path after it; "Open\t" and "\tC:\x" are
      // both skipped.
      if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) continue;
      places[std::string(line.substr(0, tab))] = PathFromText(line.substr(tab + 1));
    }
  }
  std::filesystem::path last;
  if (const auto text = store.Read(kLastFolder); text && Keepable(*text))
    last = PathFromText(*text);
  folders.Restore(std::move(places), std::move(last));

  // The stored list replaces the present one. It is already newest first, so it is appended as it
  // stands; Add would reverse it.
  recent.files_.clear();
  if (const auto text = store.Read(kRecent)) {
    for (const std::string_view line : Split(*text, '\n')) {
      if (Keepable(line) && recent.files_.size() < RecentFiles::kMax) {
        recent.files_.push_back(PathFromText(line));
      }
    }
  }
  // Told after Restore, so that the newest recent file is applied on top of the restored folders.
  if (!recent.files_.empty()) folders.ChoseFullflash(recent.files_.front());

  if (const auto text = store.Read(kBrowserZoom)) {
    if (const auto zoom = Number(*text); zoom && *zoom >= kMinZoom && *zoom <= kMaxZoom) {
      browser.zoom = *zoom;
    }
  }
  if (const auto text = store.Read(kBrowserFrame)) {
    const std::vector<std::string_view> parts = Split(*text, ' ');
    // Filled aside and taken over only when all four numbers parse and the size is positive: "10
    // 20 300 0" leaves the present frame alone. Left and top may be negative.
    std::array<int, 4> frame{};
    bool whole = parts.size() == frame.size();
    for (std::size_t i = 0; whole && i < frame.size(); ++i) {
      const auto value = Number(parts[i]);
      whole = value.has_value();
      if (value) frame[i] = *value;
    }
    if (whole && frame[2] > 0 && frame[3] > 0) browser.frame = frame;
  }
}

void KeptSettings::Save(SettingsStore& store, const DialogFolders& folders) const {
  std::string places;
  for (const auto& [dialog, folder] : folders.places()) {
    const std::string path = PathText(folder);
    if (!Keepable(dialog) || !Keepable(path)) continue;
    places += dialog + '\t' + path + '\n';
  }
  store.Write(kFolders, places);
  const std::string last = PathText(folders.last());
  // Written even when it cannot be kept, so that an earlier folder does not stay in the store.
  store.Write(kLastFolder, Keepable(last) ? last : std::string());
  std::string files;
  for (const std::filesystem::path& file : recent.files()) {
    const std::string path = PathText(file);
    if (Keepable(path)) files += path + '\n';
  }
  store.Write(kRecent, files);
  store.Write(kBrowserZoom, std::to_string(browser.zoom));
  if (browser.frame) {
    const auto& f = *browser.frame;
    store.Write(kBrowserFrame, std::to_string(f[0]) + ' ' + std::to_string(f[1]) + ' ' +
                                   std::to_string(f[2]) + ' ' + std::to_string(f[3]));
  }
}

}  // namespace kestrel::front

namespace kestrel::front {

ScreenFrame BrowserFrame(const BrowserPlace& kept, const ScreenFrame& main,
                         const std::array<int, 2>& size, const ScreenFrame& workArea) {
  const auto [areaLeft, areaTop, areaWidth, areaHeight] = workArea;
  const int areaRight = areaLeft + areaWidth;
  const int areaBottom = areaTop + areaHeight;
  if (kept.frame) {
    const auto [left, top, width, height] = *kept.frame;
    // Its title bar must be reachable: the top edge within the work area, some of it across.
    constexpr int kReachable = 40;
    // On a work area of 1920 x 1040 at 0,0 the top must lie from 0 to 999, the right edge beyond
    // 40 and the left edge before 1880.
    if (top >= areaTop && top < areaBottom - kReachable && left + width > areaLeft + kReachable &&
        left < areaRight - kReachable) {
      return *kept.frame;
    }
  }
  const int width = std::min(size[0], areaWidth);
  const int height = std::min(size[1], areaHeight);
  const int mainRight = main[0] + main[2];
  int left = mainRight;
  // On a work area 1920 wide, a browser 400 wide beside a main window spanning 1000 to 1800 would
  // end at 2200, so it goes to 600. With the main window spanning 100 to 1800, the left side gives
  // -300, and it ends up at 1520.
  if (left + width > areaRight) left = main[0] - width;
  if (left < areaLeft) left = areaRight - width;
  // The height was cut to the work area above, which keeps the clamp's lower bound from exceeding
  // its upper one.
  const int top = std::clamp(main[1], areaTop, areaBottom - height);
  return {left, top, width, height};
}

}  // namespace kestrel::front

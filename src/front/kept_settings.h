#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "front/dialog_folders.h"

namespace kestrel::front {

// Where a window keeps what it remembers from one run to the next: UTF-8 texts by name (Qt:
// QSettings; Win32: the values of HKCU\Software\Kestrel).
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::string> Read(std::string_view name) const = 0;
  virtual void Write(std::string_view name, std::string_view value) = 0;
};

// A store that lasts as long as the object: for a window that keeps nothing between runs.
class MemoryStore : public SettingsStore {
 public:
  std::optional<std::string> Read(std::string_view name) const override;
  void Write(std::string_view name, std::string_view value) override;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// The fullflashes opened last, the newest first, each once, at most kMax.
class RecentFiles {
 public:
  static constexpr std::size_t kMax = 8;
  void Add(const std::filesystem::path& file);
  void Remove(const std::filesystem::path& file);
  // After a command: the fullflash open now goes first; true when the list changed.
  bool Opened(const std::filesystem::path& open);
  // Before opening an entry: a file gone since leaves the list; true when it did.
  bool ForgetIfGone(const std::filesystem::path& file);
  const std::vector<std::filesystem::path>& files() const { return files_; }

 private:
  friend struct KeptSettings;
  std::vector<std::filesystem::path> files_;
};

// The "Последние файлы" submenu of the File menu: its name, its caption and its access key; it
// stands after the item named kRecentAfter. Each entry is "&1 path" (the path shortened in its
// middle when it is long).
inline constexpr std::string_view kRecentMenuName = "mnuFileRecent";
inline constexpr std::string_view kRecentMenuCaption = "Последние файлы";
inline constexpr std::string_view kRecentMenuKey = "л";
inline constexpr std::string_view kRecentAfter = "mnuFileOpen";
std::string RecentCaption(std::size_t index, const std::filesystem::path& file);

// The picture browser as it was left: its zoom and its frame (left, top, width, height in
// screen pixels), none before it was first shown.
struct BrowserPlace {
  int zoom = 1;
  std::optional<std::array<int, 4>> frame;
};

// What the windows keep between runs: each dialog's folder, the recent fullflashes (the open
// dialog proposes the newest) and the browser's place. Read at start, written after each
// command and when the window closes.
struct KeptSettings {
  RecentFiles recent;
  BrowserPlace browser;

  // What a store holds; names it does not hold, or holds garbled, keep their defaults.
  void Load(const SettingsStore& store, DialogFolders& folders);
  void Save(SettingsStore& store, const DialogFolders& folders) const;
};

}  // namespace kestrel::front

namespace kestrel::front {

// A window's frame on the screen: left, top, width, height in pixels.
using ScreenFrame = std::array<int, 4>;

// Where the browser opens: where it was left, when that still lies on the work area (its top
// edge within it); otherwise at `size` beside the main window, to its right where the work area
// has room, else to its left, else against the work area's right edge, level with the main
// window's top and kept within the work area.
ScreenFrame BrowserFrame(const BrowserPlace& kept, const ScreenFrame& main,
                         const std::array<int, 2>& size, const ScreenFrame& workArea);

}  // namespace kestrel::front

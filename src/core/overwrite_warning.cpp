/*
 * Asks the user before existing files are replaced. For a single file, OpenOutputFile goes through
 * WarnIfReplacing, which checks the disk itself. For several, FilesToReplace picks the names that
 * need a warning and ConfirmOverwrite puts them into one question; it does not test the sizes
 * again, so it expects the filtered list.
 */
#include "core/overwrite_warning.h"

#include "core/file_io.h"

namespace kestrel {

namespace {

// The messages are joined from these pieces, so the spaces at their ends matter: "Файл " + "a.bin"
// + " уже существует и будет перезаписан".
constexpr std::string_view kFile = "Файл ";
constexpr std::string_view kWillBeOverwritten = " уже существует и будет перезаписан";
constexpr std::string_view kInFolder = "В папке ";
constexpr std::string_view kSeveral = " уже существуют и будут перезаписаны файлы: ";
constexpr std::string_view kAndOthers = " и другие";
constexpr std::string_view kLinkTo = " (ссылка на ";
// Names shown in the warning about several files.
constexpr std::size_t kNamesShown = 5;

// The name as the warning shows it: a link names the file that will be replaced, its target.
std::string ShownName(const std::filesystem::path& path, std::string_view shownName) {
  std::error_code error;
  // symlink_status examines the link itself, where status would follow it. A path that is missing
  // or cannot be examined counts as no link and keeps its plain name.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
    return std::string(shownName);
  }
  std::filesystem::path target = std::filesystem::canonical(path, error);
  // canonical needs an existing target, so for a dangling link the path stored in the link is
  // shown instead.
  if (error) target = std::filesystem::read_symlink(path, error);
  return std::string(shownName) + std::string(kLinkTo) + PathText(target) + ")";
}

}  // namespace

std::string OverwriteMessage(std::string_view shownName) {
  return std::string(kFile) + std::string(shownName) + std::string(kWillBeOverwritten);
}

bool ConfirmOverwrite(UserSeam& seam, const std::filesystem::path& folder,
                      const std::vector<std::string>& names) {
  if (names.empty()) return true;
  auto shown = [&folder](const std::string& name) {
    return ShownName(folder / PathFromText(name), name);
  };
  if (names.size() == 1) return seam.WarnOverwrite(OverwriteMessage(shown(names.front())));
  // One line, so kestrel-cli prints it as one.
  std::string text = std::string(kInFolder) + (folder.empty() ? "." : PathText(folder)) +
                     std::string(kSeveral) + std::to_string(names.size()) + " (";
  // Seven names give the count 7, the first five names and the " и другие" ending; exactly five
  // are all listed without that ending.
  for (std::size_t i = 0; i < names.size() && i < kNamesShown; ++i) {
    text += (i == 0 ? "" : ", ") + shown(names[i]);
  }
  if (names.size() > kNamesShown) text += kAndOthers;
  text += ")";
  return seam.WarnOverwrite(text);
}

std::vector<std::string> FilesToReplace(const std::filesystem::path& folder,
                                        const std::vector<std::string>& names) {
  std::vector<std::string> replaced;
  for (const std::string& name : names) {
    if (ExistsLongerThan2Bytes(folder / PathFromText(name))) replaced.push_back(name);
  }
  return replaced;
}

bool WarnIfReplacing(UserSeam& seam, const std::filesystem::path& path,
                     std::string_view shownName) {
  if (!ExistsLongerThan2Bytes(path)) return true;
  return seam.WarnOverwrite(OverwriteMessage(ShownName(path, shownName)));
}

std::unique_ptr<OutputFile> OpenOutputFile(UserSeam& seam, const std::filesystem::path& path,
                                           std::string_view shownName) {
  if (!WarnIfReplacing(seam, path, shownName)) return nullptr;
  return std::make_unique<OutputFile>(path);
}

}  // namespace kestrel

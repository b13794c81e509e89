#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/code_page.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "flash/flash_commands.h"
#include "flash/picture_table.h"

namespace kestrel {

namespace {

constexpr std::string_view kDialogTitle = kOpenFullflashTitle;
constexpr std::string_view kFilter = "Fullflash files (*.bin)|*.bin";
constexpr std::string_view kDefaultName = "fullflash.bin";
constexpr std::string_view kNotSupported = "FullFlash от этого телефона пока не поддерживается";
constexpr std::string_view kFamilyModel = "Модели ";
constexpr std::string_view kFamilyRows =
    " Kestrel не знает, но таблица картинок её fullflash стоит там же, где у моделей ";
constexpr std::string_view kFamilyPit = " (startPIT ";
constexpr std::string_view kFamilyEnd = "): команды работают с ней, измерив её в fullflash.";
constexpr std::string_view kTooShortPrefix = "Файл ";
constexpr std::string_view kTooShortSuffix = " слишком короткий: в нём нет метки модели";

constexpr std::uint64_t kTagOffset = 0x8FC70;
constexpr std::size_t kTagLength = 4;

// The model tag: 4 bytes at kTagOffset, trailing zero bytes removed. The file is closed again
// on return.
std::string ReadModelTag(const std::filesystem::path& path) {
  InputFile file(path);
  if (file.size() < kTagOffset + kTagLength) {
    throw KestrelError(std::string(kTooShortPrefix) + PathText(path) +
                       std::string(kTooShortSuffix));
  }
  std::string tag = ToText(file.ReadAt(kTagOffset, kTagLength));
  while (!tag.empty() && tag.back() == '\0') tag.pop_back();
  return tag;
}

// The tag is not a model that Kestrel knows.
void FindNewMobile(UserSeam& seam, const std::string& /*tag*/) { seam.ShowMessage(kNotSupported); }

// Names the tag and the family whose layout it takes.
std::string FamilyText(const std::string& shownTag, const ModelFamily& family) {
  std::string names;
  for (const std::size_t row : family.rows) {
    names += names.empty() ? "" : ", ";
    names += ModelRow(row).name;
  }
  return std::string(kFamilyModel) + shownTag + std::string(kFamilyRows) + names +
         std::string(kFamilyPit) + std::string(family.startPIT) + std::string(kFamilyEnd);
}

// Opening from the chosen path on: `chosen` comes from the open dialog or was dropped on the
// window.
Outcome OpenChosen(AppContext& ctx, const std::filesystem::path& chosen) {
  ctx.settings.ffName = chosen;
  ctx.seam.SetStatus2(PathText(ctx.settings.ffName));
  // The outputs show only what this file gives: no progress of an earlier command, and no
  // tag of an earlier file when this one's cannot be read.
  ctx.seam.SetStatus("");
  std::string tag;
  try {
    tag = ReadModelTag(ctx.settings.ffName);
  } catch (const KestrelError&) {
    ctx.seam.SetMobile("");
    throw;
  }
  // Each byte of the tag is one character of the Cyrillic Windows code page.
  const std::string shown = Cp1251ToUtf8(tag);
  std::optional<ModelFamily> family;
  if (const auto row = FindModelRow(tag)) {
    ctx.selection.Select(*row, ctx.settings, ctx.seam);
  } else if (!tag.empty()) {
    // A model Kestrel does not know may keep its table where a family of known ones does.
    InputFile flash(ctx.settings.ffName);
    family = FamilyOfFullflash(flash);
    if (family) ctx.selection.SelectFamily(*family, shown, ctx.settings, ctx.seam);
  }
  ctx.seam.SetMobile(shown);
  if (family) {
    ctx.seam.ShowMessage(FamilyText(shown, *family));
  } else if (tag != ctx.settings.mn) {
    FindNewMobile(ctx.seam, tag);
  }
  return Outcome::kDone;
}

}  // namespace

Outcome OpenFullflash(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    const auto chosen = ctx.seam.OSdialog(DialogType::kOpen, kDialogTitle, kFilter, kDefaultName);
    if (!chosen) return Outcome::kCancelled;
    return OpenChosen(ctx, *chosen);
  });
}

Outcome OpenFullflashFile(AppContext& ctx, const std::filesystem::path& fullflash) {
  return RunCommand(ctx, [&] { return OpenChosen(ctx, fullflash); });
}

}  // namespace kestrel

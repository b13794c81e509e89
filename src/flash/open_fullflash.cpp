#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/code_page.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "flash/flash_commands.h"
#include "flash/flash_texts.h"
#include "flash/picture_table.h"

namespace kestrel {

namespace {

constexpr std::string_view kDialogTitle = kOpenFullflashTitle;
constexpr std::string_view kFilter = flash_text::kFullflashFilter;
constexpr std::string_view kDefaultName = "fullflash.bin";
constexpr std::string_view kNotSupported = "FullFlash от этого телефона пока не поддерживается";
constexpr std::string_view kFamilyModel = "Модели ";
constexpr std::string_view kFamilyRows =
    " Kestrel не знает, но таблица картинок её fullflash стоит там же, где у моделей ";
constexpr std::string_view kFamilyPit = " (startPIT ";
constexpr std::string_view kFamilyEnd = "): команды работают с ней, измерив её в fullflash.";
constexpr std::string_view kTooShortPrefix = flash_text::kFilePrefix;
constexpr std::string_view kTooShortSuffix = " слишком короткий: в нём нет метки модели";
constexpr std::string_view kKeptOpen = "Открытым остаётся fullflash ";
constexpr std::string_view kKeptOpenEnd = ".";
constexpr std::string_view kTableOfModel =
    "Таблица картинок в нём лежит там, где её держит модель ";
constexpr std::string_view kChooseModel = ". Выбрать модель и открыть его?";

constexpr std::uint64_t kTagOffset = 0x8FC70;
constexpr std::size_t kTagLength = 4;

}  // namespace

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

namespace {

// A message about a file that was not opened, with the fullflash that stays open after it when
// one was open before.
std::string WithStillOpen(const AppContext& ctx, std::string message) {
  if (ctx.settings.ffName.empty()) return message;
  return message + "\r" + std::string(kKeptOpen) + PathText(ctx.settings.ffName) +
         std::string(kKeptOpenEnd);
}

// The status outputs of the fullflash that stays open: its path and its model, not the refused
// file's path and tag.
void ShowStillOpen(AppContext& ctx) {
  ctx.seam.SetStatus2(ctx.settings.ffName.empty() ? std::string() : PathText(ctx.settings.ffName));
  ctx.seam.SetMobile(ctx.settings.mn);
}

// The tag is not a model that Kestrel knows, nor does the file hold a table where a family of
// measured models keeps theirs: the file is not opened, and the fullflash opened before stays
// open, unless its picture table stands where one of the seven models keeps it and the user
// opens it as a fullflash of the model picked in the model dialog.
Outcome FindNewMobile(AppContext& ctx, const std::filesystem::path& chosen,
                      const std::string& /*tag*/) {
  std::optional<std::size_t> keeper;
  {
    InputFile file(chosen);
    keeper = ModelKeepingTable(file);
  }
  if (keeper) {
    const std::string question = std::string(kNotSupported) + "\r" + std::string(kTableOfModel) +
                                 std::string(ModelTable()[*keeper].name) +
                                 std::string(kChooseModel);
    if (ctx.seam.AskOkCancel(question)) {
      ctx.settings.ffName = chosen;
      ctx.selection.Select(*keeper, ctx.settings, ctx.seam);
      ctx.seam.ShowModelDialog(ctx);
      return Outcome::kDone;
    }
    ShowStillOpen(ctx);
    return Outcome::kCancelled;
  }
  ShowStillOpen(ctx);
  ctx.seam.ShowMessage(WithStillOpen(ctx, std::string(kNotSupported)));
  return Outcome::kStopped;
}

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
// window. A file that is not a fullflash of a known model leaves the one opened before open.
Outcome OpenChosen(AppContext& ctx, const std::filesystem::path& chosen) {
  ctx.seam.SetStatus2(PathText(chosen));
  // The outputs show only what this file gives: no progress of an earlier command.
  ctx.seam.SetStatus("");
  std::string tag;
  try {
    tag = ReadModelTag(chosen);
  } catch (const KestrelError& error) {
    ShowStillOpen(ctx);
    throw KestrelError(WithStillOpen(ctx, error.what()));
  }
  // Each byte of the tag is one character of the Cyrillic Windows code page.
  const std::string shown = Cp1251ToUtf8(tag);
  if (const auto row = FindModelRow(tag)) {
    ctx.settings.ffName = chosen;
    ctx.selection.Select(*row, ctx.settings, ctx.seam);
    ctx.seam.SetMobile(shown);
    return Outcome::kDone;
  }
  // The tag is seen while the file is looked at, also when it is not opened.
  ctx.seam.SetMobile(shown);
  // A model Kestrel does not know may keep its table where a family of known ones does.
  std::optional<ModelFamily> family;
  if (!tag.empty()) {
    InputFile flash(chosen);
    family = FamilyOfFullflash(flash);
  }
  if (!family) return FindNewMobile(ctx, chosen, tag);
  ctx.settings.ffName = chosen;
  ctx.selection.SelectFamily(*family, shown, ctx.settings, ctx.seam);
  ctx.seam.ShowMessage(FamilyText(shown, *family));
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

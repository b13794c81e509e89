#include <cstdint>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "flash/flash_commands.h"

namespace kestrel {

namespace {

constexpr std::string_view kDialogTitle = "Выбирете файл fullflash:";
constexpr std::string_view kFilter = "Fullflash files (*.bin)|*.bin";
constexpr std::string_view kDefaultName = "fullflash.bin";
constexpr std::string_view kNotSupported = "FullFlash от этого телефона пока не поддерживается";
constexpr std::string_view kTooShortPrefix = "Файл ";
constexpr std::string_view kTooShortSuffix = " слишком короткий: в нём нет метки модели";

constexpr std::uint64_t kTagOffset = 0x8FC70;
constexpr std::size_t kTagLength = 4;

// The tag as text for the Mobile output: each byte is one character of the Cyrillic Windows
// code page (1251), written as UTF-8. The one byte the code page leaves unassigned shows as
// U+FFFD.
std::string TagText(const std::string& tag) {
  static constexpr char16_t kHigh[64] = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
      0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
      0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
      0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
      0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};
  std::string text;
  for (const char c : tag) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
      continue;
    }
    const char16_t unit = byte < 0xC0 ? kHigh[byte - 0x80] : char16_t(0x0410 + (byte - 0xC0));
    if (unit < 0x800) {
      text += static_cast<char>(0xC0 | (unit >> 6));
    } else {
      text += static_cast<char>(0xE0 | (unit >> 12));
      text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (unit & 0x3F));
  }
  return text;
}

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
  if (const auto row = FindModelRow(tag)) ctx.selection.Select(*row, ctx.settings, ctx.seam);
  ctx.seam.SetMobile(TagText(tag));
  if (tag != ctx.settings.mn) FindNewMobile(ctx.seam, tag);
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

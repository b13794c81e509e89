#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/app_context.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "core/model_selection.h"
#include "fullflash_builder.h"
#include "scripted_seam.h"
#include "temp_dir.h"

namespace kestrel::testing {

// One command run: a scripted user, the context, and a folder of its own (Cyrillic, blank).
class FlashCommandTest : public ::testing::Test {
 protected:
  // Puts the model's profile in force as opening its fullflash would, without recording
  // anything on the test's seam (so the S75 notice does not show up there).
  static void PutInForce(AppContext& context, std::string_view model) {
    ScriptedSeam quiet;
    ApplyProfile(ModelRow(*FindModelRow(model)), context.settings, quiet);
  }
  void PutInForce(std::string_view model) { PutInForce(ctx, model); }

  // Writes the fullflash, makes it the open one and puts its model in force.
  std::filesystem::path Open(const FullflashBuilder& ff, std::string_view name = "фулл флеш.bin") {
    const auto path = dir / name;
    ff.Write(path);
    ctx.settings.ffName = path;
    PutInForce(ff.model());
    return path;
  }

  // A new folder in the test's folder.
  std::filesystem::path Folder(std::string_view name) {
    const auto path = dir / name;
    std::filesystem::create_directories(path);
    return path;
  }

  static void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    OutputFile out(path);
    out.Write(bytes);
    out.Commit();
  }

  static std::size_t FileCount(const std::filesystem::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(folder)) ++count;
    return count;
  }

  TempDir dir;
  ScriptedSeam seam;
  AppContext ctx{seam};
};

}  // namespace kestrel::testing

#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/model_profile.h"

namespace kestrel {

struct WorkSettings;
class UserSeam;

// Copies a profile into the working settings: the notice first (if any), then the fields,
// then mn, then the Mobile output. ffName is not touched.
void ApplyProfile(const ModelProfile& row, WorkSettings& settings, UserSeam& seam);

// Which row is selected, and whether the selection is loaded. While loaded, the working
// settings hold the selected row's profile.
class ModelSelection {
 public:
  // The row of a family's layout taken for a tag that names no model (SelectFamily).
  static constexpr std::size_t kFamilyRow = kAllModelCount;

  bool loaded() const { return loaded_; }
  std::size_t selected() const { return selected_; }
  // The row beyond the seven selected since the selection loaded, if any: the model dialog
  // shows it as one more option, below the seven.
  std::optional<std::size_t> extra() const { return extra_; }
  // The profile of a row of the whole table, or for kFamilyRow the family's taken last.
  ModelProfile Profile(std::size_t row) const;

  // Marks the selection loaded. The row of the model in force is selected and nothing is
  // applied; while no model was ever in force, E71 is selected and applied.
  void Load(WorkSettings& settings, UserSeam& seam);
  // Loads if needed; then, if `row` is not the selected row, selects and applies it.
  // Re-selecting the selected row applies nothing (no second S75 notice).
  void Select(std::size_t row, WorkSettings& settings, UserSeam& seam);
  // Loads if needed; then selects and applies the layout of `family`, measured in the opened
  // fullflash, under the model name `name`.
  void SelectFamily(const ModelFamily& family, std::string name, WorkSettings& settings,
                    UserSeam& seam);
  void Unload();

  // Called after every change of loaded() or selected(), so a view can follow.
  std::function<void()> onChange;

 private:
  void Changed() const {
    if (onChange) onChange();
  }
  bool loaded_ = false;
  std::size_t selected_ = kDefaultModelRow;
  std::optional<std::size_t> extra_;
  std::string familyName_;
  std::string_view familyPIT_;
  std::string_view familyGpf_;
  int familyLeast_ = 0;
};

}  // namespace kestrel

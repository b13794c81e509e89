#pragma once

#include <cstddef>
#include <functional>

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
  bool loaded() const { return loaded_; }
  std::size_t selected() const { return selected_; }

  // Marks the selection loaded. The row of the model in force is selected and nothing is
  // applied; while no model was ever in force, E71 is selected and applied.
  void Load(WorkSettings& settings, UserSeam& seam);
  // Loads if needed; then, if `row` is not the selected row, selects and applies it.
  // Re-selecting the selected row applies nothing (no second S75 notice).
  void Select(std::size_t row, WorkSettings& settings, UserSeam& seam);
  void Unload();

  // Called after every change of loaded() or selected(), so a view can follow.
  std::function<void()> onChange;

 private:
  void Changed() const {
    if (onChange) onChange();
  }
  bool loaded_ = false;
  std::size_t selected_ = kDefaultModelRow;
};

}  // namespace kestrel

/*
 * Keeps track of the selected row and copies its profile into the working settings. Load, Select
 * and SelectFamily settle the row first, then call onChange, and only then apply a profile, so a
 * callback sees the new row while the settings may still hold the old model. The load that Select
 * and SelectFamily make when needed can itself apply the default row.
 */
#include "core/model_selection.h"

#include <optional>
#include <string>
#include <utility>

#include "core/codecs.h"
#include "core/user_seam.h"
#include "core/work_settings.h"

namespace kestrel {

void ApplyProfile(const ModelProfile& row, WorkSettings& settings, UserSeam& seam) {
  if (!row.notice.empty()) seam.ShowMessage(row.notice);
  settings.startPIT = std::string(row.startPIT);
  settings.startPB = std::string(row.startPB);
  settings.endPB = std::string(row.endPB);
  settings.gpf = std::string(row.gpf);
  // A measured row carries a count, while the layout wants the number of the last picture:
  // leastPictures 100 gives picnum 99.
  const int picnum = row.Measured() ? row.leastPictures - 1 : row.picnum;
  settings.layout =
      LayoutOfTexts(row.startPIT, row.startPB, row.endPB, picnum, row.gpf, row.lastplen);
  settings.layout.fromFullflash = row.Measured();
  settings.mn = std::string(row.name);
  seam.SetMobile(settings.mn);
}

void ModelSelection::Load(WorkSettings& settings, UserSeam& seam) {
  loaded_ = true;
  // A model already in force stays: a second use of the dialog must not swap the open
  // fullflash's model for E71. So does a family's layout taken under a tag.
  std::optional<std::size_t> inForce =
      settings.HasProfile() ? FindModelRow(settings.mn) : std::nullopt;
  if (!inForce && settings.HasProfile() && !familyPIT_.empty() && settings.mn == familyName_) {
    inForce = kFamilyRow;
  }
  selected_ = inForce.value_or(kDefaultModelRow);
  extra_.reset();
  if (selected_ >= kModelCount) extra_ = selected_;
  Changed();
  if (!inForce) ApplyProfile(ModelTable()[kDefaultModelRow], settings, seam);
}

void ModelSelection::Select(std::size_t row, WorkSettings& settings, UserSeam& seam) {
  if (!loaded_) Load(settings, seam);
  // kFamilyRow lies one past the last table row, so it needs its own test and is accepted only
  // once a family has been taken.
  const bool known = row < kAllModelCount || (row == kFamilyRow && !familyPIT_.empty());
  if (row == selected_ || !known) return;
  selected_ = row;
  if (row >= kModelCount) extra_ = row;
  Changed();
  ApplyProfile(Profile(row), settings, seam);
}

void ModelSelection::SelectFamily(const ModelFamily& family, std::string name,
                                  WorkSettings& settings, UserSeam& seam) {
  if (!loaded_) Load(settings, seam);
  familyName_ = std::move(name);
  familyPIT_ = family.startPIT;
  familyGpf_ = family.gpf;
  familyLeast_ = family.leastPictures;
  // Unlike in Select, an unchanged row is no reason to stop: a second family has the same row
  // number but may bring another layout.
  selected_ = kFamilyRow;
  extra_ = kFamilyRow;
  Changed();
  ApplyProfile(Profile(kFamilyRow), settings, seam);
}

ModelProfile ModelSelection::Profile(std::size_t row) const {
  if (row != kFamilyRow) return ModelRow(row);
  return {familyName_, familyPIT_, "", "", 0, familyGpf_, 0, "", familyLeast_, 0};
}

void ModelSelection::Unload() {
  loaded_ = false;
  Changed();
}

}  // namespace kestrel

#include "core/model_selection.h"

#include <optional>
#include <string>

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
  settings.layout =
      LayoutOfTexts(row.startPIT, row.startPB, row.endPB, row.picnum, row.gpf, row.lastplen);
  settings.mn = std::string(row.name);
  seam.SetMobile(settings.mn);
}

void ModelSelection::Load(WorkSettings& settings, UserSeam& seam) {
  loaded_ = true;
  // A model already in force stays: a second use of the dialog must not swap the open
  // fullflash's model for E71.
  const std::optional<std::size_t> inForce =
      settings.HasProfile() ? FindModelRow(settings.mn) : std::nullopt;
  selected_ = inForce.value_or(kDefaultModelRow);
  Changed();
  if (!inForce) ApplyProfile(ModelTable()[kDefaultModelRow], settings, seam);
}

void ModelSelection::Select(std::size_t row, WorkSettings& settings, UserSeam& seam) {
  if (!loaded_) Load(settings, seam);
  if (row == selected_ || row >= kModelCount) return;
  selected_ = row;
  Changed();
  ApplyProfile(ModelTable()[row], settings, seam);
}

void ModelSelection::Unload() {
  loaded_ = false;
  Changed();
}

}  // namespace kestrel

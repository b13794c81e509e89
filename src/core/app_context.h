#pragma once

#include "core/model_selection.h"
#include "core/user_seam.h"
#include "core/work_settings.h"

namespace kestrel {

// What every command works with: the working settings and the model selection of the run,
// and the seam through which it talks to the user.
struct AppContext {
  explicit AppContext(UserSeam& userSeam) : seam(userSeam) {}
  WorkSettings settings;
  ModelSelection selection;
  UserSeam& seam;
};

}  // namespace kestrel

#pragma once

#include <functional>

#include "core/app_context.h"

namespace kestrel {

// How a command ended.
enum class Outcome {
  kDone,       // ended with its success message
  kStopped,    // ended early with a message of its own, or refused
  kCancelled,  // a dialog was cancelled; no message
};

// Runs a command body at the command boundary: a KestrelError thrown inside is shown with
// ShowMessage and gives kStopped; so does any other standard exception, with a short message
// of its own (a file-system error names its file). Files are closed by their owners'
// destructors on the way out.
Outcome RunCommand(AppContext& ctx, const std::function<Outcome()>& body);
// The same for work that has a seam of its own but no context (the picture browser's).
Outcome RunCommand(UserSeam& seam, const std::function<Outcome()>& body);

// One piece of work at a time in a window and the windows beside it: runs `work` with
// `running` set, unless it is set already (a nested dialog's event loop must not start a second
// command). False when the work did not run.
bool RunExclusively(bool& running, const std::function<void()>& work);

}  // namespace kestrel

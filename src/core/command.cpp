#include "core/command.h"

#include "core/errors.h"

namespace kestrel {

Outcome RunCommand(AppContext& ctx, const std::function<Outcome()>& body) {
  try {
    return body();
  } catch (const KestrelError& error) {
    ctx.seam.ShowMessage(error.what());
    return Outcome::kStopped;
  }
}

}  // namespace kestrel

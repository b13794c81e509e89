#include "flash/flash_commands.h"

namespace kestrel {

Outcome BuildPitAndPb(AppContext&) { return Outcome::kCancelled; }  // not built yet

}  // namespace kestrel

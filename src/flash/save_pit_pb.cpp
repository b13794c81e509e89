#include "flash/flash_commands.h"

namespace kestrel {

Outcome SavePitAndPb(AppContext&) { return Outcome::kCancelled; }  // not built yet

}  // namespace kestrel

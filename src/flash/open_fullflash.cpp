#include "flash/flash_commands.h"

namespace kestrel {

Outcome OpenFullflash(AppContext&) { return Outcome::kCancelled; }  // not built yet

}  // namespace kestrel

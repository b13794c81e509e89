#include "flash/flash_commands.h"

namespace kestrel {

Outcome ExtractPictures(AppContext&) { return Outcome::kCancelled; }  // not built yet

}  // namespace kestrel

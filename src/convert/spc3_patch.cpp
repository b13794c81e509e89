#include "convert/convert_commands.h"

namespace kestrel {

Outcome ConvertSpc3Patch(AppContext&) { return Outcome::kCancelled; }  // not built yet

}  // namespace kestrel

#include "convert/convert_commands.h"

namespace kestrel {

Outcome ConvertGpfKind(AppContext&) { return Outcome::kCancelled; }  // not built yet

}  // namespace kestrel

#include "convert/convert_commands.h"

namespace kestrel {

Outcome ConvertGpfToBmp(AppContext&) { return Outcome::kCancelled; }  // not built yet

}  // namespace kestrel

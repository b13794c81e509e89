#pragma once

#include "core/app_context.h"

namespace kestrel {

// What extracting the pictures and saving the PIT and PB need before their first dialog: an
// opened fullflash and a model in force. When one is missing, says so and gives false.
bool HaveFullflashAndModel(AppContext& ctx);

}  // namespace kestrel

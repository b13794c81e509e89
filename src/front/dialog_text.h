#pragma once

#include <string>
#include <string_view>

namespace kestrel::front {

// A message text with its line breaks as '\n': a carriage return, alone or before a line
// feed, starts a new line.
std::string MessageText(std::string_view text);

}  // namespace kestrel::front

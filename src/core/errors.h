#pragma once

#include <stdexcept>
#include <string>

namespace kestrel {

// The one exception type of the library. Its message is a Russian text for the user (UTF-8);
// the command boundary (RunCommand) shows it with ShowMessage and ends the command.
class KestrelError : public std::runtime_error {
 public:
  explicit KestrelError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kestrel

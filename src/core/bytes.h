/*
 * Copies text to raw bytes and back, one byte per char, with no decoding.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

using Bytes = std::vector<std::uint8_t>;

// Zero bytes inside the text are copied too.
inline Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string ToText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace kestrel

#pragma once

#include <string>
#include <string_view>

namespace kestrel {

// Texts in the Cyrillic Windows code page (1251), one byte a character, as the phones'
// firmware and the patches people share keep them.

// Each byte as its character, written as UTF-8; the one byte the code page leaves unassigned
// (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// Each character of a UTF-8 text as its byte; a character the code page lacks, and a byte
// that is not valid UTF-8, becomes "?".
std::string Utf8ToCp1251(std::string_view utf8);

}  // namespace kestrel

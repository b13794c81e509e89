#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrel::win32 {

// UTF-8 texts of the library as UTF-16 for the wide API, and back. Never through a code page.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// A message text as the box shows it: each line break of the common rule as CR LF.
std::wstring MessageText(std::string_view utf8);

// A "desc|pattern|desc|pattern" filter as the file dialogs take it: the choices of the common
// rule, each part ended by a zero character and the whole by a second one; an empty filter
// gives an empty text (no filter at all).
std::wstring FilterPairs(std::string_view filter);

// The extension (without the dot) that a name typed without one takes in choice `index`
// (1-based, as the file dialog counts) of a filter; empty for no such choice.
std::wstring FilterExtension(std::string_view filter, unsigned index);

}  // namespace kestrel::win32

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::front {

// The Cancel button of our own dialogs and message boxes (the toolkit's own text may be
// English).
inline constexpr std::string_view kCancelText = "Отмена";

// A message text with its line breaks as '\n': a carriage return, alone or before a line
// feed, starts a new line.
std::string MessageText(std::string_view text);

// A caption as menus and buttons take it: "&" before the first `accessKey` in it (a letter
// in UTF-8), which the toolkit underlines and Alt with that letter presses; an "&" of the
// caption itself doubled. A key the caption does not hold adds nothing.
std::string WithAccessKey(std::string_view caption, std::string_view accessKey);

// One choice of a file dialog's filter.
struct FilterChoice {
  std::string description;  // as given, blanks around it dropped
  std::string pattern;      // as given ("*.png;*.bmp"); "*" when the filter ends without one
  // Its patterns one by one, "*.*" given as "*": every file.
  std::vector<std::string> patterns;
};

// A filter text "desc|pattern|desc|pattern" as its choices, in order.
std::vector<FilterChoice> ParseFilter(std::string_view filter);

// The filter an open dialog shows for `filter`: with several choices, all their patterns
// together first (named as the first choice, "Graphic Patch File (*.gpf;*.gpf2)"), then the
// choices as given, then "Все файлы (*.*)" unless a choice takes every file already.
std::string OpenDialogFilter(std::string_view filter);

// The extension of the choice's first pattern ("gpf2" for "*.gpf2"), which a save dialog adds
// to a name typed without one; empty when that pattern is no single extension ("*", "*.g?f").
std::string FilterExtension(const FilterChoice& choice);

}  // namespace kestrel::front

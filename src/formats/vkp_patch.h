#pragma once

// Picture patches in V_Klay text, as SPC3 and "Записать картинки в Fullflash..." write them:
// per picture a marker line, the line of its PIT entry, an empty line, its data lines, an
// empty line.
//
//   ; ##### Picture 697 #####
//   0FD1F20: 10100385A0A12B60 10100385A0A13070
//
//   0A13070: 0000000000000000 0102030405060708
//   ...
//
// Reading such a patch by line positions: the number of the marker line, the header in the
// entry line's columns, the new bytes at the end of each data line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "formats/gpf_header.h"

namespace kestrel {

// One data line of a V_Klay patch: the bytes at a fullflash offset before and after.
struct PatchLine {
  std::uint64_t offset = 0;
  Bytes oldBytes;
  Bytes newBytes;

  bool operator==(const PatchLine&) const = default;
};

inline constexpr std::size_t kPatchLineBytes = 16;  // at most this many bytes a line

// "ADDRESS: OLD NEW": the offset as 8 upper-case hexadecimal digits, the bytes as pairs.
std::string PatchLineText(const PatchLine& line);

// The data lines that write `after` over `before` (of equal length) at `offset`, 16 bytes a
// line from `offset` on, the last one shorter, as PatchLineText gives them, each ended by
// CR LF, appended to `text` without making PatchLines: for patches of many lines.
void AppendDataLinesText(std::string& text, std::uint64_t offset,
                         std::span<const std::uint8_t> before, std::span<const std::uint8_t> after);

// The start of a patch, CR LF: `comments` (UTF-8 text, each written as one line in the
// Cyrillic Windows code page) and an empty line.
std::string PatchHeaderText(std::span<const std::string> comments);

// "; ##### Picture N #####"
std::string MarkerLine(std::uint32_t n);

// A marker line: "##### Picture " after a comment of semicolons and blanks ("; ", " ; ", ";; ",
// ";"), as patches of several authors write it.
bool IsMarkerLine(std::string_view line);

// The numbers a marker line names (none for another line), at most `most` (at least 1) of
// them: up to 4 characters from the number's start on, ending before the first blank, read for
// their leading digits; then any that follow after commas ("; ##### Picture 697, 717 #####"),
// and ranges of numbers ("; ##### Picture 1347-1360 #####").
std::vector<std::uint32_t> MarkerNumbers(std::string_view markerLine, std::size_t most);

// The first number of a marker line with more digits than any model's picture numbers have
// (MarkerNumbers would cut it to its first 4); empty when there is none.
std::string_view OverlongMarkerNumber(std::string_view markerLine);

// Width, height and type from the six characters ending at column 33 of an entry line (the
// last six, or the whole line, for a shorter line).
GpfHeader EntryHeader(std::string_view entryLine);

// Appends a data line's new bytes, read from the end of the line and zero-filled to 16, to
// `data`. Returns true when the line holds the end marker 0F 0F; the marker and what follows
// it are not taken.
bool AppendDataLine(std::string_view line, Bytes& data);

}  // namespace kestrel

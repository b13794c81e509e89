#pragma once

// Patches as the phone flashers read them (.vkp text): data lines that give bytes to write at
// flash offsets, read line by line.
//
//   ; comment to the line's end        // so is this      /* and this, across lines */
//   #pragma enable NAME                 changes nothing here
//   +A0000000                           base added to every following address ("-ADDR":
//                                       subtracted); "+0" ends it; a new base replaces the old
//   0F82B6C: 84508500 8450850A          address, old bytes, new bytes
//   0x0F82B6C:8450850A                  new bytes alone; "0x" and no blank after ":" allowed
//   0FD1F20: 1C068800,0xA1210970        words joined by commas; "0x" and up to 8 digits: a
//                                       32-bit number, least significant byte first

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"

namespace kestrel {

// The lines of a text, one at a time. A line ends at CR LF, CR or LF; the line end is not part
// of the line. A text that ends with a line end has no empty line after it.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  std::optional<std::string_view> Next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// One data line: the bytes to write and where.
struct VkpWrite {
  std::uint32_t address = 0;  // the line's address with the base in force, modulo 2^32
  Bytes oldBytes;             // empty when the line gives the new bytes alone
  Bytes newBytes;             // never empty
};

enum class VkpLineKind {
  kEmpty,   // nothing but blanks and comments
  kPragma,  // "#pragma ..."
  kBase,    // "+ADDR" or "-ADDR"
  kData,    // "ADDR: OLD NEW" or "ADDR: NEW"
  kOther,   // any other form: changes nothing
};

struct VkpLine {
  std::string_view text;  // the whole line as it stands, comments included, without its end
  VkpLineKind kind = VkpLineKind::kEmpty;
  VkpWrite write;  // for a data line
};

// The lines of a patch text, read one at a time, in the order and with the splitting of
// TextLines, after a UTF-8 byte order mark at its start if there is one. Nothing of a line is
// kept once the next is read: a patch of any number of lines takes the memory of its longest.
class VkpLineReader {
 public:
  // `text` must outlive the reader and the lines it gives.
  explicit VkpLineReader(std::string_view text);
  // The next line, null after the last; valid until the next call.
  const VkpLine* Next();

 private:
  TextLines split_;
  bool inBlock_ = false;  // inside a "/* ... */" comment that began on an earlier line
  std::int64_t base_ = 0;
  std::string code_;  // the line without its comments
  VkpLine line_;
};

}  // namespace kestrel

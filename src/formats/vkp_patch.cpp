#include "formats/vkp_patch.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/ascii.h"
#include "core/code_page.h"
#include "core/codecs.h"

namespace kestrel {

namespace {

constexpr std::string_view kMarker = "; ##### Picture ";
constexpr std::string_view kMarkerText = "##### Picture ";
constexpr std::string_view kMarkerEnd = " #####";
constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kNumberDigits = 4;
constexpr std::size_t kEntryEnd = 33;    // the entry's six characters end at this column
constexpr std::size_t kEntryLength = 6;  // width, height, type code: two digits each
constexpr std::size_t kLinePrefix = 11;  // address, colon and the two blanks of a patch line

// Where the number of a marker line starts: right after "##### Picture ", which follows
// a comment of semicolons and blanks ("; ", " ; ", ";; ", ";"). Written patches put the text at
// column 1, so their numbers start at column 17. npos for any other line.
std::size_t NumberStart(std::string_view line) {
  const std::size_t prefix = line.find_first_not_of("; \t");
  if (prefix == std::string_view::npos || line.substr(0, prefix).find(';') == line.npos) {
    return std::string_view::npos;
  }
  if (line.substr(prefix, kMarkerText.size()) != kMarkerText) return std::string_view::npos;
  return prefix + kMarkerText.size();
}

// Up to 4 characters from the number's start on, ending before the first blank; their leading
// digits.
std::uint32_t PictureNumber(std::string_view number) {
  std::string_view text = number.substr(0, kNumberDigits);
  text = text.substr(0, text.find(' '));
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

// The byte of the pair at `at` (fewer characters at the end of the line), read leniently:
// blanks, tabs and line feeds are skipped, the first other character that is no hex digit ends
// the number.
std::uint8_t PairByte(std::string_view text, std::size_t at) {
  std::uint8_t value = 0;
  for (const char c : text.substr(std::min(at, text.size()), 2)) {
    if (c == ' ' || c == '\t' || c == '\n') continue;
    const int digit = HexDigitValue(c);
    if (digit < 0) break;
    value = static_cast<std::uint8_t>(value * 16 + digit);
  }
  return value;
}

// Number of value characters at the end of a data line: (length - 11) / 2 to the nearest
// integer, a half to the even neighbour. Lines shorter than 11 characters have none.
std::size_t ValueLength(std::size_t lineLength) {
  if (lineLength < kLinePrefix) return 0;
  const std::size_t twice = lineLength - kLinePrefix;
  const std::size_t whole = twice / 2;
  if (twice % 2 == 0) return whole;
  return whole % 2 == 0 ? whole : whole + 1;
}

}  // namespace

void AppendDataLinesText(std::string& text, std::uint64_t offset,
                         std::span<const std::uint8_t> before,
                         std::span<const std::uint8_t> after) {
  // The two digits of every byte value, made once.
  static constexpr auto kPairs = [] {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::array<char, 512> pairs{};
    for (std::size_t b = 0; b < 256; ++b) {
      pairs[2 * b] = kDigits[b >> 4];
      pairs[2 * b + 1] = kDigits[b & 0x0F];
    }
    return pairs;
  }();
  const std::size_t n = std::min(before.size(), after.size());
  if (n == 0) return;
  // Each line: the address, ": ", the old pairs, a blank, the new pairs, CR LF.
  constexpr std::size_t kLineFrame = 8 + 2 + 1 + kCrLf.size();
  const std::size_t lines = (n + kPatchLineBytes - 1) / kPatchLineBytes;
  const std::size_t start = text.size();
  text.resize(start + lines * kLineFrame + 4 * n);
  char* out = text.data() + start;
  auto pairs = [&out](const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
      std::memcpy(out, &kPairs[2 * std::size_t{bytes[k]}], 2);
      out += 2;
    }
  };
  for (std::size_t at = 0; at < n; at += kPatchLineBytes) {
    const std::size_t take = std::min(kPatchLineBytes, n - at);
    const std::uint64_t address = offset + at;
    const std::uint8_t addressBytes[] = {
        static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
        static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    pairs(addressBytes, 4);
    *out++ = ':';
    *out++ = ' ';
    pairs(before.data() + at, take);
    *out++ = ' ';
    pairs(after.data() + at, take);
    *out++ = '\r';
    *out++ = '\n';
  }
}

std::string PatchLineText(const PatchLine& line) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = HexText(line.offset, 8) + ": ";
  auto pairs = [&](const Bytes& bytes) {
    for (const std::uint8_t b : bytes) {
      text += kDigits[b >> 4];
      text += kDigits[b & 0x0F];
    }
  };
  pairs(line.oldBytes);
  text += ' ';
  pairs(line.newBytes);
  return text;
}

std::string PatchHeaderText(std::span<const std::string> comments) {
  std::string text;
  for (const std::string& comment : comments) {
    text += Utf8ToCp1251(comment);
    text += kCrLf;
  }
  text += kCrLf;
  return text;
}

std::string MarkerLine(std::uint32_t n) {
  return std::string(kMarker) + std::to_string(n) + std::string(kMarkerEnd);
}

bool IsMarkerLine(std::string_view line) { return NumberStart(line) != std::string_view::npos; }

std::vector<std::uint32_t> MarkerNumbers(std::string_view markerLine, std::size_t most) {
  const std::size_t start = NumberStart(markerLine);
  if (start == std::string_view::npos) return {};
  std::string_view rest = markerLine.substr(start);
  std::vector<std::uint32_t> numbers{PictureNumber(rest)};
  auto skipDigits = [&rest] {
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    const std::string_view digits = rest.substr(0, n);
    rest.remove_prefix(n);
    return digits;
  };
  auto skipBlanks = [&rest] {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  };
  // The number that digits give: their first 4.
  auto value = [](std::string_view digits) {
    std::uint32_t number = 0;
    for (char c : digits.substr(0, kNumberDigits)) number = number * 10 + (c - '0');
    return number;
  };
  skipDigits();
  while (numbers.size() < most) {
    skipBlanks();
    if (rest.empty() || (rest.front() != ',' && rest.front() != '-')) break;
    const bool range = rest.front() == '-';
    rest.remove_prefix(1);
    skipBlanks();
    const std::string_view digits = skipDigits();
    if (digits.empty()) break;
    const std::uint32_t number = value(digits);
    if (!range) {
      numbers.push_back(number);
      continue;
    }
    // A range names every number from the one before it to this one, either way.
    for (std::uint32_t from = numbers.back(); from != number && numbers.size() < most;) {
      from = from < number ? from + 1 : from - 1;
      numbers.push_back(from);
    }
  }
  return numbers;
}

std::string_view OverlongMarkerNumber(std::string_view markerLine) {
  const std::size_t start = NumberStart(markerLine);
  if (start == std::string_view::npos) return {};
  std::string_view rest = markerLine.substr(start);
  while (true) {
    std::size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    if (n > kNumberDigits) return rest.substr(0, n);
    rest.remove_prefix(n);
    const std::size_t next = rest.find_first_not_of(' ');
    if (n == 0 || next == std::string_view::npos || (rest[next] != ',' && rest[next] != '-')) {
      return {};
    }
    rest.remove_prefix(next + 1);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
  }
}

GpfHeader EntryHeader(std::string_view entryLine) {
  const std::size_t end = std::min(entryLine.size(), kEntryEnd);
  const std::size_t start = end > kEntryLength ? end - kEntryLength : 0;
  const std::string_view six = entryLine.substr(start, end - start);
  GpfHeader header;
  header.sX = PairByte(six, 0);
  header.sY = PairByte(six, 2);
  header.pType = {PairByte(six, 4), 0};
  return header;
}

bool AppendDataLine(std::string_view line, Bytes& data) {
  const std::string_view value = line.substr(line.size() - ValueLength(line.size()));
  const std::size_t start = data.size();
  bool endSeen = false;
  for (std::size_t at = 0; at + 2 <= value.size(); at += 2) {
    data.push_back(PairByte(value, at));
    const std::size_t n = data.size() - start;
    if (n >= 2 && data[data.size() - 2] == 0x0F && data.back() == 0x0F) {
      data.erase(data.end() - 2, data.end());
      endSeen = true;
      break;
    }
  }
  const std::size_t given = data.size() - start;
  if (given > 0 && given < kDataBlock) data.resize(start + kDataBlock, 0);
  return endSeen;
}

}  // namespace kestrel

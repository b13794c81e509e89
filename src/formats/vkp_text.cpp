#include "formats/vkp_text.h"

#include <string>

namespace kestrel {

namespace {

constexpr std::size_t kMaxAddressDigits = 8;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The line without its comments. `inBlock` carries a "/* ... */" comment from line to line.
std::string StripComments(std::string_view line, bool& inBlock) {
  std::string code;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool pairFollows = i + 1 < line.size();
    if (inBlock) {
      if (line[i] == '*' && pairFollows && line[i + 1] == '/') {
        inBlock = false;
        ++i;
      }
      continue;
    }
    if (line[i] == ';') break;
    if (line[i] == '/' && pairFollows && line[i + 1] == '/') break;
    if (line[i] == '/' && pairFollows && line[i + 1] == '*') {
      inBlock = true;
      code += ' ';  // a comment between two fields still separates them
      ++i;
      continue;
    }
    code += line[i];
  }
  return code;
}

// A hexadecimal number of 1 to 8 digits, "0x" allowed, and nothing else.
std::optional<std::uint32_t> ParseAddress(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > kMaxAddressDigits) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    const int digit = HexValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// A field of one or more hexadecimal pairs and nothing else.
std::optional<Bytes> ParsePairs(std::string_view field) {
  if (field.empty() || field.size() % 2 != 0) return std::nullopt;
  Bytes bytes;
  bytes.reserve(field.size() / 2);
  for (std::size_t i = 0; i < field.size(); i += 2) {
    const int high = HexValue(field[i]);
    const int low = HexValue(field[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return bytes;
}

// A field of words separated by commas ("1C068800,0xA1210970"): a word of hexadecimal pairs
// gives its bytes as written, a word "0x" and 1 to 8 digits a 32-bit number, least significant
// byte first.
std::optional<Bytes> ParseField(std::string_view field) {
  Bytes bytes;
  while (true) {
    const std::size_t comma = field.find(',');
    const std::string_view word = field.substr(0, comma);
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      const auto value = ParseAddress(word);
      if (!value) return std::nullopt;
      for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(*value >> shift));
      }
    } else {
      const auto pairs = ParsePairs(word);
      if (!pairs) return std::nullopt;
      bytes.insert(bytes.end(), pairs->begin(), pairs->end());
    }
    if (comma == std::string_view::npos) return bytes;
    field.remove_prefix(comma + 1);
  }
}

// "ADDR:" then one or two blank-separated fields; the address stands right before the colon.
std::optional<VkpWrite> ParseDataLine(std::string_view code, std::int64_t base) {
  const std::size_t colon = code.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto address = ParseAddress(code.substr(0, colon));
  if (!address) return std::nullopt;

  std::vector<std::string_view> fields;
  std::string_view rest = code.substr(colon + 1);
  while (true) {
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) break;
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    fields.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  if (fields.empty() || fields.size() > 2) return std::nullopt;

  VkpWrite write;
  write.address = static_cast<std::uint32_t>(static_cast<std::int64_t>(*address) + base);
  auto newBytes = ParseField(fields.back());
  if (!newBytes) return std::nullopt;
  write.newBytes = std::move(*newBytes);
  if (fields.size() == 2) {
    auto oldBytes = ParseField(fields.front());
    if (!oldBytes) return std::nullopt;
    write.oldBytes = std::move(*oldBytes);
  }
  return write;
}

bool IsPragma(std::string_view code) {
  constexpr std::string_view kPragma = "#pragma";
  return code.starts_with(kPragma) &&
         (code.size() == kPragma.size() || IsBlank(code[kPragma.size()]));
}

}  // namespace

std::optional<std::string_view> TextLines::Next() {
  if (pos_ >= text_.size()) return std::nullopt;
  std::size_t end = pos_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  const std::string_view line = text_.substr(pos_, end - pos_);
  pos_ = end;
  if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  return line;
}

std::vector<VkpLine> ReadVkpLines(std::string_view text) {
  // Text editors on Windows may put a UTF-8 byte order mark before the first line.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  std::vector<VkpLine> lines;
  TextLines split(text);
  bool inBlock = false;
  std::int64_t base = 0;
  while (const auto line = split.Next()) {
    VkpLine& out = lines.emplace_back();
    out.text = *line;
    const std::string stripped = StripComments(*line, inBlock);
    const std::string_view code = Trimmed(stripped);
    if (code.empty()) {
      out.kind = VkpLineKind::kEmpty;
    } else if (IsPragma(code)) {
      out.kind = VkpLineKind::kPragma;
    } else if (code.front() == '+' || code.front() == '-') {
      const auto value = ParseAddress(code.substr(1));
      out.kind = value ? VkpLineKind::kBase : VkpLineKind::kOther;
      if (value) base = code.front() == '+' ? *value : -static_cast<std::int64_t>(*value);
    } else if (auto write = ParseDataLine(code, base)) {
      out.kind = VkpLineKind::kData;
      out.write = std::move(*write);
    } else {
      out.kind = VkpLineKind::kOther;
    }
  }
  return lines;
}

std::vector<VkpWrite> ReadVkpWrites(std::string_view text) {
  std::vector<VkpWrite> writes;
  for (VkpLine& line : ReadVkpLines(text)) {
    if (line.kind == VkpLineKind::kData) writes.push_back(std::move(line.write));
  }
  return writes;
}

VkpApplied ApplyVkp(std::span<const VkpWrite> writes, std::span<std::uint8_t> image) {
  VkpApplied applied;
  for (const VkpWrite& write : writes) {
    for (std::size_t i = 0; i < write.newBytes.size(); ++i) {
      const std::uint64_t at = std::uint64_t{write.address} + i;
      if (at >= image.size()) {
        ++applied.outside;
        continue;
      }
      if (i < write.oldBytes.size() && image[at] != write.oldBytes[i]) ++applied.mismatched;
      image[at] = write.newBytes[i];
    }
  }
  return applied;
}

}  // namespace kestrel

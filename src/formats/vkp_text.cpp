#include "formats/vkp_text.h"

#include <string>

#include "core/ascii.h"

namespace kestrel {

namespace {

constexpr std::size_t kMaxAddressDigits = 8;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The line without its comments into `code`. `inBlock` carries a "/* ... */" comment from line
// to line.
void StripComments(std::string_view line, bool& inBlock, std::string& code) {
  code.clear();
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
}

// A hexadecimal number of 1 to 8 digits, "0x" allowed, and nothing else.
std::optional<std::uint32_t> ParseAddress(std::string_view text) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  if (text.empty() || text.size() > kMaxAddressDigits) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  return value;
}

// Appends a field of one or more hexadecimal pairs and nothing else to `bytes`.
bool ParsePairs(std::string_view field, Bytes& bytes) {
  if (field.empty() || field.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < field.size(); i += 2) {
    const int high = HexDigitValue(field[i]);
    const int low = HexDigitValue(field[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  return true;
}

// Appends a field of words separated by commas ("1C068800,0xA1210970") to `bytes`: a word of
// hexadecimal pairs gives its bytes as written, a word "0x" and 1 to 8 digits a 32-bit number,
// least significant byte first.
bool ParseField(std::string_view field, Bytes& bytes) {
  while (true) {
    const std::size_t comma = field.find(',');
    const std::string_view word = field.substr(0, comma);
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
      const auto value = ParseAddress(word);
      if (!value) return false;
      for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>(*value >> shift));
      }
    } else if (!ParsePairs(word, bytes)) {
      return false;
    }
    if (comma == std::string_view::npos) return true;
    field.remove_prefix(comma + 1);
  }
}

// "ADDR:" then one or two blank-separated fields; the address stands right before the colon.
// Fills `write`, whose byte buffers are reused from line to line.
bool ParseDataLine(std::string_view code, std::int64_t base, VkpWrite& write) {
  const std::size_t colon = code.find(':');
  if (colon == std::string_view::npos) return false;
  const auto address = ParseAddress(code.substr(0, colon));
  if (!address) return false;

  std::string_view fields[2];
  std::size_t count = 0;
  std::string_view rest = code.substr(colon + 1);
  while (true) {
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) break;
    if (count == 2) return false;
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    fields[count++] = rest.substr(0, end);
    rest.remove_prefix(end);
  }
  if (count == 0) return false;

  write.address = static_cast<std::uint32_t>(static_cast<std::int64_t>(*address) + base);
  write.oldBytes.clear();
  write.newBytes.clear();
  if (!ParseField(fields[count - 1], write.newBytes)) return false;
  return count == 1 || ParseField(fields[0], write.oldBytes);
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

namespace {

// Text editors on Windows may put a UTF-8 byte order mark before the first line.
std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  return text;
}

}  // namespace

VkpLineReader::VkpLineReader(std::string_view text) : split_(WithoutByteOrderMark(text)) {}

const VkpLine* VkpLineReader::Next() {
  const auto line = split_.Next();
  if (!line) return nullptr;
  line_.text = *line;
  StripComments(*line, inBlock_, code_);
  const std::string_view code = Trimmed(code_);
  if (code.empty()) {
    line_.kind = VkpLineKind::kEmpty;
  } else if (IsPragma(code)) {
    line_.kind = VkpLineKind::kPragma;
  } else if (code.front() == '+' || code.front() == '-') {
    const auto value = ParseAddress(code.substr(1));
    line_.kind = value ? VkpLineKind::kBase : VkpLineKind::kOther;
    if (value) base_ = code.front() == '+' ? *value : -static_cast<std::int64_t>(*value);
  } else if (ParseDataLine(code, base_, line_.write)) {
    line_.kind = VkpLineKind::kData;
  } else {
    line_.kind = VkpLineKind::kOther;
  }
  if (line_.kind != VkpLineKind::kData) {
    line_.write.address = 0;
    line_.write.oldBytes.clear();
    line_.write.newBytes.clear();
  }
  return &line_;
}

}  // namespace kestrel

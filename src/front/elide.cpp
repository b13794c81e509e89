#include "front/elide.h"

#include <vector>

namespace kestrel::front {

namespace {

// Offsets of the characters of a UTF-8 text, and its length at the end.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  starts.push_back(text.size());
  return starts;
}

std::string Joined(std::string_view text, std::size_t headEnd, std::size_t tailStart) {
  return std::string(text.substr(0, headEnd)) + std::string(kEllipsis) +
         std::string(text.substr(tailStart));
}

}  // namespace

std::string ElideInTheMiddle(std::string_view text,
                             const std::function<bool(std::string_view)>& fits) {
  if (fits(text)) return std::string(text);
  const std::vector<std::size_t> starts = CharacterStarts(text);
  // Kept: the first `head` characters and those from index `tail` on. The tail starts as the
  // file name with its separator, or empty when not even that fits.
  std::size_t head = 0;
  std::size_t tail = starts.size() - 1;
  const std::size_t separator = text.find_last_of("/\\");
  if (separator != std::string_view::npos) {
    std::size_t name = 0;
    while (starts[name] < separator) ++name;
    if (fits(Joined(text, 0, starts[name]))) tail = name;
  }
  // Then a character more at the start and at the end in turn, each side while it fits.
  bool headOpen = true;
  bool tailOpen = true;
  bool headsTurn = true;
  while ((headOpen || tailOpen) && head < tail) {
    if (!(headsTurn ? headOpen : tailOpen)) {
      headsTurn = !headsTurn;
      continue;
    }
    const std::size_t nextHead = headsTurn ? head + 1 : head;
    const std::size_t nextTail = headsTurn ? tail : tail - 1;
    if (fits(Joined(text, starts[nextHead], starts[nextTail]))) {
      head = nextHead;
      tail = nextTail;
    } else {
      (headsTurn ? headOpen : tailOpen) = false;
    }
    headsTurn = !headsTurn;
  }
  return Joined(text, starts[head], starts[tail]);
}

}  // namespace kestrel::front

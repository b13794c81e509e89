/*
 * Turns plain texts into what dialogs take: messages with uniform line breaks, captions with
 * access key marks, and file filters. ParseFilter cuts a filter into choices, and OpenDialogFilter
 * and FilterExtension rely on the form it gives their patterns. Nothing is kept between calls.
 */
#include "front/dialog_text.h"

#include <utility>

namespace kestrel::front {

std::string MessageText(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      // The line feed of a "\r\n" pair is skipped, or the pair would give two lines; "a\r\n\r\nb"
      // becomes "a\n\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

std::string WithAccessKey(std::string_view caption, std::string_view accessKey) {
  // An empty key needs its own case, because find would report it at 0 and the first character
  // would be marked.
  const std::size_t at = accessKey.empty() ? std::string_view::npos : caption.find(accessKey);
  std::string marked;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // The mark comes before the doubling and is not doubled itself: "A&B" with key "B" gives
    // "A&&&B".
    if (i == at) marked += '&';
    if (caption[i] == '&') marked += '&';
    marked += caption[i];
  }
  return marked;
}

}  // namespace kestrel::front

namespace kestrel::front {

namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    // At the last part end is npos, and substr cuts the oversized count to what is left. An empty
    // text still gives one empty part.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::vector<FilterChoice> ParseFilter(std::string_view filter) {
  const std::vector<std::string_view> parts = Split(filter, '|');
  std::vector<FilterChoice> choices;
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    FilterChoice choice;
    choice.description = Trimmed(parts[i]);
    // A description without a pattern after it takes every file, so an empty filter gives one
    // choice with "*".
    choice.pattern = i + 1 < parts.size() ? Trimmed(parts[i + 1]) : "*";
    for (std::string_view one : Split(choice.pattern, ';')) {
      one = Trimmed(one);
      if (one.empty()) continue;
      choice.patterns.emplace_back(one == "*.*" ? "*" : one);
    }
    // A pattern of blanks and semicolons alone leaves nothing, so "*" keeps the list from being
    // empty.
    if (choice.patterns.empty()) choice.patterns.emplace_back("*");
    choices.push_back(std::move(choice));
  }
  return choices;
}

std::string FilterExtension(const FilterChoice& choice) {
  if (choice.patterns.empty()) return {};
  const std::string_view first = choice.patterns.front();
  if (!first.starts_with("*.")) return {};
  const std::string_view extension = first.substr(2);
  if (extension.find_first_of("*?") != std::string_view::npos) return {};
  return std::string(extension);
}

std::string OpenDialogFilter(std::string_view filter) {
  constexpr std::string_view kEveryFile = "Все файлы (*.*)|*.*";
  const std::vector<FilterChoice> choices = ParseFilter(filter);
  std::string together;
  bool everyFile = false;
  for (const FilterChoice& choice : choices) {
    for (const std::string& pattern : choice.patterns) {
      // Testing for "*" is enough, since ParseFilter has already rewritten "*.*".
      if (pattern == "*") everyFile = true;
      if (!together.empty()) together += ';';
      together += pattern;
    }
  }
  std::string shown;
  if (choices.size() > 1 && !everyFile) {
    std::string_view name = choices.front().description;
    // The first description loses its own pattern list: "Patch (*.gpf)" with a second choice
    // "*.gpf2" is shown as "Patch (*.gpf;*.gpf2)".
    name = Trimmed(name.substr(0, name.find('(')));
    shown = std::string(name) + " (" + together + ")|" + together + "|";
  }
  std::string_view given = filter;
  while (given.ends_with('|')) given.remove_suffix(1);
  shown += given;
  if (!everyFile) shown += "|" + std::string(kEveryFile);
  return shown;
}

}  // namespace kestrel::front

// The manual page's synopsis and --help name the same subcommands with the same arguments.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_process.h"

namespace kestrel::testing {
namespace {

// The words of a roff request line after its macro; a quoted argument is one word.
std::vector<std::string> RequestArguments(const std::string& line) {
  std::vector<std::string> words;
  std::size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) break;
    if (line[at] == '"') {
      const std::size_t end = line.find('"', at + 1);
      words.push_back(line.substr(at + 1, end - at - 1));
      at = end == std::string::npos ? end : end + 1;
    } else {
      const std::size_t end = line.find(' ', at);
      words.push_back(line.substr(at, end - at));
      at = end;
    }
  }
  return words;
}

// The synopsis as plain lines: one per .br, fonts dropped, "\-" as "-", without "kestrel-cli ".
std::vector<std::string> ManualSynopsis(const std::string& page) {
  std::vector<std::string> lines;
  std::string current;
  bool inSynopsis = false;
  for (const std::string& line : Lines(page)) {
    if (line.starts_with(".SH")) {
      if (inSynopsis) break;
      inSynopsis = line.find("СИНТАКСИС") != std::string::npos;
      continue;
    }
    if (!inSynopsis) continue;
    if (line == ".br") {
      lines.push_back(current);
      current.clear();
      continue;
    }
    const std::string macro = line.substr(0, line.find(' '));
    const std::vector<std::string> words = RequestArguments(line);
    // .B and .I join their words with blanks; .RB, .IR, .BR... alternate fonts without them.
    const bool alternating = macro.size() == 3;
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
      text += (i > 0 && !alternating ? " " : "") + words[i];
    }
    current += (current.empty() ? "" : " ") + text;
  }
  if (!current.empty()) lines.push_back(current);
  for (std::string& line : lines) {
    for (std::size_t at; (at = line.find("\\-")) != std::string::npos;) line.erase(at, 1);
    if (line.starts_with("kestrel-cli ")) line.erase(0, 12);
  }
  return lines;
}

// The usage lines of --help's command list, each joined with its continuation lines.
std::vector<std::string> HelpUsages(const std::string& help) {
  std::vector<std::string> usages;
  bool inCommands = false;
  for (const std::string& line : Lines(help)) {
    if (line == "Команды:") {
      inCommands = true;
      continue;
    }
    if (!inCommands) continue;
    if (line.empty() || line[0] != ' ') break;
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == 2) {
      usages.push_back(line.substr(2));
    } else if (indent == 4 && !usages.empty()) {
      usages.back() += " " + line.substr(4);
    }
  }
  return usages;
}

TEST(CliManualPage, SynopsisMatchesHelp) {
  std::ifstream in(KESTREL_MANUAL_PAGE, std::ios::binary);
  ASSERT_TRUE(in) << KESTREL_MANUAL_PAGE;
  std::ostringstream page;
  page << in.rdbuf();
  const CliRun help = RunCli({"--help"});
  ASSERT_EQ(help.status, 0);
  const std::vector<std::string> usages = HelpUsages(help.out);
  ASSERT_GE(usages.size(), 10u) << help.out;
  EXPECT_EQ(ManualSynopsis(page.str()), usages);
}

}  // namespace
}  // namespace kestrel::testing

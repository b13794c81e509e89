// kestrel-cli as a process: --help, --version and wrong arguments.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli_process.h"

namespace kestrel::testing {
namespace {

// Characters of a UTF-8 line.
std::size_t Width(const std::string& line) {
  std::size_t width = 0;
  for (const char c : line) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

TEST(CliArguments, HelpListsEverySubcommandWithItsDescriptionBelow) {
  const CliRun run = RunCli({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> synopses = {
      "info FULLFLASH|PICTURE",
      "extract FULLFLASH OUTDIR [--model NAME] [--no-overwrite] [--progress]",
      "save-pit-pb FULLFLASH OUTDIR [--model NAME] [--no-overwrite] [--progress]",
      // Too long for one line: the rest follows on the next, indented by 4.
      "build PICDIR OUTDIR --model NAME [--fullflash FULLFLASH] [--no-overwrite]\n[--progress]",
      "spc3 PATCH OUTDIR [--model NAME] [--no-overwrite]",
      "convert INPUT OUTPUT [--no-overwrite]",
      "bmp INPUT OUTPUT [--no-overwrite]",
      "png INPUT OUTPUT [--no-overwrite]",
      "import IMAGE OUTPUT [--type TYPE] [--no-overwrite]",
      "--help | --version",
  };
  const auto lines = Lines(run.out);
  for (const std::string& synopsis : synopses) {
    const std::size_t cut = synopsis.find('\n');
    auto at = std::find(lines.begin(), lines.end(), "  " + synopsis.substr(0, cut));
    ASSERT_NE(at, lines.end()) << synopsis;
    if (cut != std::string::npos) {
      ASSERT_NE(++at, lines.end());
      EXPECT_EQ(*at, "    " + synopsis.substr(cut + 1));
    }
    ASSERT_NE(at + 1, lines.end());
    EXPECT_TRUE((at + 1)->starts_with("      ") && at[1].size() > 8) << "no description: " << *at;
  }
  EXPECT_NE(run.out.find("(«Сохранить  PIT и PB»)"), std::string::npos) << "caption's blanks";
}

// The general help and every subcommand's own help fit a terminal of 80 columns.
TEST(CliArguments, HelpLinesFit80Columns) {
  // Every subcommand the general help lists: its lines of two blanks and a lower-case name.
  std::vector<std::vector<std::string>> calls = {{"--help"}};
  for (const std::string& line : Lines(RunCli({"--help"}).out)) {
    if (line.size() > 2 && line.starts_with("  ") && line[2] >= 'a' && line[2] <= 'z') {
      calls.push_back({line.substr(2, line.find(' ', 2) - 2), "--help"});
    }
  }
  EXPECT_GE(calls.size(), 10u);
  for (const auto& arguments : calls) {
    SCOPED_TRACE(arguments[0]);
    const CliRun run = RunCli(arguments);
    EXPECT_EQ(run.status, 0);
    for (const std::string& line : Lines(run.out)) EXPECT_LE(Width(line), 80u) << line;
  }
}

TEST(CliArguments, SubcommandHelpShowsItsUsage) {
  const CliRun run = RunCli({"extract", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(
      run.out.starts_with("Использование: kestrel-cli extract FULLFLASH OUTDIR "
                          "[--model NAME]\n    [--no-overwrite] [--progress]\n"))
      << run.out;
}

TEST(CliArguments, Version) {
  const CliRun run = RunCli({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "kestrel-cli 2.4 alpha\n");
  EXPECT_EQ(run.err, "");
}

// Wrong arguments end with status 2 before any command runs: nothing on stdout, the reason
// and the usage on stderr.
TEST(CliArguments, WrongArgumentsAreUsageErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string reason;  // part of the first stderr line
    std::string usage;   // part of the usage on stderr
  };
  const std::vector<Case> cases = {
      {{}, "не указана команда", "Команды:"},
      {{"--progress"}, "не указана команда", "Команды:"},
      {{"unpack", "a.bin"}, "неизвестная команда «unpack»", "Команды:"},
      {{"info"}, "не хватает аргумента FULLFLASH|PICTURE", "kestrel-cli info FULLFLASH"},
      {{"extract", "ff.bin"}, "не хватает аргумента OUTDIR", "kestrel-cli extract FULLFLASH"},
      {{"info", "a.bin", "b.bin"}, "лишний аргумент «b.bin»", "kestrel-cli info FULLFLASH"},
      {{"info", ""}, "пустой аргумент FULLFLASH|PICTURE", "kestrel-cli info"},
      {{"build", "pics", "out"}, "нужен параметр --model NAME", "kestrel-cli build PICDIR"},
      {{"build", "pics", "out", "--model", "e7"}, "неизвестная модель «e7»", "kestrel-cli build"},
      {{"extract", "ff.bin", "out", "--model=E7"},
       "неизвестная модель «E7»",
       "kestrel-cli extract"},
      {{"save-pit-pb", "ff.bin", "out", "--model"},
       "у параметра --model нет значения",
       "kestrel-cli save-pit-pb"},
      {{"extract", "ff.bin", "out", "--model", "C75", "--model", "C75"},
       "параметр --model указан дважды",
       "kestrel-cli extract"},
      {{"info", "ff.bin", "--model", "E71"},
       "у команды info нет параметра --model",
       "kestrel-cli info"},
      {{"--model", "E71", "extract", "ff.bin", "out"},
       "неизвестный параметр «--model»",
       "Команды:"},
      {{"convert", "a.gpf", "-o"}, "неизвестный параметр «-o»", "kestrel-cli convert"},
      // Options where they would mean nothing.
      {{"info", "ff.bin", "--progress"}, "у команды info нет хода работы", "kestrel-cli info"},
      {{"convert", "a.gpf", "b.gpf2", "--progress"},
       "у команды convert нет хода работы",
       "kestrel-cli convert INPUT OUTPUT [--no-overwrite]"},
      {{"info", "ff.bin", "--no-overwrite"},
       "команда info не пишет файлов",
       "kestrel-cli info FULLFLASH|PICTURE"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
    SCOPED_TRACE("arguments:" + shown);
    const CliRun run = RunCli(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const auto lines = Lines(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    EXPECT_NE(run.err.find(c.usage), std::string::npos) << run.err;
  }
}

// After "--" an operand may begin with "-"; it is a path, not an option.
TEST(CliArguments, DoubleDashEndsTheOptions) {
  const CliRun run = RunCli({"info", "--", "-нет.bin"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("-нет.bin"), std::string::npos) << run.out;  // the open failed on it
}

}  // namespace
}  // namespace kestrel::testing

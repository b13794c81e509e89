// kestrel-cli as a process: --help, --version and wrong arguments.

#include <gtest/gtest.h>

#include <sstream>

#include "cli_process.h"

namespace kestrel::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(CliArguments, HelpListsEverySubcommandOnOneLine) {
  const CliRun run = RunCli({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> synopses = {
      "info FULLFLASH ",
      "extract FULLFLASH OUTDIR [--model NAME] ",
      "save-pit-pb FULLFLASH OUTDIR [--model NAME] ",
      "build PICDIR OUTDIR --model NAME ",
      "spc3 PATCH OUTDIR ",
      "convert INPUT OUTPUT ",
      "bmp INPUT OUTPUT ",
      "png INPUT OUTPUT ",
      "import IMAGE OUTPUT --type 8|16|32 ",
      "--help | --version ",
  };
  const auto lines = Lines(run.out);
  for (const std::string& synopsis : synopses) {
    int found = 0;
    for (const std::string& line : lines) {
      if (line.starts_with("  " + synopsis)) {
        ++found;
        EXPECT_GT(line.size(), synopsis.size() + 4) << "no description: " << line;
      }
    }
    EXPECT_EQ(found, 1) << synopsis;
  }
}

TEST(CliArguments, SubcommandHelpShowsItsUsage) {
  const CliRun run = RunCli({"extract", "--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with(
      "Использование: kestrel-cli extract FULLFLASH OUTDIR [--model NAME] [--progress]\n"))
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
      {{"info"}, "не хватает аргумента FULLFLASH", "kestrel-cli info FULLFLASH"},
      {{"extract", "ff.bin"}, "не хватает аргумента OUTDIR", "kestrel-cli extract FULLFLASH"},
      {{"info", "a.bin", "b.bin"}, "лишний аргумент «b.bin»", "kestrel-cli info FULLFLASH"},
      {{"info", ""}, "пустой аргумент FULLFLASH", "kestrel-cli info"},
      {{"build", "pics", "out"}, "нужен параметр --model NAME", "kestrel-cli build PICDIR"},
      {{"build", "pics", "out", "--model", "e71"}, "неизвестная модель «e71»", "kestrel-cli build"},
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

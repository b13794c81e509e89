#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/subcommand.h"

namespace kestrel::cli {

// What a command line asks for.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  Invocation invocation;  // for kHelp, the subcommand is null for the general help
};

// Parses the arguments (UTF-8, without the program name). Wrong arguments throw UsageError.
//   kestrel-cli SUBCOMMAND OPERANDS... [--option VALUE | --option=VALUE]... [--no-overwrite]
//               [--progress]
// --no-overwrite, --progress, --help and --version may stand anywhere, the options of the
// subcommand after its name; "--" ends the options, so an operand may begin with "-".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string VersionText();
// The general help: every subcommand on one line, the options, the exit status.
std::string HelpText();
// "kestrel-cli extract FULLFLASH OUTDIR [--model NAME] [--no-overwrite] [--progress]"
std::string UsageLine(const Subcommand& subcommand);
// The usage of one subcommand and its description, in lines of at most 80 characters.
std::string SubcommandHelp(const Subcommand& subcommand);

}  // namespace kestrel::cli

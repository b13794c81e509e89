// kestrel-cli: the commands of the window, with their dialogs answered from the command line.

#include <cstdio>
#include <exception>
#include <string>

#include "cli/arguments.h"
#include "cli/cli_seam.h"
#include "cli/console.h"
#include "core/app_context.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using namespace kestrel::cli;

void Print(std::FILE* stream, const std::string& text) {
  WriteText(stream, text);
  std::fflush(stream);
}

// True when an operand is the standard output itself (/dev/stdout, /dev/fd/1, or the file that
// stdout goes to): the command writes its output there, so the messages must not.
bool OperandIsStdout(const Invocation& invocation) {
#ifndef _WIN32
  struct stat out;
  if (::fstat(STDOUT_FILENO, &out) != 0) return false;
  for (const auto& operand : invocation.operands) {
    struct stat info;
    if (::stat(operand.c_str(), &info) == 0 && info.st_dev == out.st_dev &&
        info.st_ino == out.st_ino) {
      return true;
    }
  }
#else
  (void)invocation;
#endif
  return false;
}

int Usage(const UsageError& error) {
  std::string text = "kestrel-cli: " + std::string(error.what()) + "\n";
  if (const Subcommand* subcommand = error.subcommand()) {
    text += SubcommandHelp(*subcommand) + "Подробнее: kestrel-cli --help\n";
  } else {
    text += "\n" + HelpText();
  }
  Print(stderr, text);
  return 2;
}

int Run(const std::vector<std::string>& arguments) {
  CommandLine line;
  try {
    line = ParseCommandLine(arguments);
  } catch (const UsageError& error) {
    return Usage(error);
  }
  const Invocation& invocation = line.invocation;
  switch (line.action) {
    case CommandLine::Action::kVersion:
      Print(stdout, VersionText() + "\n");
      return 0;
    case CommandLine::Action::kHelp:
      if (invocation.subcommand) {
        Print(stdout, SubcommandHelp(*invocation.subcommand));
      } else {
        Print(stdout, HelpText());
      }
      return 0;
    case CommandLine::Action::kRun:
      break;
  }

  // With the output on stdout, the messages go to stderr.
  std::FILE* messages = OperandIsStdout(invocation) ? stderr : stdout;
  CliSeam seam({messages, stderr, IsTerminal(messages), IsTerminal(stderr)}, invocation.progress);
  if (invocation.noOverwrite) seam.RefuseOverwrites();
  kestrel::AppContext ctx(seam);
  int status = 1;
  try {
    status = invocation.subcommand->execute(invocation, seam, ctx);
  } catch (const UsageError& error) {
    seam.Finish();
    return Usage(UsageError(error.what(), invocation.subcommand));
  } catch (const std::exception& error) {
    // Commands report their own failures; anything that still escapes ends the run.
    seam.Finish();
    Print(stderr, "kestrel-cli: " + std::string(error.what()) + "\n");
    return 1;
  }
  seam.Finish();
  return status;
}

}  // namespace

int main(int argc, char** argv) { return Run(Utf8Arguments(argc, argv)); }

#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "convert/picture_folders.h"
#include "core/command.h"

namespace kestrel::cli {

class CliSeam;
struct Subcommand;

// An option of a subcommand, written "--name VALUE" or "--name=VALUE"; a switch (no value
// name) is written "--name" alone.
struct CliOption {
  std::string_view name;       // without the leading "--"
  std::string_view valueName;  // as the usage shows it; empty for a switch
  bool required;
  bool repeatable = false;  // may be given more than once
};

inline constexpr CliOption kModelOption[] = {{"model", "NAME", false}};
inline constexpr CliOption kRequiredModelOption[] = {{"model", "NAME", true}};

// A parsed command line that names a subcommand.
struct Invocation {
  const Subcommand* subcommand = nullptr;
  std::vector<std::filesystem::path> operands;
  std::map<std::string, std::string, std::less<>> options;  // by name without "--"; "" for a switch
  // The values of each repeatable option, in the order given.
  std::map<std::string, std::vector<std::string>, std::less<>> repeated;
  bool progress = false;
  bool noOverwrite = false;
};

// What a subcommand puts out besides its messages, and so which of --progress and
// --no-overwrite it takes.
enum class Writes {
  kNothing,            // prints only
  kFiles,              // --no-overwrite
  kFilesWithProgress,  // --no-overwrite and --progress
};

// One subcommand: its name, its operands and options, a one-line description for --help, and
// the function that runs it and gives the exit status (0 or 1).
struct Subcommand {
  std::string_view name;
  std::string_view operands;  // the operand names, separated by blanks: "FULLFLASH OUTDIR"
  std::span<const CliOption> options;
  std::string_view description;
  int (*execute)(const Invocation& invocation, CliSeam& seam, AppContext& ctx);
  Writes writes;
};

// Wrong arguments: exit status 2, the text and the usage (of the subcommand, when known) on
// stderr.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& text, const Subcommand* subcommand = nullptr)
      : std::runtime_error(text), subcommand_(subcommand) {}
  const Subcommand* subcommand() const { return subcommand_; }

 private:
  const Subcommand* subcommand_;
};

// Every subcommand, in the order of --help.
std::span<const Subcommand* const> Subcommands();

// The exit status of a command that has ended: 0 when it ended with its success message.
int ExitCode(Outcome outcome);

// The row named by --model (in any letter case), if given; a name that is not one of the
// seven is a UsageError.
std::optional<std::size_t> ModelOption(const Invocation& invocation);

// Opens FULLFLASH, the first operand, and picks the --model row if given; false when the
// fullflash could not be opened (its message is out).
bool OpenOperandFullflash(const Invocation& invocation, CliSeam& seam, AppContext& ctx);

// The steps of extract and save-pit-pb: open FULLFLASH, pick the --model row if given, then
// run `command` with its save dialog answered in OUTDIR, made when missing with `makeOutdir`.
int RunOnFullflash(const Invocation& invocation, CliSeam& seam, AppContext& ctx,
                   Outcome (*command)(AppContext&), bool makeOutdir = false);

// The steps of a converter: its open dialog gets the first operand, its save dialog the second,
// as the file itself or as the folder of the dialog's default name (made when missing).
enum class SaveAnswer { kFile, kFolder };
int RunConverter(const Invocation& invocation, CliSeam& seam, AppContext& ctx,
                 Outcome (*command)(AppContext&), SaveAnswer save);

// A folder command of png or import: a line for each file that failed, then how many files it
// wrote. Exit status 1 when any file failed, the command could not start (its message is
// printed) or its overwrite warning was refused (--no-overwrite), else 0.
int RunFolderCommand(CliSeam& seam, const std::function<FolderReport()>& run);

}  // namespace kestrel::cli

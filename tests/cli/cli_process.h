#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrel::testing {

// How a run of the built kestrel-cli ended.
struct CliRun {
  int status = -1;  // exit status; -1 when the process did not exit normally
  std::string out;  // everything written to stdout
  std::string err;  // everything written to stderr
};

// Runs kestrel-cli with these arguments (UTF-8), an empty stdin and stdout and stderr caught
// in files.
CliRun RunCli(const std::vector<std::string>& arguments);

#ifndef _WIN32
// As RunCli, with stderr a terminal (a pseudo-terminal in raw mode); stdout stays a file.
CliRun RunCliWithTerminalStderr(const std::vector<std::string>& arguments);
#endif

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);
// The names of the entries of a folder, sorted.
std::vector<std::string> FileNames(const std::filesystem::path& folder);

}  // namespace kestrel::testing

#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Everything of kestrel-cli that differs between Windows and the other platforms.
namespace kestrel::cli {

// The program's arguments as UTF-8 texts, without the program's own name. On Windows they are
// taken from the UTF-16 command line, so no argument passes through the narrow code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

// Writes UTF-8 text to the stream. On a Windows console it goes out as UTF-16 through
// WriteConsoleW, which shows it whatever the console's code page; to a file or a pipe, and
// everywhere else, the bytes go out unchanged.
void WriteText(std::FILE* stream, std::string_view utf8);

}  // namespace kestrel::cli

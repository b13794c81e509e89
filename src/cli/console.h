#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Everything of kestrel-cli that differs between Windows and the other platforms.
namespace kestrel::cli {

// The program's arguments as UTF-8 texts, without the program's own name. On Windows they are
// taken from the UTF-16 command line, so no argument passes through the narrow code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Makes the console show UTF-8 output (Windows; the code page is restored at exit). Elsewhere
// the terminal is taken to be UTF-8 already.
void PrepareConsole();

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(std::FILE* stream);

}  // namespace kestrel::cli

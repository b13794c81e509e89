/*
 * Carries arguments and output across the console as UTF-8. On Windows both pass through UTF-16,
 * with the arguments read from the system's command line and console text written by the wide
 * call. Elsewhere the bytes go through unchanged.
 */
#include "cli/console.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace kestrel::cli {

#ifdef _WIN32

namespace {

std::string Utf8(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // The length includes the terminating zero, so 1 is an empty text and 0 a failed conversion.
  // Both give an empty string.
  if (length <= 1) return std::string();
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  text.resize(static_cast<std::size_t>(length - 1));  // the terminating zero
  return text;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // A command line that cannot be split gives an empty list, the same as no arguments.
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  // The array and its strings are one block, freed only after each string has been copied.
  LocalFree(wide);
  return arguments;
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void WriteText(std::FILE* stream, std::string_view utf8) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode fails for a file or pipe, which then gets the UTF-8 bytes as they are.
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    return;
  }
  // MultiByteToWideChar treats a zero size as an error.
  if (utf8.empty()) return;
  const int size = static_cast<int>(utf8.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  // Whatever the C library holds for the stream goes out first, so the order stays.
  std::fflush(stream);
  DWORD written = 0;
  WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // With argc 0 there is no program name to skip, and starting at 1 would put the beginning past
  // the end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void WriteText(std::FILE* stream, std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}

#endif

}  // namespace kestrel::cli

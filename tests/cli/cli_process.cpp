/*
 * Runs kestrel-cli as a child process and gathers its exit status, stdout and stderr. RunCli sends
 * both streams to files in a temporary directory and reads them after the child has ended, so a
 * child with much output cannot block on a full pipe. Windows starts it with CreateProcessW, other
 * systems with posix_spawn. RunCliWithTerminalStderr, found only in the second branch, gives the
 * child a pseudo-terminal as stderr and has to read it while the child runs.
 */
#include "cli_process.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "core/bytes.h"
#include "core/file_io.h"
#include "temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
// POSIX leaves the declaration of this variable to the program.
extern char** environ;
#endif

namespace kestrel::testing {

namespace {

// A run that takes longer than this is taken to hang and is ended.
constexpr auto kTimeLimit = std::chrono::seconds(60);

std::string ReadText(const std::filesystem::path& path) { return ToText(ReadWholeFile(path)); }

}  // namespace

#ifdef _WIN32

namespace {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return wide;
}

// One argument of a command line as the C runtime splits it again.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  // Backslashes are held back until the next character shows how they must be written, since they
  // are special only before a quote.
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote each backslash is doubled and one more escapes the quote: one backslash and a
    // quote become three backslashes and a quote. Before other characters they stay as they are.
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  // The closing quote follows, so trailing backslashes are doubled; otherwise the last one would
  // escape it.
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD creation) {
  // TRUE makes the handle inheritable. The child receives it only because CreateProcessW is also
  // told to inherit handles.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The C runtime of the child writes CR LF for a line break on its text streams.
std::string WithoutCr(std::string text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before LF is dropped: "a\r\nb\rc" becomes "a\nb\rc".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return plain;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& arguments) {
  TempDir dir;
  const auto outPath = dir / "out";
  const auto errPath = dir / "err";
  HANDLE in = Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = Inheritable(outPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = Inheritable(errPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);

  const std::wstring program = Wide(KESTREL_CLI_PATH);
  std::wstring commandLine = Quoted(program);
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  CliRun run;
  // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
  if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &startup, &process)) {
    const auto limit = static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kTimeLimit).count());
    if (WaitForSingleObject(process.hProcess, limit) == WAIT_OBJECT_0) {
      DWORD code = 0;
      if (GetExitCodeProcess(process.hProcess, &code)) run.status = static_cast<int>(code);
    } else {
      TerminateProcess(process.hProcess, 1);
      // Termination is asynchronous; the wait makes sure that the child has stopped writing before
      // its files are read. The status keeps its initial value.
      WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  run.out = WithoutCr(ReadText(outPath));
  run.err = WithoutCr(ReadText(errPath));
  return run;
}

#else

namespace {

// The result points into the caller's strings, so `arguments` and `program` must outlive it and
// stay unchanged. The program is passed by reference for that reason, and the null pointer marks
// the end of the list.
std::vector<char*> Argv(const std::vector<std::string>& arguments, std::string& program) {
  std::vector<char*> argv{program.data()};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.data()));
  argv.push_back(nullptr);
  return argv;
}

// Waits for the child, ending it when it takes too long; `poll` is called while it runs.
template <typename Poll>
int Wait(pid_t pid, Poll poll) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  int status = 0;
  // With WNOHANG, 0 means that the child is still running.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Collects the killed child, which would otherwise remain as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    // The callback also paces the loop, which would spin without a pause in it.
    poll();
  }
  // A child ended by a signal has no exit code and gives -1, as a timeout does.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Spawns kestrel-cli with stdin /dev/null, stdout to `outPath` and stderr to `errPath` or, when
// `errFd` is not -1, to that descriptor.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& outPath,
            const std::string& errPath, int errFd, int closeFd) {
  // The child carries out these actions in the order they are added, before the program starts.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (errFd == -1) {
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  } else {
    // The copy on descriptor 2 must be made before the original is closed.
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    posix_spawn_file_actions_addclose(&actions, errFd);
  }
  if (closeFd != -1) posix_spawn_file_actions_addclose(&actions, closeFd);
  std::string program = KESTREL_CLI_PATH;
  auto argv = Argv(arguments, program);
  pid_t pid = -1;
  // posix_spawn returns an error number instead of -1, so failure is turned into the -1 that
  // callers test for.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& arguments) {
  TempDir dir;
  const std::string outPath = (dir / "out").string();
  const std::string errPath = (dir / "err").string();
  CliRun run;
  const pid_t pid = Spawn(arguments, outPath, errPath, -1, -1);
  if (pid == -1) return run;
  run.status = Wait(pid, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  return run;
}

CliRun RunCliWithTerminalStderr(const std::vector<std::string>& arguments) {
  TempDir dir;
  const std::string outPath = (dir / "out").string();
  CliRun run;
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master == -1 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);  // no CR LF for a line break: the bytes arrive as written
  tcsetattr(slave, TCSANOW, &raw);

  // The error path stays unused because a descriptor is given. The child closes its copy of the
  // master end.
  const pid_t pid = Spawn(arguments, outPath, "", slave, master);
  // While this copy were open, the master would see no hang-up after the child's exit.
  close(slave);
  // Reads until nothing arrives for `timeoutMs`, or until the read reports the end or an error, as
  // it does once the slave side is closed.
  auto drain = [&](int timeoutMs) {
    pollfd ready{master, POLLIN, 0};
    char buffer[4096];
    while (::poll(&ready, 1, timeoutMs) > 0) {
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      run.err.append(buffer, static_cast<std::size_t>(got));
    }
  };
  if (pid != -1) {
    // Draining meanwhile keeps the child from blocking on a full terminal buffer; the 2 ms timeout
    // serves as the pause between checks.
    run.status = Wait(pid, [&] { drain(2); });
    // Fetches what was written between the last drain and the exit.
    drain(50);
    run.out = ReadText(outPath);
  }
  close(master);
  return run;
}

#endif

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // A final line break adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a",
  // "" and "b".
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(PathText(entry.path().filename()));
  }
  // Directory iteration has no defined order; sorting lets tests compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrel::testing

// Interrupts kestrel-cli again and again while it extracts, builds and writes back, at random
// moments of its run, and checks what each interrupted run leaves: every output folder holds
// the whole outputs of one run or of another (never a file cut short, never a PIT of one
// build beside the PB of another, never a new fullflash beside another run's patch), and no
// temporary file is left. A run that ends on its own before the signal counts the same.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fullflash_builder.h"
#include "plain_io.h"
#include "temp_dir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace kestrel::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using Folder = std::map<std::string, Bytes>;

Folder ReadFolder(const fs::path& folder) {
  Folder files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = PlainReadWhole(entry.path());
  }
  return files;
}

// Files under `folder` that a run left under a temporary name.
std::vector<fs::path> Temporaries(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().find(".kestrel-tmp") != std::string::npos) {
      found.push_back(entry.path());
    }
  }
  return found;
}

pid_t Spawn(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "kestrel-kill-loop: cannot start %s\n", argv[0]);
    std::exit(3);
  }
  return pid;
}

// The status of a run of `args` to its end.
int RunToEnd(const std::vector<std::string>& args) {
  const pid_t pid = Spawn(args);
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// One command under the loop: the two runs it alternates between and the folder whose files
// they write.
struct Subject {
  std::string name;
  std::vector<std::string> runs[2];
  fs::path out;
  // The files of `out` that belong to the command's outputs (a build's folder holds nothing
  // else; a write's holds the new fullflash and its patch).
  Folder after[2];
  double runMs = 0;  // how long a whole run takes (the quicker of the two)
};

// Runs each side once to its end for its outputs and its time.
bool Prepare(Subject& s) {
  for (int side = 0; side < 2; ++side) {
    fs::remove_all(s.out);
    fs::create_directories(s.out);
    const auto start = Clock::now();
    const int status = RunToEnd(s.runs[side]);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    s.runMs = side == 0 ? ms : std::min(s.runMs, ms);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s: a run to its end failed (status %d)\n", s.name.c_str(), status);
      return false;
    }
    s.after[side] = ReadFolder(s.out);
  }
  if (s.after[0] == s.after[1]) {
    std::fprintf(stderr, "%s: both runs write the same files\n", s.name.c_str());
    return false;
  }
  fs::remove_all(s.out);
  fs::create_directories(s.out);
  return true;
}

struct Tally {
  int kills = 0;        // runs a signal ended
  int finished = 0;     // runs that ended on their own first
  int failures = 0;
};

Tally Loop(Subject& s, int kills, std::mt19937& random, const fs::path& work) {
  Tally tally;
  std::uniform_real_distribution<double> moment(0, s.runMs * 1.1);
  for (int k = 0; k < kills; ++k) {
    const int side = k % 2;
    const int signal = (k / 2) % 2 == 0 ? SIGTERM : SIGINT;
    const Folder before = ReadFolder(s.out);
    const pid_t pid = Spawn(s.runs[side]);
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(moment(random)));
    ::kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == signal;
    const bool done = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    killed ? ++tally.kills : ++tally.finished;

    const Folder now = ReadFolder(s.out);
    std::string fault;
    if (!killed && !done) fault = "ended with status " + std::to_string(status);
    // Whole outputs of this run, or the folder as it was.
    if (now != before && now != s.after[side]) fault = "a file cut short or of another run";
    if (done && now != s.after[side]) fault = "a finished run without its outputs";
    const auto left = Temporaries(work);
    if (!left.empty()) fault = "temporary file left: " + left.front().string();
    if (!fault.empty()) {
      ++tally.failures;
      std::printf("  %s, kill %d: %s\n", s.name.c_str(), k + 1, fault.c_str());
      for (const auto& path : left) fs::remove(path);
    }
  }
  return tally;
}

// A copy of `from`'s picture files with 32 data bytes of picture `n` in reverse order.
void ChangedPictures(const testing::FullflashBuilder& ff, const fs::path& folder, int n) {
  fs::create_directories(folder);
  ff.WritePictureFiles(folder);
  Bytes changed = ff.PictureFile(n);
  std::reverse(changed.begin() + 32, changed.begin() + 64);
  PlainWriteFile(folder / ff.PictureFileName(n), changed);
}

int Usage() {
  std::fprintf(stderr, "usage: kestrel-kill-loop --cli KESTREL-CLI [--kills N] [--seed N] [--work DIR]\n");
  return 2;
}

int Main(int argc, char** argv) {
  std::string cli;
  fs::path kept;  // --work: the fixtures and outputs stay there
  int kills = 50;
  unsigned seed = static_cast<unsigned>(std::random_device{}());
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--cli" && i + 1 < argc) {
      cli = argv[++i];
    } else if (arg == "--kills" && i + 1 < argc) {
      kills = std::atoi(argv[++i]);
    } else if (arg == "--work" && i + 1 < argc) {
      kept = argv[++i];
    } else if (arg == "--seed" && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      return Usage();
    }
  }
  if (cli.empty() || kills < 1) return Usage();

  std::optional<testing::TempDir> temp;
  if (kept.empty()) temp.emplace();
  const fs::path work = kept.empty() ? temp->path() : kept;
  fs::create_directories(work);
  // Two fullflashes of one model whose pictures differ, and picture folders for each run.
  testing::FullflashBuilder a("E71");
  testing::FullflashBuilder b("E71");
  b.PictureLength(3, 40);
  const fs::path flashA = work / "A.bin";
  const fs::path flashB = work / "B.bin";
  a.Write(flashA);
  b.Write(flashB);
  const fs::path picturesA = work / "картинки A";
  const fs::path picturesB = work / "картинки B";
  fs::create_directories(picturesA);
  fs::create_directories(picturesB);
  a.WritePictureFiles(picturesA);
  b.WritePictureFiles(picturesB);
  const fs::path changed12 = work / "картинки A, 12";
  const fs::path changed13 = work / "картинки A, 13";
  ChangedPictures(a, changed12, 12);
  ChangedPictures(a, changed13, 13);

  std::vector<Subject> subjects(3);
  subjects[0].name = "extract";
  subjects[0].out = work / "извлечено";
  subjects[0].runs[0] = {cli, "extract", flashA.string(), subjects[0].out.string()};
  subjects[0].runs[1] = {cli, "extract", flashB.string(), subjects[0].out.string()};
  subjects[1].name = "build";
  subjects[1].out = work / "собрано";
  subjects[1].runs[0] = {cli, "build", picturesA.string(), subjects[1].out.string(), "--model", "E71"};
  subjects[1].runs[1] = {cli, "build", picturesB.string(), subjects[1].out.string(), "--model", "E71"};
  subjects[2].name = "write";
  subjects[2].out = work / "записано";
  const std::string written = (subjects[2].out / "новый.bin").string();
  subjects[2].runs[0] = {cli, "write", flashA.string(), changed12.string(), written};
  subjects[2].runs[1] = {cli, "write", flashA.string(), changed13.string(), written};

  std::printf("seed %u, %d kills of each command (SIGTERM and SIGINT in turn)\n", seed, kills);
  std::mt19937 random(seed);
  int failures = 0;
  for (Subject& s : subjects) {
    if (!Prepare(s)) return 1;
    const Tally t = Loop(s, kills, random, work);
    std::printf("%-8s a whole run %.0f ms: %d killed, %d ended first, %d faults\n", s.name.c_str(),
                s.runMs, t.kills, t.finished, t.failures);
    failures += t.failures;
  }
  std::printf("%s\n", failures == 0 ? "no half file, no mismatched pair, no temporary file left"
                                    : "FAULTS FOUND");
  return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kestrel::bench

int main(int argc, char** argv) { return kestrel::bench::Main(argc, argv); }

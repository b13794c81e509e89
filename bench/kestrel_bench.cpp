// Times each command against the plainest code that moves the same bytes between the same
// files, the two interleaved in one run, and prints one table of medians.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_seam.h"
#include "convert/convert_commands.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
#include "convert/picture_folders.h"
#include "core/app_context.h"
#include "core/codecs.h"
#include "core/model_profile.h"
#include "core/model_selection.h"
#include "flash/flash_commands.h"
#include "flash/picture_table.h"
#include "front/picture_browser.h"
#include "fullflash_builder.h"
#include "plain_io.h"
#include "temp_dir.h"
#include "window_bench.h"

#ifndef _WIN32
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace kestrel::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

struct Options {
  int runs = 11;
  bool flush = true;
  std::string only;
  fs::path work;  // empty: a fresh folder under the system's temporary folder, removed at the end
  fs::path cli;   // kestrel-cli to time as a process (and its peak memory); empty: not timed
  bool window = false;
};

// One side of a case: `prepare` and `finish` are not timed, `run` is.
struct Side {
  std::function<void(int sample)> prepare;
  std::function<void(int sample)> run;
  std::function<void(int sample)> finish;
};

struct Case {
  std::string name;
  double goal;  // the ratio Kestrel / baseline to stay under
  Side kestrel;
  Side baseline;
  double goalMs = 0;  // when set: the time Kestrel's side stays under, instead of a ratio
};

struct Result {
  std::string name;
  double goal;
  double goalMs;
  double kestrel = 0;
  double baseline = 0;
  std::string failure;  // why the case could not be measured; empty when it was
};

// A run that did not end as it should; the case is reported as failed.
struct CaseFailed {
  std::string what;
};

double TimeOnce(const Side& side, int sample, bool flush) {
  if (side.prepare) side.prepare(sample);
  if (flush) FlushFileSystem();
  const auto start = Clock::now();
  side.run(sample);
  const auto stop = Clock::now();
  if (side.finish) side.finish(sample);
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

// Warms both sides up once, then runs them interleaved, the order swapped every sample so
// neither always runs on the other's leftovers.
Result Measure(const Case& c, const Options& options) try {
  TimeOnce(c.kestrel, -1, options.flush);
  TimeOnce(c.baseline, -1, options.flush);
  std::vector<double> kestrel;
  std::vector<double> baseline;
  for (int sample = 0; sample < options.runs; ++sample) {
    if (sample % 2 == 0) {
      kestrel.push_back(TimeOnce(c.kestrel, sample, options.flush));
      baseline.push_back(TimeOnce(c.baseline, sample, options.flush));
    } else {
      baseline.push_back(TimeOnce(c.baseline, sample, options.flush));
      kestrel.push_back(TimeOnce(c.kestrel, sample, options.flush));
    }
  }
  return {c.name, c.goal, c.goalMs, Median(kestrel), Median(baseline), {}};
} catch (const CaseFailed& failed) {
  return {c.name, c.goal, c.goalMs, 0, 0, failed.what};
}

// Every regular file of a folder with its bytes, by name.
std::map<std::string, Bytes> ReadFolder(const fs::path& folder) {
  std::map<std::string, Bytes> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[entry.path().filename().string()] = PlainReadWhole(entry.path());
    }
  }
  return files;
}

void WriteFolder(const fs::path& folder, const std::map<std::string, Bytes>& files) {
  for (const auto& [name, bytes] : files) PlainWriteFile(folder / name, bytes);
}

// Runs one command through the bench seam and checks that it ended as expected.
void RunCommandChecked(const std::string& what, Outcome (*command)(AppContext&), AppContext& ctx,
                       BenchSeam& seam, std::string_view lastMessage) {
  seam.Reset();
  const Outcome outcome = command(ctx);
  const bool messageOk =
      lastMessage.empty() || (!seam.messages().empty() && seam.messages().back() == lastMessage);
  if (outcome != Outcome::kDone || seam.unanswered() || !messageOk) {
    std::string text = what + ": the command did not end as expected";
    for (const auto& message : seam.messages()) text += "; message: " + message;
    throw CaseFailed{text};
  }
}

// --- Fixtures ---------------------------------------------------------------------------

struct Fixtures {
  fs::path e71;
  fs::path c75;
  fs::path e71Pictures;
  fs::path c75Pictures;
  fs::path patch;
  fs::path gpf;               // 255 x 255, type 0x8A
  fs::path gpf2;              // the same picture as a GPF2 file
  fs::path s75Moved;          // an S75 fullflash of another firmware version: its table 0x20 later
  fs::path c75MovedPictures;  // C75 with 200 pictures moved by patches into free flash
  fs::path e71Room;           // an E71 fullflash whose picture 0 is short, leaving room in the PB
  fs::path e71Grown;          // its pictures with picture 12 grown past its place
};

constexpr std::uint8_t kBigPictureSide = 255;
constexpr std::uint64_t kBigPictureLength = 200000;  // mostly literal packets of 4-byte pixels
constexpr int kPatchPictures = 200;
constexpr int kMovedPictures = 200;

std::string Hex2(std::uint8_t byte) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[byte >> 4], digits[byte & 15]};
}

// A patch of `count` pictures as a patch program writes them: a marker line, the line that
// changes the PIT entry (new width, height and type at columns 28 to 33), a line that is
// skipped, then lines of 16 new bytes each, the last ending in the end marker 0F 0F.
std::string MakePatch(const testing::FullflashBuilder& source, int count) {
  std::string text = "; patch for the benchmarks\r\n\r\n";
  std::uint32_t address = 0xA0F82B6C;
  for (int n = 0; n < count; ++n) {
    const auto& picture = source.picture(n);
    text += "; ##### Picture " + std::to_string(n) + " #####\r\n";
    const std::uint8_t entry[8] = {picture.sX, picture.sY, picture.pType[0], 0, 0, 0, 0, 0};
    std::string oldHex, newHex;
    for (std::uint8_t byte : entry) {
      oldHex += "00";
      newHex += Hex2(byte);
    }
    text += HexText(0xA0F80024u + 8u * static_cast<std::uint32_t>(n)) + ": " + oldHex + " " +
            newHex + "\r\n";
    text += "; data\r\n";
    Bytes data = picture.data;
    data.push_back(0x0F);
    data.push_back(0x0F);
    for (std::size_t at = 0; at < data.size(); at += 16) {
      const std::size_t take = std::min<std::size_t>(16, data.size() - at);
      std::string before, after;
      for (std::size_t i = 0; i < take; ++i) {
        before += "FF";
        after += Hex2(data[at + i]);
      }
      text += HexText(address) + ": " + before + " " + after + "\r\n";
      address += static_cast<std::uint32_t>(take);
    }
    text += "\r\n";
  }
  return text;
}

Fixtures MakeFixtures(const fs::path& work) {
  Fixtures f;
  f.e71 = work / "E71 fullflash.bin";
  f.c75 = work / "C75 fullflash.bin";
  f.e71Pictures = work / "Картинки E71";
  f.c75Pictures = work / "Картинки C75";
  f.patch = work / "патч.vkp";
  f.gpf = work / "большая.gpf";
  f.gpf2 = work / "большая.gpf2";

  testing::FullflashBuilder e71("E71");
  testing::FullflashBuilder c75("C75");
  e71.Write(f.e71);
  c75.Write(f.c75);
  f.s75Moved = work / "S75 другая прошивка.bin";
  testing::FullflashBuilder("S75").MoveTable(0x20).JunkBeforeTable(20).Write(f.s75Moved);
  // As a modder's fullflash: every fifth picture from 10 on moved into free flash above the PB,
  // each a new picture of its own length, so the table is out of order at 400 entries.
  f.c75MovedPictures = work / "C75 перенесённые картинки.bin";
  testing::FullflashBuilder moved("C75");
  const std::uint64_t free = moved.endPB() + 0x1000;
  moved.Fill(free, 0x200000);
  for (int k = 0; k < kMovedPictures; ++k) {
    moved.MovePicture(10 + 5 * k, free + 0x1000 * static_cast<std::uint64_t>(k),
                      300 + static_cast<std::uint64_t>(k));
  }
  moved.Write(f.c75MovedPictures);
  fs::create_directories(f.e71Pictures);
  fs::create_directories(f.c75Pictures);
  e71.WritePictureFiles(f.e71Pictures);
  c75.WritePictureFiles(f.c75Pictures);
  testing::FullflashBuilder room("E71");
  room.PictureLength(0, 100);
  f.e71Room = work / "E71 место.bin";
  room.Write(f.e71Room);
  f.e71Grown = work / "Картинки E71 больше";
  fs::create_directories(f.e71Grown);
  room.WritePictureFiles(f.e71Grown);
  Bytes grown = room.PictureFile(12);
  grown.resize(grown.size() + 160, 0x11);
  PlainWriteFile(f.e71Grown / room.PictureFileName(12), grown);

  const std::string patch = MakePatch(c75, kPatchPictures);
  PlainWriteFile(f.patch, reinterpret_cast<const std::uint8_t*>(patch.data()), patch.size());

  for (auto* model : {"C75", "E71"}) {
    testing::FullflashBuilder big(model);
    big.PictureType(0, 0x8A)
        .PictureSize(0, kBigPictureSide, kBigPictureSide)
        .PictureLength(0, kBigPictureLength);
    PlainWriteFile(std::string_view(model) == "C75" ? f.gpf : f.gpf2, big.PictureFile(0));
  }
  return f;
}

// --- Cases ------------------------------------------------------------------------------

constexpr std::string_view kDoneFlash = "Типа всё гуд;)";
constexpr std::string_view kDoneConvert = "Типа всё гуд";
constexpr std::string_view kCleanFull = "Видимо вы работали с чистым фулом..Всё гуд;)";

const ModelProfile& Profile(const std::string& model) { return ModelTable()[*FindModelRow(model)]; }

// What a case shares between its samples.
struct State {
  BenchSeam seam;
  std::unique_ptr<AppContext> ctx;
  std::map<std::string, Bytes> reference;  // the outputs of Kestrel's warm-up run
  std::size_t statusUpdates = 0;

  void NewContext() { ctx = std::make_unique<AppContext>(seam); }
};

// A fullflash opened with the model's profile in force, as opening it would leave things.
void OpenedContext(State& s, const fs::path& fullflash, const std::string& model) {
  s.NewContext();
  s.ctx->settings.ffName = fullflash;
  ApplyProfile(Profile(model), s.ctx->settings, s.seam);
}

// The finish of Kestrel's side: the warm-up run's outputs become the baseline's bytes.
std::function<void(int)> KeepReference(const std::shared_ptr<State>& s, fs::path folder) {
  return [s, folder](int sample) {
    if (sample < 0) {
      s->reference = ReadFolder(folder);
      s->statusUpdates = s->seam.statusUpdates();
    }
  };
}

Case ExtractCase(const std::string& model, const fs::path& fullflash, const fs::path& work,
                 std::size_t* updates) {
  auto s = std::make_shared<State>();
  const fs::path out = work / ("извлечение " + model);
  const fs::path plain = work / ("извлечение " + model + " база");
  const std::string gpf(Profile(model).gpf);
  Case c{"extract " + model, 1.2, {}, {}};
  c.kestrel.prepare = [=](int) {
    FreshFolder(out);
    OpenedContext(*s, fullflash, model);
    s->seam.AnswerPath(out / ("xxx" + gpf));
  };
  c.kestrel.run = [=](int) {
    RunCommandChecked(c.name, ExtractPictures, *s->ctx, s->seam, kDoneFlash);
  };
  c.kestrel.finish = [=](int sample) {
    KeepReference(s, out)(sample);
    if (updates) *updates = s->statusUpdates;
  };
  // The fullflash is already read: its pictures, headers and fill are the reference files.
  c.baseline.prepare = [=](int) { FreshFolder(plain); };
  c.baseline.run = [=](int) { WriteFolder(plain, s->reference); };
  return c;
}

// Extraction of a fullflash whose pictures patches moved, against extraction of the clean one
// of the same model: reading moved pictures as far as their own pixels go costs little more.
Case MovedExtractCase(const std::string& model, const fs::path& clean, const fs::path& moved,
                      const fs::path& work) {
  auto s = std::make_shared<State>();
  auto b = std::make_shared<State>();
  const fs::path out = work / ("извлечение перенесённых " + model);
  const fs::path plain = work / ("извлечение чистого " + model);
  const std::string gpf(Profile(model).gpf);
  Case c{"extract " + model + " 200 moved vs clean", 1.2, {}, {}};
  const auto side = [&](std::shared_ptr<State> state, fs::path folder, fs::path fullflash) {
    Side one;
    one.prepare = [=](int) {
      FreshFolder(folder);
      OpenedContext(*state, fullflash, model);
      state->seam.AnswerPath(folder / ("xxx" + gpf));
    };
    one.run = [=, name = c.name](int) {
      RunCommandChecked(name, ExtractPictures, *state->ctx, state->seam, kDoneFlash);
    };
    return one;
  };
  c.kestrel = side(s, out, moved);
  c.baseline = side(b, plain, clean);
  return c;
}

// Extraction into the folder it extracted into before, against overwriting each file in place:
// what keeping every name whole across a power cut costs when every file is replaced.
Case ReExtractCase(const std::string& model, const fs::path& fullflash, const fs::path& work) {
  auto s = std::make_shared<State>();
  const fs::path out = work / ("повторное извлечение " + model);
  const fs::path plain = work / ("повторное извлечение " + model + " база");
  const std::string gpf(Profile(model).gpf);
  Case c{"re-extract " + model, 1.5, {}, {}};
  c.kestrel.prepare = [=](int sample) {
    if (sample < 0) {
      FreshFolder(out);
      OpenedContext(*s, fullflash, model);
      s->seam.AnswerPath(out / ("xxx" + gpf));
      RunCommandChecked(c.name, ExtractPictures, *s->ctx, s->seam, kDoneFlash);
      s->reference = ReadFolder(out);
    }
    OpenedContext(*s, fullflash, model);
    s->seam.AnswerPath(out / ("xxx" + gpf));
  };
  c.kestrel.run = [=](int) {
    RunCommandChecked(c.name, ExtractPictures, *s->ctx, s->seam, kDoneFlash);
  };
  c.baseline.prepare = [=](int sample) {
    if (sample < 0) {
      FreshFolder(plain);
      WriteFolder(plain, s->reference);
    }
  };
  c.baseline.run = [=](int) { WriteFolder(plain, s->reference); };
  return c;
}

Case SavePitPbCase(const std::string& model, const fs::path& fullflash, const fs::path& work) {
  auto s = std::make_shared<State>();
  const fs::path out = work / ("PIT и PB " + model);
  const fs::path plain = work / ("PIT и PB " + model + " база");
  const ModelProfile& profile = Profile(model);
  Case c{"save PIT and PB " + model, 1.2, {}, {}};
  c.kestrel.prepare = [=](int) {
    FreshFolder(out);
    OpenedContext(*s, fullflash, model);
    s->seam.AnswerPath(out / "xxx.bin");
  };
  c.kestrel.run = [=](int) {
    RunCommandChecked(c.name, SavePitAndPb, *s->ctx, s->seam, kCleanFull);
  };
  c.kestrel.finish = KeepReference(s, out);
  c.baseline.prepare = [=](int) { FreshFolder(plain); };
  c.baseline.run = [=, &profile](int) {
    const std::string pitName = "PIT_" + std::string(profile.name) + ".bin";
    const std::string pbName = "PB_" + std::string(profile.name) + ".bin";
    const std::size_t entry = profile.gpf == ".gpf2" ? 12 : 8;
    Bytes pit(entry * static_cast<std::size_t>(profile.picnum + 1));
    Bytes pb(s->reference.at(pbName).size());
    const int fd = PlainOpenRead(fullflash);
    PlainReadAt(fd, static_cast<std::uint64_t>(valHEX(profile.startPIT)), pit.data(), pit.size());
    PlainReadAt(fd, static_cast<std::uint64_t>(valHEX(profile.startPB)), pb.data(), pb.size());
    PlainClose(fd);
    PlainWriteFile(plain / pitName, pit);
    PlainWriteFile(plain / pbName, pb);
  };
  return c;
}

Case BuildCase(const std::string& model, const fs::path& pictures, const fs::path& work) {
  auto s = std::make_shared<State>();
  const fs::path out = work / ("сборка " + model);
  const fs::path plain = work / ("сборка " + model + " база");
  const ModelProfile& profile = Profile(model);
  Case c{"build " + model, 1.2, {}, {}};
  c.kestrel.prepare = [=](int) {
    FreshFolder(out);
    s->NewContext();
    s->seam.AnswerPath(pictures);
    s->seam.AnswerModel(model);
    s->seam.AnswerPath(out / "xxx.bin");
  };
  c.kestrel.run = [=](int) {
    RunCommandChecked(c.name, BuildPitAndPb, *s->ctx, s->seam, kDoneFlash);
  };
  c.kestrel.finish = KeepReference(s, out);
  c.baseline.prepare = [=](int) { FreshFolder(plain); };
  c.baseline.run = [=, &profile](int) {
    const std::string pitName = "0" + std::string(profile.startPIT) + ".bin";
    const std::string pbName = "0" + std::string(profile.startPB) + ".bin";
    Bytes pb;
    for (int n = 0; n <= profile.picnum; ++n) {
      const Bytes file = PlainReadWhole(
          pictures / (PictureFileStem(static_cast<std::uint32_t>(n)) + std::string(profile.gpf)));
      pb.insert(pb.end(), file.begin() + 32, file.end());
    }
    PlainWriteFile(plain / pbName, pb);
    PlainWriteFile(plain / pitName, s->reference.at(pitName));
  };
  return c;
}

// The browser reading and decoding every picture of a fullflash, against extracting them.
Case BrowseCase(const std::string& model, const fs::path& fullflash, const fs::path& work) {
  auto s = std::make_shared<State>();
  auto browser = std::make_shared<PictureBrowser>();
  const fs::path plain = work / ("просмотр " + model + " база");
  const std::string gpf(Profile(model).gpf);
  Case c{"browse (decode all) " + model, 0, {}, {}, 150};
  c.kestrel.prepare = [=](int) {
    OpenedContext(*s, fullflash, model);
    browser->Clear();
  };
  c.kestrel.run = [=](int) {
    browser->OpenFullflash(s->ctx->settings.ffName, s->ctx->settings.layout);
  };
  c.kestrel.finish = [=](int) {
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < browser->size(); ++i) decoded += (*browser)[i].decoded ? 1 : 0;
    if (browser->size() != static_cast<std::size_t>(Profile(model).picnum) + 1 ||
        decoded != browser->size()) {
      throw CaseFailed{"browse " + model + ": not every picture decoded"};
    }
  };
  auto extract = std::make_shared<State>();
  c.baseline.prepare = [=](int) {
    FreshFolder(plain);
    OpenedContext(*extract, fullflash, model);
    extract->seam.AnswerPath(plain / ("xxx" + gpf));
  };
  c.baseline.run = [=](int) {
    RunCommandChecked("extract " + model, ExtractPictures, *extract->ctx, extract->seam,
                      kDoneFlash);
  };
  return c;
}

// Looking for the picture table of a 32 MiB fullflash around the model's startPIT (and working
// out the layout found), against reading the bytes looked at with one plain read.
Case FindTableCase(const std::string& model, const fs::path& fullflash, TableVerdict::Kind kind) {
  const ModelProfile& profile = Profile(model);
  WorkSettings settings;
  BenchSeam quiet;
  ApplyProfile(profile, settings, quiet);
  const PictureLayout layout = settings.layout;
  Case c{"find picture table " + model, 0, {}, {}, 5};
  c.kestrel.run = [=](int) {
    InputFile flash(fullflash);
    if (JudgePictureTable(flash, layout).kind != kind) {
      throw CaseFailed{c.name + ": the table is not where it should be found"};
    }
  };
  const std::size_t entrySize = profile.gpf == ".gpf" ? 8 : 12;
  const std::size_t length = 2 * kPictureTableReach + (profile.picnum + 3) * entrySize;
  c.baseline.run = [=](int) {
    Bytes bytes(length);
    const int fd = PlainOpenRead(fullflash);
    PlainReadAt(fd, std::uint64_t{layout.startPIT} - kPictureTableReach, bytes.data(),
                bytes.size());
    PlainClose(fd);
  };
  return c;
}

// A converter on one input, `repeat` times a sample into fresh files, since one run is short.
Case ConvertCase(std::string name, double goal, Outcome (*command)(AppContext&),
                 std::string_view doneMessage, const fs::path& input, const std::string& ext,
                 const fs::path& work, int repeat) {
  auto s = std::make_shared<State>();
  const fs::path out = work / (name + " Kestrel");
  const fs::path plain = work / (name + " база");
  Case c{std::move(name), goal, {}, {}};
  c.kestrel.prepare = [=](int) {
    FreshFolder(out);
    s->NewContext();
    for (int i = 0; i < repeat; ++i) {
      s->seam.AnswerPath(input);
      s->seam.AnswerPath(out / ("файл " + std::to_string(i) + ext));
    }
  };
  const std::string what = c.name;
  c.kestrel.run = [=](int) {
    for (int i = 0; i < repeat; ++i)
      RunCommandChecked(what, command, *s->ctx, s->seam, doneMessage);
  };
  c.kestrel.finish = KeepReference(s, out);
  c.baseline.prepare = [=](int) { FreshFolder(plain); };
  c.baseline.run = [=](int) {
    for (const auto& [fileName, bytes] : s->reference) {
      const Bytes in = PlainReadWhole(input);
      PlainWriteFile(plain / fileName, bytes);
    }
  };
  return c;
}

// Every picture file of an extracted folder exported as PNG, against reading each picture
// file and writing the same PNG bytes.
Case PngFolderCase(const std::string& model, const fs::path& pictures, const fs::path& work) {
  auto s = std::make_shared<State>();
  const fs::path out = work / ("PNG " + model);
  const fs::path plain = work / ("PNG " + model + " база");
  Case c{"png folder " + model, 3.0, {}, {}};
  c.kestrel.prepare = [=](int) { FreshFolder(out); };
  c.kestrel.run = [=](int) {
    const FolderReport report = ExportFolderToPng(s->seam, pictures, out);
    if (!report.failures.empty() || report.written != report.inputs) {
      throw CaseFailed{c.name + ": " + std::to_string(report.failures.size()) + " files failed"};
    }
  };
  c.kestrel.finish = KeepReference(s, out);
  c.baseline.prepare = [=](int) { FreshFolder(plain); };
  c.baseline.run = [=](int) {
    for (const auto& [name, png] : s->reference) {
      const Bytes in = PlainReadWhole(
          pictures / fs::path(name).replace_extension(std::string(Profile(model).gpf)));
      PlainWriteFile(plain / name, png);
    }
  };
  return c;
}

// Every PNG of such a folder imported back, against reading each PNG and writing the same
// picture bytes. Over a copy of the extracted pictures, each PNG takes its picture's type and
// kind; into an empty folder, all are 16-bit GPF files (`type`).
Case ImportFolderCase(const std::string& model, const fs::path& pictures, const fs::path& work,
                      std::optional<std::uint8_t> type) {
  auto s = std::make_shared<State>();
  const std::string what = type ? " (new files)" : "";
  const fs::path pngs = work / ("PNG для импорта " + model);
  const fs::path out = work / ("импорт " + model + what);
  const fs::path plain = work / ("импорт " + model + what + " база");
  const auto originals = std::make_shared<std::map<std::string, Bytes>>();
  Case c{"import folder " + model + what, 3.0, {}, {}};
  c.kestrel.prepare = [=](int sample) {
    if (sample < 0) {
      FreshFolder(pngs);
      ExportFolderToPng(s->seam, pictures, pngs);
      if (!type) *originals = ReadFolder(pictures);
    }
    FreshFolder(out);
    WriteFolder(out, *originals);
  };
  c.kestrel.run = [=](int) {
    const FolderReport report = ImportFolder(s->seam, pngs, out, type);
    if (!report.failures.empty() || report.written != report.inputs) {
      throw CaseFailed{c.name + ": " + std::to_string(report.failures.size()) + " files failed"};
    }
  };
  c.kestrel.finish = KeepReference(s, out);
  c.baseline.prepare = [=](int) {
    FreshFolder(plain);
    WriteFolder(plain, *originals);
  };
  c.baseline.run = [=](int) {
    for (const auto& [name, picture] : s->reference) {
      const Bytes in = PlainReadWhole(pngs / fs::path(name).replace_extension(".png"));
      PlainWriteFile(plain / name, picture);
    }
  };
  return c;
}

// Every PNG imported over the extracted pictures they came from, against the same decoding and
// encoding with each picture file overwritten in place: what replacing the files costs.
Case ImportOverCase(const std::string& model, const fs::path& pictures, const fs::path& work) {
  auto s = std::make_shared<State>();
  const fs::path pngs = work / ("PNG для импорта поверх " + model);
  const fs::path out = work / ("импорт поверх " + model);
  const fs::path plain = work / ("импорт поверх " + model + " база");
  auto originals = std::make_shared<std::map<std::string, Bytes>>();
  Case c{"import over extracted " + model, 1.5, {}, {}};
  c.kestrel.prepare = [=](int sample) {
    if (sample < 0) {
      FreshFolder(pngs);
      ExportFolderToPng(s->seam, pictures, pngs);
      *originals = ReadFolder(pictures);
      FreshFolder(out);
      WriteFolder(out, *originals);
      FreshFolder(plain);
      WriteFolder(plain, *originals);
    }
  };
  c.kestrel.run = [=](int) {
    const FolderReport report = ImportFolder(s->seam, pngs, out, std::nullopt);
    if (!report.failures.empty() || report.written != report.inputs) {
      throw CaseFailed{c.name + ": " + std::to_string(report.failures.size()) + " files failed"};
    }
  };
  c.baseline.run = [=](int) {
    for (const auto& [name, picture] : *originals) {
      const RgbaImage image = LoadImage(pngs / fs::path(name).replace_extension(".png"));
      const Bytes file = EncodePictureFile(image, picture[24], kGpf2Magic, picture[25]);
      PlainWriteFile(plain / name, file);
    }
  };
  return c;
}

Case PatchCase(const fs::path& patch, const fs::path& work) {
  auto s = std::make_shared<State>();
  const fs::path out = work / "патч";
  const fs::path plain = work / "патч база";
  Case c{"SPC3 patch, " + std::to_string(kPatchPictures) + " pictures", 1.5, {}, {}};
  c.kestrel.prepare = [=](int) {
    FreshFolder(out);
    s->NewContext();
    s->seam.AnswerPath(patch);
    s->seam.AnswerPath(out / "xxx.gpf");
  };
  c.kestrel.run = [=](int) {
    RunCommandChecked(c.name, ConvertSpc3Patch, *s->ctx, s->seam, kDoneConvert);
  };
  c.kestrel.finish = KeepReference(s, out);
  c.baseline.prepare = [=](int) { FreshFolder(plain); };
  c.baseline.run = [=](int) {
    const Bytes in = PlainReadWhole(patch);
    WriteFolder(plain, s->reference);
  };
  return c;
}

// The file written with one call and flushed to the disk before it is closed.
void PlainWriteFlushed(const fs::path& path, const Bytes& bytes) {
#ifndef _WIN32
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0 || ::close(fd) != 0) {
    std::fprintf(stderr, "kestrel-bench: cannot write %s\n", path.string().c_str());
    std::abort();
  }
#else
  PlainWriteFile(path, bytes);
#endif
}

// Writing pictures back with the picture block laid out anew (kestrel-cli write --relayout):
// picture 12 of the E71 pictures grown past its place, no free flash. The baseline copies the
// fullflash: the least a command that writes a new fullflash does; `flushed`: and flushes the
// copy to the disk, as the command flushes its outputs.
Case RelayoutCase(const fs::path& fullflash, const fs::path& pictures, const fs::path& work,
                  bool flushed) {
  auto s = std::make_shared<State>();
  const fs::path out = work / "новый E71.bin";
  const fs::path plain = work / "копия E71.bin";
  Case c{flushed ? "write --relayout E71 (flushed copy)" : "write --relayout E71", 2.0, {}, {}};
  c.kestrel.prepare = [=](int) {
    std::error_code ignored;
    fs::remove(out, ignored);
    fs::path patch = out;
    fs::remove(patch.replace_extension(".vkp"), ignored);
    OpenedContext(*s, fullflash, "E71");
    s->seam.AnswerPath(pictures);
    s->seam.AnswerPath(out);
  };
  c.kestrel.run = [=](int) {
    s->seam.Reset();
    WriteOptions options;
    options.relayout = Relayout::kYes;
    const Outcome outcome = WritePicturesToFullflash(*s->ctx, options);
    if (outcome != Outcome::kDone || s->seam.messages().empty() ||
        !s->seam.messages().back().starts_with(kDoneFlash)) {
      std::string text = c.name + ": the command did not end as expected";
      for (const auto& message : s->seam.messages()) text += "; message: " + message;
      throw CaseFailed{text};
    }
  };
  c.baseline.prepare = [=](int) {
    std::error_code ignored;
    fs::remove(plain, ignored);
  };
  c.baseline.run = [=](int) {
    if (flushed) {
      PlainWriteFlushed(plain, PlainReadWhole(fullflash));
    } else {
      PlainWriteFile(plain, PlainReadWhole(fullflash));
    }
  };
  return c;
}

// --- kestrel-cli as a process -------------------------------------------------------------

struct ProcessResult {
  double medianMs = 0;
  double peakMiB = 0;  // the largest resident size any run reached
};

#ifndef _WIN32
constexpr const char* kTimeProgram = "/usr/bin/time";

// Runs `args` with its output thrown away; gives the wall time and, through /usr/bin/time, the
// peak resident size in MiB (0 without it). The peak cannot come from this process's own
// wait: a child started by posix_spawn shares this process's memory until it runs the program,
// and its peak would count the benchmark's fixtures.
std::optional<std::pair<double, double>> RunProcess(std::vector<std::string> args,
                                                    const fs::path& peakFile) {
  const bool timed = fs::exists(kTimeProgram);
  if (timed) {
    args.insert(args.begin(), {kTimeProgram, "-f", "%M", "-o", peakFile.string()});
  }
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return std::nullopt;
  const auto stop = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  double peakMiB = 0;
  if (timed) {
    const Bytes text = PlainReadWhole(peakFile);
    peakMiB = std::atof(std::string(text.begin(), text.end()).c_str()) / 1024.0;  // KiB
  }
  return std::pair{std::chrono::duration<double, std::milli>(stop - start).count(), peakMiB};
}
#endif

// kestrel-cli run with `args` as a process, `prepare` before each run (to clear its outputs):
// the median time of the measured runs (one more runs first, unmeasured) and the peak resident
// memory of all.
std::optional<ProcessResult> TimeCli(const std::vector<std::string>& args,
                                     const std::function<void()>& prepare, const fs::path& work,
                                     const Options& options) {
#ifdef _WIN32
  (void)args, (void)prepare, (void)work, (void)options;
  return std::nullopt;
#else
  std::vector<double> times;
  ProcessResult result;
  for (int run = -1; run < options.runs; ++run) {
    prepare();
    if (options.flush) FlushFileSystem();
    const auto measured = RunProcess(args, work / "peak.txt");
    if (!measured) return std::nullopt;
    if (run >= 0) times.push_back(measured->first);
    result.peakMiB = std::max(result.peakMiB, measured->second);
  }
  result.medianMs = Median(times);
  return result;
#endif
}

// kestrel-cli write --relayout, as RelayoutCase runs it.
std::optional<ProcessResult> TimeCliRelayout(const fs::path& cli, const Fixtures& f,
                                             const fs::path& work, const Options& options) {
  const fs::path out = work / "kestrel-cli write.bin";
  fs::path patch = out;
  patch.replace_extension(".vkp");
  return TimeCli({cli.string(), "write", f.e71Room.string(), f.e71Grown.string(), out.string(),
                  "--relayout"},
                 [&] {
                   std::error_code ignored;
                   fs::remove(out, ignored);
                   fs::remove(patch, ignored);
                 },
                 work, options);
}

std::optional<ProcessResult> TimeCliExtract(const fs::path& cli, const fs::path& fullflash,
                                            const fs::path& work, const Options& options) {
  const fs::path out = work / "kestrel-cli extract";
  return TimeCli({cli.string(), "extract", fullflash.string(), out.string()},
                 [&] { FreshFolder(out); }, work, options);
}

// A patch of `count` pictures of 255 x 255 4-byte pixels in literal packets (260 KB each,
// about 1 MB of patch text), each at its own address, written as MakePatch writes its lines;
// then `commentMiB` MiB of comment lines, as a patch with long notes has.
void WriteLargePatch(const fs::path& path, int count, int commentMiB) {
  Bytes data;
  for (int packet = 0; packet < 508; ++packet) {
    data.push_back(0x80);  // 128 literal pixels
    for (int i = 0; i < 128 * 4; ++i) data.push_back(static_cast<std::uint8_t>(packet + i));
  }
  data.insert(data.end(), {0xFF, 0x22, 0x22, 0x22, 0x22, 0x0F, 0x0F});  // the last pixel, end
  std::string text = "; a large patch for the benchmarks\r\n\r\n";
  for (int n = 0; n < count; ++n) {
    const std::uint32_t address = 0xA1000000u + 0x40000u * static_cast<std::uint32_t>(n);
    text += "; ##### Picture " + std::to_string(n) + " #####\r\n";
    text +=
        HexText(0xA0F80024u + 8u * static_cast<std::uint32_t>(n)) + ": 0000000000000000 FFFF8A00";
    for (int shift = 0; shift < 32; shift += 8)
      text += Hex2(static_cast<std::uint8_t>(address >> shift));
    text += "\r\n; data\r\n";
    for (std::size_t at = 0; at < data.size(); at += 16) {
      const std::size_t take = std::min<std::size_t>(16, data.size() - at);
      text += HexText(address + static_cast<std::uint32_t>(at)) + ": " +
              std::string(2 * take, 'F') + " ";
      for (std::size_t i = 0; i < take; ++i) text += Hex2(data[at + i]);
      text += "\r\n";
    }
    text += "\r\n";
  }
  const std::string comment = "; " + std::string(60, '-') + "\r\n";
  for (std::size_t written = 0; written < (std::size_t{1} << 20) * commentMiB;
       written += comment.size()) {
    text += comment;
  }
  PlainWriteFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// kestrel-cli spc3 of a patch into a fresh folder.
std::optional<ProcessResult> TimeCliSpc3(const fs::path& cli, const fs::path& patch,
                                         const fs::path& work, const Options& options) {
  const fs::path out = work / "kestrel-cli spc3";
  return TimeCli({cli.string(), "spc3", patch.string(), out.string()},
                 [&] { FreshFolder(out); }, work, options);
}

// Time and peak memory of kestrel-cli spc3 against the patch's size: the peak stays within a
// few times the patch (the patch is read whole; the pictures' data are views of its bytes).
void PrintCliSpc3(const fs::path& cli, const fs::path& work, const Options& options) {
  if (!options.only.empty() &&
      std::string("kestrel-cli spc3").find(options.only) == std::string::npos) {
    return;
  }
  struct Size {
    int pictures;
    int commentMiB;
  };
  for (const Size size : {Size{10, 0}, Size{40, 0}, Size{160, 0}, Size{10, 50}}) {
    const fs::path patch = work / "большой патч.vkp";
    WriteLargePatch(patch, size.pictures, size.commentMiB);
    const double patchMiB = static_cast<double>(fs::file_size(patch)) / (1024.0 * 1024.0);
    const std::string name =
        "kestrel-cli spc3, " + std::to_string(size.pictures) + " pictures" +
        (size.commentMiB > 0 ? " and " + std::to_string(size.commentMiB) + " MiB of comments"
                             : std::string());
    std::fprintf(stderr, "%s ...\n", name.c_str());
    const auto r = TimeCliSpc3(cli, patch, work, options);
    if (!r) {
      std::printf("%s: failed\n", name.c_str());
    } else if (r->peakMiB <= 0) {
      std::printf("%s: median %.3f ms, peak not measured (no /usr/bin/time)\n", name.c_str(),
                  r->medianMs);
    } else {
      std::printf(
          "%s (patch %.1f MiB): median %.3f ms, peak resident %.1f MiB, %.2fx the patch "
          "(goal under 3)%s\n",
          name.c_str(), patchMiB, r->medianMs, r->peakMiB, r->peakMiB / patchMiB,
          r->peakMiB > 3 * patchMiB ? "  over" : "");
    }
    fs::remove(patch);
    fs::remove_all(work / "kestrel-cli spc3");
  }
}

// --- Main -------------------------------------------------------------------------------

void PrintTable(const std::vector<Result>& results, const Options& options) {
  std::printf("\n%-28s %12s %12s %7s %6s\n", "case", "Kestrel ms", "baseline ms", "ratio", "goal");
  for (const Result& r : results) {
    if (!r.failure.empty()) {
      std::printf("%-28s failed: %s\n", r.name.c_str(), r.failure.c_str());
      continue;
    }
    const double ratio = r.kestrel / r.baseline;
    if (r.goalMs > 0) {
      std::printf("%-28s %12.3f %12.3f %7.2f %4.0fms%s\n", r.name.c_str(), r.kestrel, r.baseline,
                  ratio, r.goalMs, r.kestrel > r.goalMs ? "  over" : "");
      continue;
    }
    std::printf("%-28s %12.3f %12.3f %7.2f %6.1f%s\n", r.name.c_str(), r.kestrel, r.baseline, ratio,
                r.goal, ratio > r.goal ? "  over" : "");
  }
  std::printf("(medians of %d interleaved runs each%s)\n", options.runs,
              options.flush ? "; the file system flushed before every run" : "");
}

// The status updates of one extraction of E71 through the bench seam.
std::size_t CountExtractUpdates(const Fixtures& f, const fs::path& work) {
  State s;
  const fs::path out = work / "счёт";
  FreshFolder(out);
  OpenedContext(s, f.e71, "E71");
  s.seam.AnswerPath(out / "xxx.gpf2");
  RunCommandChecked("extract E71", ExtractPictures, *s.ctx, s.seam, kDoneFlash);
  return s.seam.statusUpdates();
}

int WindowMain(const char* program, const Fixtures& f, const fs::path& work,
               const Options& options) {
#ifdef KESTREL_BENCH_WINDOW
  std::size_t updates = 0;
  try {
    updates = CountExtractUpdates(f, work);
  } catch (const CaseFailed& failed) {
    std::fprintf(stderr, "kestrel-bench: %s\n", failed.what.c_str());
    return 3;
  }
  std::fprintf(stderr, "window extract E71 ...\n");
  // Qt sees only the program name, none of the benchmark's own arguments.
  int qtArgc = 1;
  char* qtArgv[] = {const_cast<char*>(program), nullptr};
  const auto r = MeasureWindow(qtArgc, qtArgv, f.e71, work, options.runs, options.flush);
  if (!r) return 3;
  const double perUpdate = (r->windowMs - r->cliMs) / static_cast<double>(updates);
  std::printf("\n%-40s %12.3f ms\n", ("window extract E71 (" + r->platform + ")").c_str(),
              r->windowMs);
  std::printf("%-40s %12.3f ms\n", "kestrel-cli seam extract E71", r->cliMs);
  std::printf("%-40s %12zu\n", "status updates", updates);
  std::printf("%-40s %12.4f ms  (goal 0.15)%s\n", "per status update, (window - CLI) / updates",
              perUpdate, perUpdate > 0.15 ? "  over" : "");
  std::printf("(medians of %d interleaved runs each)\n", options.runs);
  return 0;
#else
  (void)program, (void)f, (void)work, (void)options;
  std::fprintf(stderr, "kestrel-bench: built without the window (KESTREL_BUILD_UI=OFF)\n");
  return 2;
#endif
}

int Usage() {
  std::fprintf(stderr,
               "usage: kestrel-bench [--runs N] [--only TEXT] [--no-flush] [--work DIR] "
               "[--cli KESTREL-CLI] [--window]\n");
  return 2;
}

int Main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      options.runs = std::atoi(argv[++i]);
    } else if (arg == "--only" && i + 1 < argc) {
      options.only = argv[++i];
    } else if (arg == "--no-flush") {
      options.flush = false;
    } else if (arg == "--work" && i + 1 < argc) {
      options.work = argv[++i];
    } else if (arg == "--cli" && i + 1 < argc) {
      options.cli = argv[++i];
    } else if (arg == "--window") {
      options.window = true;
    } else {
      return Usage();
    }
  }
  if (options.runs < 5) {
    std::fprintf(stderr, "kestrel-bench: at least 5 runs\n");
    return 2;
  }

  std::unique_ptr<testing::TempDir> temp;
  fs::path work = options.work;
  if (work.empty()) {
    temp = std::make_unique<testing::TempDir>();
    work = temp->path();
  } else {
    fs::create_directories(work);
  }
  std::fprintf(stderr, "fixtures in %s\n", work.string().c_str());
  const Fixtures f = MakeFixtures(work);
  if (options.window) return WindowMain(argv[0], f, work, options);

  std::size_t extractUpdates = 0;
  std::vector<Case> cases;
  cases.push_back(ExtractCase("E71", f.e71, work, &extractUpdates));
  cases.push_back(ExtractCase("C75", f.c75, work, nullptr));
  cases.push_back(MovedExtractCase("C75", f.c75, f.c75MovedPictures, work));
  cases.push_back(ReExtractCase("E71", f.e71, work));
  cases.push_back(BrowseCase("E71", f.e71, work));
  cases.push_back(SavePitPbCase("E71", f.e71, work));
  cases.push_back(SavePitPbCase("C75", f.c75, work));
  cases.push_back(FindTableCase("E71", f.e71, TableVerdict::Kind::kModel));
  cases.push_back(FindTableCase("S75", f.s75Moved, TableVerdict::Kind::kFound));
  cases.push_back(BuildCase("E71", f.e71Pictures, work));
  cases.push_back(BuildCase("C75", f.c75Pictures, work));
  cases.push_back(PngFolderCase("E71", f.e71Pictures, work));
  cases.push_back(ImportFolderCase("E71", f.e71Pictures, work, std::nullopt));
  cases.push_back(ImportFolderCase("E71", f.e71Pictures, work, kType16Bit));
  cases.push_back(ImportOverCase("E71", f.e71Pictures, work));
  cases.push_back(PatchCase(f.patch, work));
  cases.push_back(RelayoutCase(f.e71Room, f.e71Grown, work, false));
  cases.push_back(RelayoutCase(f.e71Room, f.e71Grown, work, true));
  cases.push_back(ConvertCase("GPF -> GPF2 255x255 (x20)", 1.5, ConvertGpfKind, kDoneConvert, f.gpf,
                              ".gpf2", work, 20));
  cases.push_back(ConvertCase("GPF2 -> GPF 255x255 (x20)", 1.5, ConvertGpfKind, kDoneConvert,
                              f.gpf2, ".gpf", work, 20));
  cases.push_back(ConvertCase("GPF -> BMP 255x255 (x20)", 1.5, ConvertGpfToBmp, kDoneConvert, f.gpf,
                              ".bmp", work, 20));

  std::vector<Result> results;
  for (const Case& c : cases) {
    if (!options.only.empty() && c.name.find(options.only) == std::string::npos) continue;
    std::fprintf(stderr, "%s ...\n", c.name.c_str());
    results.push_back(Measure(c, options));
  }
  PrintTable(results, options);
  if (extractUpdates > 0) {
    std::printf("status updates in extract E71: %zu\n", extractUpdates);
  }
  if (!options.cli.empty()) {
    std::fprintf(stderr, "kestrel-cli extract E71 ...\n");
    const auto cli = TimeCliExtract(options.cli, f.e71, work, options);
    if (cli) {
      std::printf("kestrel-cli extract E71 as a process: median %.3f ms, peak resident ",
                  cli->medianMs);
      if (cli->peakMiB > 0) {
        std::printf("%.1f MiB (goal under 40)\n", cli->peakMiB);
      } else {
        std::printf("not measured (no /usr/bin/time)\n");
      }
    } else {
      std::printf("kestrel-cli extract E71 as a process: failed\n");
    }
    std::fprintf(stderr, "kestrel-cli write --relayout E71 ...\n");
    const auto relayout = TimeCliRelayout(options.cli, f, work, options);
    const double flashMiB = static_cast<double>(fs::file_size(f.e71Room)) / (1024.0 * 1024.0);
    if (relayout && relayout->peakMiB > 0) {
      std::printf(
          "kestrel-cli write --relayout E71 as a process: median %.3f ms, peak resident %.1f MiB "
          "(goal under %.1f, twice the fullflash)\n",
          relayout->medianMs, relayout->peakMiB, 2 * flashMiB);
    } else {
      std::printf("kestrel-cli write --relayout E71 as a process: %s\n",
                  relayout ? "peak not measured (no /usr/bin/time)" : "failed");
    }
    PrintCliSpc3(options.cli, work, options);
  }
  return 0;
}

}  // namespace
}  // namespace kestrel::bench

int main(int argc, char** argv) { return kestrel::bench::Main(argc, argv); }

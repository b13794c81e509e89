#include "convert/picture_folders.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "convert/convert_texts.h"
#include "convert/image_codec.h"
#include "convert/picture_decoder.h"
#include "convert/picture_encoder.h"
#include "convert/picture_file.h"
#include "core/ascii.h"
#include "core/codecs.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFilePrefix = convert_text::kFilePrefix;
constexpr std::string_view kUnknownType = ": неизвестный тип картинки 0x";
constexpr std::string_view kKnownTypes =
    " (известны 0x01, 0x05, 0x07, 0x08, 0x0A, 0x85, 0x87, 0x88, 0x8A)";
constexpr std::string_view kEmptySuffix = convert_text::kNoPixels;
constexpr std::string_view kCannotList = "Не удалось прочитать папку ";
constexpr std::string_view kCannotMake = "Не удалось создать папку ";
constexpr std::string_view kFolderPrefix = "В папке ";
constexpr std::string_view kNoPictures = " нет файлов GPF и GPF2";
constexpr std::string_view kNoImages = " нет картинок PNG и BMP";
constexpr std::string_view kSameOutput = ": в тот же файл уже пишется ";
constexpr std::string_view kOntoItself = ": результат пришёлся бы на сам этот файл";
constexpr std::string_view kTwoPictures = ": в папке вывода две картинки того же имени, ";
constexpr std::string_view kAnd = " и ";
constexpr std::string_view kNoTarget =
    ": в папке вывода нет картинки того же имени, а тип не задан";
constexpr std::string_view kUnknownTarget = ": тип не задан, а у картинки ";
constexpr std::string_view kUnknownTargetType = " тип неизвестен (0x";

// A picture's stem as files are matched by it: without regard to ASCII case ("00C" is "00c"),
// as Windows names them.
std::string StemKey(const fs::path& path) { return LowerAscii(PathText(path.stem())); }

std::string FileMessage(const fs::path& path, std::string_view what) {
  return std::string(kFilePrefix) + PathText(path) + std::string(what);
}

// The regular files of a folder whose extension is one of `extensions`, in name order.
std::vector<fs::path> FilesOf(const fs::path& folder,
                              std::initializer_list<std::string_view> extensions) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  std::vector<fs::path> files;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored)) continue;
    const std::string extension = LowerExtension(it->path());
    if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
      files.push_back(it->path());
    }
  }
  if (error) throw KestrelError(std::string(kCannotList) + PathText(folder));
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  return files;
}

void MakeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder, error))
    throw KestrelError(std::string(kCannotMake) + PathText(folder));
}

// One file to write from one input.
struct Job {
  fs::path input;
  fs::path output;
  std::uint8_t type = 0;
  std::string_view magic;
  std::uint8_t second = 0;  // second byte of pType
};

// Runs each job, catching its failure, once one warning about the files the jobs replace has
// been given and not refused.
template <typename Make>
void RunJobs(UserSeam& seam, const fs::path& outFolder, const std::vector<Job>& all,
             FolderReport& report, Make make) {
  // An output that is its own input (through a link) would lose the input: not written.
  std::vector<Job> jobs;
  for (const Job& job : all) {
    if (IsSameFile(job.input, job.output)) {
      report.failures.push_back(FileMessage(job.input, kOntoItself));
    } else {
      jobs.push_back(job);
    }
  }
  std::vector<std::string> replaced;
  for (const Job& job : jobs) {
    if (ExistsLongerThan2Bytes(job.output)) replaced.push_back(PathText(job.output.filename()));
  }
  if (!ConfirmOverwrite(seam, outFolder, replaced)) {
    report.refused = true;
    return;
  }
  // The files written take their names together at the end, flushed in one pass when any
  // replaces a file; a job that fails leaves the others' files in the group.
  OutputGroup outputs;
  for (const Job& job : jobs) {
    try {
      const Bytes bytes = make(job);
      outputs.Add(job.output, bytes.data(), bytes.size());
    } catch (const KestrelError& e) {
      report.failures.emplace_back(e.what());
    }
  }
  outputs.Commit();
  report.written = outputs.size();
}

// Drops a job whose output an earlier job already writes, with a failure naming both.
bool ClaimOutput(std::map<fs::path, fs::path>& claimed, const Job& job, FolderReport& report) {
  const auto [it, fresh] = claimed.emplace(job.output, job.input);
  if (!fresh) {
    report.failures.push_back(FileMessage(job.input, std::string(kSameOutput) +
                                                         PathText(job.output) + " (" +
                                                         PathText(it->second.filename()) + ")"));
  }
  return fresh;
}

}  // namespace

std::string LowerExtension(const fs::path& path) { return LowerAscii(PathText(path.extension())); }

Bytes PictureToPng(const Bytes& file, const fs::path& path) {
  const auto picture = DecodeRawPicture(file);
  if (!picture) {
    // A file shorter than a header has been refused by ReadPictureFile.
    const std::uint8_t type =
        file.size() >= kGpfHeaderSize ? ParseGpfHeader(file.data()).pType[0] : 0;
    throw KestrelError(
        FileMessage(path, std::string(kUnknownType) + HexText(type, 2) + std::string(kKnownTypes)));
  }
  if (picture->width == 0 || picture->height == 0) {
    throw KestrelError(FileMessage(path, kEmptySuffix));
  }
  return EncodePng(PictureToRgba(*picture));
}

FolderReport ExportFolderToPng(UserSeam& seam, const fs::path& folder, const fs::path& outFolder) {
  const auto pictures = FilesOf(folder, {".gpf", ".gpf2"});
  if (pictures.empty()) {
    throw KestrelError(std::string(kFolderPrefix) + PathText(folder) + std::string(kNoPictures));
  }
  MakeFolder(outFolder);
  FolderReport report;
  report.inputs = pictures.size();
  std::vector<Job> jobs;
  std::map<fs::path, fs::path> claimed;
  for (const fs::path& picture : pictures) {
    Job job;
    job.input = picture;
    job.output = outFolder / picture.stem().concat(".png");
    if (ClaimOutput(claimed, job, report)) jobs.push_back(job);
  }
  RunJobs(seam, outFolder, jobs, report,
          [](const Job& job) { return PictureToPng(ReadPictureFile(job.input), job.input); });
  return report;
}

FolderReport ImportFolder(UserSeam& seam, const fs::path& folder, const fs::path& outFolder,
                          std::optional<std::uint8_t> type) {
  const auto images = FilesOf(folder, {".png", ".bmp"});
  if (images.empty()) {
    throw KestrelError(std::string(kFolderPrefix) + PathText(folder) + std::string(kNoImages));
  }
  MakeFolder(outFolder);
  std::map<std::string, std::vector<fs::path>> targets;  // picture files of outFolder by stem
  std::size_t gpf2Files = 0;
  const auto present = FilesOf(outFolder, {".gpf", ".gpf2"});
  for (const fs::path& picture : present) {
    targets[StemKey(picture)].push_back(picture);
    if (LowerExtension(picture) == ".gpf2") ++gpf2Files;
  }
  // A new picture takes the kind of the folder's pictures when they are all GPF2 (the folder
  // of a GPF2 model, whose build looks for .gpf2 names), GPF else.
  const bool newAsGpf2 = !present.empty() && gpf2Files == present.size();
  const std::string newExtension = newAsGpf2 ? ".gpf2" : ".gpf";
  const std::string_view newMagic = newAsGpf2 ? kGpf2Magic : kGpfMagic;

  FolderReport report;
  report.inputs = images.size();
  std::set<fs::path> replacing;  // outputs that are picture files already
  std::vector<Job> jobs;
  std::map<fs::path, fs::path> claimed;
  for (const fs::path& image : images) {
    try {
      Job job{image, outFolder / image.stem().concat(newExtension), type.value_or(0), newMagic, 0};
      const auto found = targets.find(StemKey(image));
      if (found != targets.end() && found->second.size() > 1) {
        throw KestrelError(
            FileMessage(image, std::string(kTwoPictures) + PathText(found->second[0].filename()) +
                                   std::string(kAnd) + PathText(found->second[1].filename())));
      }
      if (found != targets.end()) {
        const fs::path& target = found->second.front();
        replacing.insert(target);
        const GpfHeader header = ParseGpfHeader(ReadPictureFile(target).data());
        job.output = target;
        job.magic = IsGpfMagic(header.gpfType) ? kGpfMagic : kGpf2Magic;
        job.second = header.pType[1];
        if (!type) {
          job.type = header.pType[0];
          if (!IsKnownPictureType(job.type)) {
            throw KestrelError(FileMessage(image, std::string(kUnknownTarget) + PathText(target) +
                                                      std::string(kUnknownTargetType) +
                                                      HexText(job.type, 2) + ")"));
          }
        }
      } else if (!type) {
        throw KestrelError(FileMessage(image, kNoTarget));
      }
      if (ClaimOutput(claimed, job, report)) jobs.push_back(job);
    } catch (const KestrelError& e) {
      report.failures.emplace_back(e.what());
    }
  }
  const auto encode = [](const Job& job) {
    return EncodePictureFile(LoadImage(job.input), job.type, job.magic, job.second);
  };
  // A picture whose image shows what it shows already stays as it is, byte for byte, and is
  // neither warned about nor written.
  std::erase_if(jobs, [&](const Job& job) {
    if (!replacing.contains(job.output)) return false;
    try {
      if (!ShowsTheSame(ReadPictureFile(job.output), encode(job))) return false;
      ++report.kept;
    } catch (const KestrelError& e) {
      report.failures.emplace_back(e.what());
    }
    return true;
  });
  RunJobs(seam, outFolder, jobs, report, encode);
  return report;
}

}  // namespace kestrel

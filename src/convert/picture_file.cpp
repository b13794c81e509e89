#include "convert/picture_file.h"

#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace {

constexpr std::string_view kFilePrefix = "Файл ";
constexpr std::string_view kTooShortSuffix = " слишком короткий для файла GPF";

}  // namespace

Bytes ReadPictureFile(const std::filesystem::path& path) {
  Bytes bytes = ReadWholeFile(path);
  if (bytes.size() < kGpfHeaderSize) {
    throw KestrelError(std::string(kFilePrefix) + PathText(path) + std::string(kTooShortSuffix));
  }
  return bytes;
}

std::string ProposedName(const std::filesystem::path& input, std::string_view extension) {
  return PathText(input.stem()) + std::string(extension);
}

Outcome SaveConverted(UserSeam& seam, const std::filesystem::path& output, std::string_view done,
                      const std::function<void(OutputFile&)>& write) {
  const auto out = OpenOutputFile(seam, output, PathText(output));
  if (!out) return Outcome::kCancelled;
  write(*out);
  out->Commit();
  seam.ShowMessage(done);
  return Outcome::kDone;
}

Outcome SaveConverted(UserSeam& seam, const std::filesystem::path& output, std::string_view done,
                      const Bytes& file) {
  return SaveConverted(seam, output, done, [&file](OutputFile& out) { out.Write(file); });
}

}  // namespace kestrel

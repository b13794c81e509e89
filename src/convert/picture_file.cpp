/*
 * Reads picture files whole, within the length their own header allows, and gives converters one
 * shared way to write a result. SaveConverted compares output with input before anything is
 * opened, since opening comes with the overwrite warning and writing would replace the source. The
 * overload that takes bytes wraps them in a writer and goes down the same path, so both keep one
 * order: compare, open, write, commit, message.
 */
#include "convert/picture_file.h"

#include <string>
#include <string_view>

#include "convert/convert_texts.h"
#include "core/errors.h"
#include "core/file_io.h"
#include "core/overwrite_warning.h"
#include "formats/gpf_header.h"
#include "formats/picture_type.h"

namespace kestrel {

namespace {

constexpr std::string_view kFilePrefix = convert_text::kFilePrefix;
constexpr std::string_view kTooShortSuffix = " слишком короткий для файла GPF";
constexpr std::string_view kTooLongSuffix = " слишком длинный для файла GPF";
constexpr std::string_view kOutputIsInput = "Результат нельзя записать поверх исходного файла ";
constexpr std::string_view kChooseAnother = ": выберите другое имя.";

}  // namespace

Bytes ReadPictureFile(const std::filesystem::path& path) {
  InputFile file(path);
  // Only the header is read at first. A shorter result means the file ends inside it, so the parse
  // below is reached only with a full header.
  const Bytes header = file.ReadAt(0, kGpfHeaderSize);
  if (header.size() < kGpfHeaderSize) {
    throw KestrelError(std::string(kFilePrefix) + PathText(path) + std::string(kTooShortSuffix));
  }
  // Its header tells how long it can be; anything longer is refused before it is read.
  if (file.size() > MaxPictureFileSize(ParseGpfHeader(header.data()).pType[0])) {
    throw KestrelError(std::string(kFilePrefix) + PathText(path) + std::string(kTooLongSuffix));
  }
  return file.ReadAt(0, static_cast<std::size_t>(file.size()));
}

std::string ProposedName(const std::filesystem::path& input, std::string_view extension) {
  return PathText(input.stem()) + std::string(extension);
}

std::string OutputIsInputMessage(const std::filesystem::path& input) {
  return std::string(kOutputIsInput) + PathText(input) + std::string(kChooseAnother);
}

Outcome SaveConverted(UserSeam& seam, const std::filesystem::path& input,
                      const std::filesystem::path& output, std::string_view done,
                      const std::function<void(OutputFile&)>& write) {
  // The input is read whole by now, but replacing it would lose it.
  if (IsSameFile(input, output)) {
    seam.ShowMessage(OutputIsInputMessage(input));
    return Outcome::kStopped;
  }
  const auto out = OpenOutputFile(seam, output, PathText(output));
  if (!out) return Outcome::kCancelled;
  write(*out);
  // Commit follows write, so an exception thrown there leaves the output uncommitted, and comes
  // before the message, so success is told only of a committed file.
  out->Commit();
  seam.ShowMessage(done);
  return Outcome::kDone;
}

Outcome SaveConverted(UserSeam& seam, const std::filesystem::path& input,
                      const std::filesystem::path& output, std::string_view done,
                      const Bytes& file) {
  return SaveConverted(seam, input, output, done, [&file](OutputFile& out) { out.Write(file); });
}

}  // namespace kestrel

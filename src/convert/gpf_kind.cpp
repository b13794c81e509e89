#include "convert/convert_commands.h"
#include "convert/convert_texts.h"
#include "convert/picture_file.h"
#include "core/file_io.h"
#include "formats/gpf_header.h"

namespace kestrel {

namespace {

constexpr std::string_view kOpenTitle = convert_text::kGpfOpenTitle;
constexpr std::string_view kOpenFilter = convert_text::kPictureFilesFilter;
constexpr std::string_view kOpenName = convert_text::kOpenName;
constexpr std::string_view kSaveTitle = "Выбирете файл GPF для сохранения:";
constexpr std::string_view kGpfFilter = "Graphic Patch File (*.gpf)|*.gpf";
constexpr std::string_view kGpf2Filter = "Graphic Patch File 2(*.gpf2)|*.gpf2";
constexpr std::string_view kDoneMessage = convert_text::kDone;

}  // namespace

Outcome ConvertGpfKind(AppContext& ctx) {
  return RunCommand(ctx, [&ctx] {
    UserSeam& seam = ctx.seam;
    const auto inputPath = seam.OSdialog(DialogType::kOpen, kOpenTitle, kOpenFilter, kOpenName);
    if (!inputPath) return Outcome::kCancelled;

    // Read whole and closed before the output is written, so the input may be the output.
    const Bytes input = ReadPictureFile(*inputPath);
    GpfHeader header = ParseGpfHeader(input.data());
    const bool toGpf = header.gpfType == kGpf2Magic;
    header.gpfType = std::string(toGpf ? kGpfMagic : kGpf2Magic);

    const auto outputPath =
        seam.OSdialog(DialogType::kSave, kSaveTitle, toGpf ? kGpfFilter : kGpf2Filter,
                      ProposedName(*inputPath, toGpf ? ".gpf" : ".gpf2"));
    if (!outputPath) return Outcome::kCancelled;

    // The data area is copied whole; a last part block is filled with zero bytes to 16.
    const std::size_t dataLength = input.size() - kGpfHeaderSize;
    const auto encoded = EncodeGpfHeader(header);
    // No input is named: the input chosen as the output is converted in place, which loses
    // nothing but the kind being changed.
    return SaveConverted(seam, {}, *outputPath, kDoneMessage, [&](OutputFile& out) {
      out.Write(encoded.data(), encoded.size());
      out.Write(input.data() + kGpfHeaderSize, dataLength);
      out.WriteZeros(DataAreaLength(dataLength) - dataLength);
    });
  });
}

}  // namespace kestrel

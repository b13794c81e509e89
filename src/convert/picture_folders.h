#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"
#include "core/user_seam.h"

namespace kestrel {

// The extension of a name in lower-case ASCII (".gpf2" for "A.GPF2"): Windows names files
// without regard to case.
std::string LowerExtension(const std::filesystem::path& path);

// The PNG of a picture file's bytes. Throws KestrelError naming `path` for a type the decoder
// does not know or a picture of width or height 0.
Bytes PictureToPng(const Bytes& file, const std::filesystem::path& path);

// What a folder command did: how many inputs it found, files it wrote and files it kept as they
// were, and a message naming the file for each that failed. `refused`: the overwrite warning
// was refused and nothing was written.
struct FolderReport {
  std::size_t inputs = 0;
  std::size_t written = 0;
  std::size_t kept = 0;
  std::vector<std::string> failures;
  bool refused = false;
};

// Every picture file (".gpf", ".gpf2" in any letter case) of `folder`, in name order, exported
// to `outFolder`/STEM.png; `outFolder` is made when missing. Before the first file is written,
// one warning through `seam` names the files that will be replaced (ConfirmOverwrite). Throws
// KestrelError when a folder cannot be read or made, or `folder` holds no picture file.
FolderReport ExportFolderToPng(UserSeam& seam, const std::filesystem::path& folder,
                               const std::filesystem::path& outFolder);

// Every PNG and BMP of `folder`, in name order, imported into `outFolder`. Where a picture file
// of the same stem stands in `outFolder`, it is replaced by a picture of its kind, of its type
// (or `type` when given) and with the second byte of its pType; else, with `type`, the picture
// is written as STEM.gpf2 when every picture file of `outFolder` is GPF2, else as STEM.gpf.
// A picture file the new picture would show no differently (ShowsTheSame) is kept as it is.
// Warns and throws as ExportFolderToPng.
FolderReport ImportFolder(UserSeam& seam, const std::filesystem::path& folder,
                          const std::filesystem::path& outFolder, std::optional<std::uint8_t> type);

}  // namespace kestrel

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/image_codec.h"
#include "core/bytes.h"
#include "core/work_settings.h"
#include "flash/added_table.h"
#include "formats/gpf_header.h"

namespace kestrel {

// One picture as the browser shows it.
struct BrowserPicture {
  std::uint32_t number = 0;  // the picture's number (in a folder: its stem's value)
  std::string stem;          // "00C"
  GpfHeader header;          // magic, sX, sY and pType of its entry or file
  // Fullflash: its length L as extraction takes it. Folder: the bytes behind the header.
  std::int64_t dataLength = 0;
  std::optional<std::uint64_t> address;  // fullflash offset of its data (fullflash view)
  bool added = false;                    // fullflash view: a picture of the added table
  std::filesystem::path file;            // its picture file (folder view, or once extracted)
  bool decoded = false;                  // false: its type or its file cannot be decoded
  RgbaImage image;                       // sX x sY pixels; alpha 0 where transparent
  // Replaced by a picture whose pixels (or size, or type) differ from what was read; Revert
  // undoes a replacement, marked or not.
  bool replaced = false;
};

// The pictures of a fullflash or of a folder of picture files, each decoded to RGBA. A
// fullflash view reads the PIT and PB with the layout in force, as extraction does, and writes
// nothing; replacing a picture needs a picture folder, into which the fullflash is extracted
// first, so that building takes the folder as it is.
class PictureBrowser {
 public:
  enum class Source { kNone, kFullflash, kFolder };
  // Called now and then while pictures are read or written: how many are done of how many.
  using Progress = std::function<void(std::size_t done, std::size_t total)>;

  // Every picture of the fullflash in the layout, then those of its added table numbered for
  // `model`. Throws KestrelError when it cannot be read or ends inside its PIT or a picture; the
  // view is then empty.
  void OpenFullflash(const std::filesystem::path& fullflash, const PictureLayout& layout,
                     std::string_view model = {}, const Progress& progress = {});
  // Every picture file of the folder: names of hexadecimal digits with the extension ".gpf"
  // or ".gpf2" (any letter case), in the order of their numbers.
  void OpenFolder(const std::filesystem::path& folder, const Progress& progress = {});
  void Clear();

  Source source() const { return source_; }
  // Changes whenever another view is opened or the view is cleared.
  std::size_t generation() const { return generation_; }
  // The fullflash or the folder on view.
  const std::filesystem::path& sourcePath() const { return sourcePath_; }
  // Where replaced pictures are written: the folder on view, or the folder a fullflash view
  // was extracted into; empty before that.
  const std::filesystem::path& pictureFolder() const { return pictureFolder_; }

  std::size_t size() const { return pictures_.size(); }
  // The fullflash view's added table, when its fullflash holds one (its pictures are the last
  // ones of the view).
  const std::optional<AddedTable>& addedTable() const { return addedTable_; }
  const BrowserPicture& operator[](std::size_t i) const { return pictures_[i].shown; }
  // The picture of that number, or of that stem (letter case aside).
  std::optional<std::size_t> IndexOfNumber(std::uint32_t number) const;
  std::optional<std::size_t> IndexOfStem(std::string_view stem) const;
  // What "go to" finds for a text: hexadecimal digits are a stem's value as the grid shows it
  // ("064" and "64" are picture 100), "#" and decimal digits a number ("#100"), anything else a
  // stem as it stands.
  std::optional<std::size_t> Find(std::string_view text) const;
  // The picture file as it stands now (its replacement once replaced).
  const Bytes& FileBytes(std::size_t i) const { return pictures_[i].file; }

  // The name picture i's file takes in a picture folder of a fullflash view ("00C.gpf").
  std::string FileNameIn(std::size_t i) const { return pictures_[i].shown.stem + extension_; }
  // Writes the fullflash view's picture files into `folder` as extraction writes them; the
  // folder becomes the picture folder.
  void ExtractInto(const std::filesystem::path& folder, const Progress& progress = {});
  // Picture i becomes `pictureFile` (a whole picture file of the kind of picture i), written
  // over its file in the picture folder, which must have been set.
  void Replace(std::size_t i, Bytes pictureFile);
  // Picture i as it was read, written back; nothing for a picture never replaced.
  void Revert(std::size_t i);

  // The picture as a PNG file; nullopt for one that did not decode or has no pixels.
  std::optional<Bytes> Png(std::size_t i) const;

 private:
  struct Entry {
    BrowserPicture shown;
    Bytes file;                     // the picture file as it stands now
    std::optional<Bytes> original;  // as read, kept from the first replace on
    std::int64_t originalLength = 0;
  };
  void Decode(Entry& entry);
  void WriteFile(const Entry& entry) const;

  Source source_ = Source::kNone;
  std::size_t generation_ = 0;
  std::filesystem::path sourcePath_;
  std::filesystem::path pictureFolder_;
  std::string extension_;  // fullflash view: the model's picture extension
  std::optional<AddedTable> addedTable_;
  std::vector<Entry> pictures_;
};

// A picture file's name: hexadecimal digits (1 to 7) with ".gpf" or ".gpf2", any letter case.
bool IsPictureFileName(const std::filesystem::path& path);

// An image or picture file (PNG, BMP, GPF or GPF2) as a picture file that can stand in for
// `target`: target's magic and pType, the image's size. A picture file of target's type code
// keeps its data as it is; any other is decoded and encoded in target's type. Throws
// KestrelError naming the file when it cannot be read, decoded or encoded in that type.
Bytes ImportAs(const std::filesystem::path& path, const BrowserPicture& target);

// What the status line shows for the selection: one picture's number, stem, size, type, data
// length and address or file; the count for several; the view's count for none.
std::string SelectionText(const PictureBrowser& browser, const std::vector<std::size_t>& selected);

}  // namespace kestrel

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/app_context.h"
#include "core/bytes.h"
#include "core/file_io.h"
#include "core/model_profile.h"
#include "core/work_settings.h"
#include "formats/pit_entry.h"

namespace kestrel {

// Whether a PIT entry's 4 address bytes hold 0xA0000000 plus an offset below `flashSize`.
bool AddressInsideFullflash(const std::uint8_t* pAdr, std::uint64_t flashSize);

// How many whole entries of `pit` (entries of `entrySize` bytes, the address in the last 4)
// hold an address inside a fullflash of `flashSize` bytes.
std::size_t EntriesInsideFullflash(const Bytes& pit, std::size_t entrySize,
                                   std::uint64_t flashSize);

// An entry as a picture's could be: sX and sY 1 to 255, a type the decoder knows, and an
// address inside the fullflash. Patches move pictures anywhere, so the order of the addresses
// proves nothing.
bool PlausiblePitEntry(const PitEntry& entry, std::uint64_t flashSize);

// Entries read from `start` on that hold pictures: the first one plausible, ending at the last
// plausible entry before two implausible ones in a row.
struct PitRun {
  std::uint64_t start = 0;
  std::size_t length = 0;  // entries, from the first to the last plausible one

  bool operator==(const PitRun&) const = default;
};

// Where the picture table of a fullflash begins, for the model whose layout is given.
struct PictureTableSearch {
  PitRun own;      // the run at the model's startPIT (length 0 when none begins there)
  PitRun longest;  // the longest run at any offset within 1 KiB of it, in steps of 4 bytes;
                   // the own one when it is as long as any, else the one nearest to it
};
inline constexpr std::uint64_t kPictureTableReach = 1024;
// Picture numbers fit in 16 bits: no run is counted longer than this many entries.
inline constexpr std::size_t kMaxPitRun = 0x10000;

// Looks at every offset within kPictureTableReach before and after the model's startPIT, in
// steps of 4 bytes, for runs of plausible entries in the model's entry layout.
PictureTableSearch FindPictureTable(InputFile& flash, const PictureLayout& model);

// The layout of the pictures of a run: startPIT its start, startPB the lowest picture address
// in it, picnum its length - 1, lastplen the length of its last picture as the picture gives it
// (its own data, as MeasurePicture reads a moved picture), endPB the end of that picture + 1,
// as in a clean firmware.
PictureLayout LayoutOfRun(InputFile& flash, const PictureLayout& model, const PitRun& run);

// The row of the model table whose picture table a file holds where (or near where) that model
// keeps it: a run of at least half the model's pictures. Of models that keep theirs at one
// place, the one whose table is as long as the run. nullopt when none.
std::optional<std::size_t> ModelKeepingTable(InputFile& flash);

// Which layout the pictures of a fullflash are read in, for the model in force.
struct TableVerdict {
  enum class Kind {
    kModel,     // the table is where the model keeps it: its own layout
    kFound,     // a longer run elsewhere, of at least half the model's picnum, that does not
                // end where the model's table ends (that is the own table, its first entries
                // odd): the layout found
    kNotThere,  // neither: fewer than half the model's entries point inside the file
    kMeasured,  // a model measured in its fullflash: the run at its startPIT, holding at least
                // the pictures its table holds, measured (a longer run nearby is kFound)
  };
  Kind kind;
  PictureLayout layout;  // the one in force; the model's for kNotThere
  PictureTableSearch search;
};
// For a model measured in its fullflash (fromFullflash; its picnum the number of the last
// picture its table holds at least): kMeasured for the run at its startPIT when it is that
// long, else kFound for the longest run nearby when that one is, else kNotThere.
TableVerdict JudgePictureTable(InputFile& flash, const PictureLayout& model);

// For a tag that names no model: the one family of rows at whose startPIT the fullflash holds
// a run of at least as many plausible entries as the family's tables hold. A run of exactly
// the entries of one of the seven rows of that family is that model's own table under another
// tag, and counts for no family. nullopt when no family or more than one has such a run.
std::optional<ModelFamily> FamilyOfFullflash(InputFile& flash);

// The layout in which the commands that read the pictures of the opened fullflash (extracting,
// saving the PIT and PB, writing pictures back) work; called before their first dialog. Says
// so when no fullflash is open or no model is in force; refuses a fullflash whose picture table
// is not where the model keeps it (kNotThere); for a table found elsewhere it says where it is
// and how many pictures it holds, on Status2 too, and gives the layout found; a measured one
// it gives with Status2 saying so. nullopt when a message ended the command.
std::optional<PictureLayout> CheckedPictureLayout(AppContext& ctx);

// The layout building writes in: the layout found in the opened fullflash when it has one for
// the model in force (said as CheckedPictureLayout says it), else the model's own. A fullflash
// that is gone or unreadable leaves the model's own. A model measured in its fullflash needs
// one open, and takes the layout as CheckedPictureLayout gives it. nullopt when a message ended
// the command.
std::optional<PictureLayout> BuildingLayout(AppContext& ctx);

}  // namespace kestrel

/*
 * Turns a model row and a set of recorded changes into an ordered list of byte blocks, then reads
 * or writes the image they form. Setters store a request and set dirty_; the next accessor that
 * needs the result runs Layout, which settles lengths, makes picture data, encodes the table and
 * lists the blocks. Read and Write both take that list front to back, so a later block wins where
 * two overlap. The helpers at the top work from a wanted byte length towards packets that fill it
 * exactly. Seeds are fixed, so the same calls give the same bytes.
 */
#include "fullflash_builder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "core/codecs.h"
#include "core/model_profile.h"

namespace kestrel::testing {

namespace {

std::uint64_t HexValue(std::string_view text) { return static_cast<std::uint64_t>(valHEX(text)); }

// A model measured in its fullflash gets a clean firmware of this shape: as many pictures as
// its table holds at least, the first one where picture data have been seen, about this many
// bytes each, the last one this long.
constexpr std::uint64_t kMeasuredPictureBytes = 400;
constexpr int kMeasuredLastplen = 131;

ModelProfile RowNamed(std::string_view model) {
  const auto row = FindModelRow(model);
  if (!row) throw std::invalid_argument("no such model: " + std::string(model));
  ModelProfile profile = ModelRow(*row);
  // picnum is the number of the last picture, not a count, so a table of leastPictures entries
  // gives leastPictures - 1. Only this copy of the row is changed.
  if (profile.Measured()) {
    profile.picnum = profile.leastPictures - 1;
    profile.lastplen = kMeasuredLastplen;
  }
  return profile;
}

std::uint64_t StartPB(const ModelProfile& profile) {
  return profile.Measured() ? profile.dataSeenFrom : HexValue(profile.startPB);
}

std::uint64_t EndPB(const ModelProfile& profile) {
  if (!profile.Measured()) return HexValue(profile.endPB);
  // Chosen to fit Layout, whose space for the pictures before the last is endPB - 1 - startPB -
  // lastplen. Here that is exactly picnum * 400, so the base length is 400 with no remainder.
  return profile.dataSeenFrom + static_cast<std::uint64_t>(profile.picnum) * kMeasuredPictureBytes +
         static_cast<std::uint64_t>(profile.lastplen) + 1;
}

std::size_t PixelSize(std::uint8_t code) {
  switch (code) {
    case 0x88:
      return 2;
    case 0x8A:
      return 4;
    default:
      return 1;
  }
}

// Non-zero pseudo-random bytes, different for every picture.
class ByteSource {
 public:
  explicit ByteSource(std::uint32_t seed) : state_(seed * 2654435761u + 12345u) {}
  std::uint8_t Next() {
    // The top eight bits are used because the low bits of such a generator repeat after short
    // periods. % 255 gives 0 to 254 and the + 1 lifts that to 1 to 255, so zero cannot occur.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(1 + (state_ >> 24) % 255);
  }

 private:
  std::uint32_t state_;
};

// How `length` bytes hold `pixels` pixels of `p` bytes: `runs` run packets (1 + p bytes, 1 to
// 127 pixels each) and `literalPixels` pixels in `literals` literal packets (1 to 128 each).
struct Plan {
  std::uint64_t runs = 0;
  std::uint64_t literals = 0;
  std::uint64_t literalPixels = 0;
};

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// Tries run counts from 0 upwards and returns the first that fills `length` exactly. For 10 bytes,
// p = 1 and 20 pixels: no run leaves room for at most 9 literal pixels, too few; one run takes 2
// bytes, and the other 8 hold 4 literal pixels in 4 packets, the run standing for the remaining
// 16. Gives nullopt when no mix fits.
std::optional<Plan> MakePlan(std::uint64_t length, std::uint64_t p, std::uint64_t pixels) {
  for (std::uint64_t runs = 0; runs * (1 + p) <= length; ++runs) {
    const std::uint64_t rest = length - runs * (1 + p);
    // Zero pixels fit only zero bytes. With bytes left over, the next round stops at the check
    // below and the result is nullopt.
    if (runs == 0 && pixels == 0) {
      if (rest == 0) return Plan{};
      continue;
    }
    // A run stands for at least one pixel. The break also keeps pixels - runs below from wrapping
    // around.
    if (runs > pixels) break;
    // Literal pixels m: the runs carry pixels - m in [runs, 127 * runs].
    std::uint64_t lo = pixels > 127 * runs ? pixels - 127 * runs : 0;
    std::uint64_t hi = pixels - runs;
    if (rest == 0) {
      if (lo == 0) return Plan{runs, 0, 0};
      continue;
    }
    // m literal pixels in q = rest - m * p packets, ceil(m / 128) <= q <= m.
    lo = std::max(lo, CeilDiv(rest, p + 1));
    // A smaller m leaves more bytes for count bytes and needs no more packets, so once top passes
    // the test every smaller m passes it too. The loop thus stops at the greatest m allowed.
    std::uint64_t top = rest / p;
    while (top > 0 && rest - top * p < CeilDiv(top, 128)) --top;
    hi = std::min(hi, top);
    // Taking lo means the fewest literal pixels and the most literal packets. lo <= rest / p holds
    // here, so the subtraction cannot wrap.
    if (lo >= 1 && lo <= hi) return Plan{runs, rest - lo * p, lo};
  }
  return std::nullopt;
}

// Packets of `plan` for pixels of `p` bytes, runs and literals taking turns.
Bytes Encode(const Plan& plan, std::uint64_t p, std::uint64_t pixels, ByteSource& source) {
  Bytes out;
  const std::uint64_t runPixels = pixels - plan.literalPixels;
  std::uint64_t runsLeft = plan.runs;
  std::uint64_t runPixelsLeft = runPixels;
  std::uint64_t literalsLeft = plan.literals;
  std::uint64_t literalPixelsLeft = plan.literalPixels;
  auto pixel = [&] {
    for (std::uint64_t i = 0; i < p; ++i) out.push_back(source.Next());
  };
  while (runsLeft > 0 || literalsLeft > 0) {
    if (runsLeft > 0) {
      // Rounding up the share of what is left uses up all pixels with the last run: 10 pixels in 4
      // runs become 3, 3, 2, 2. MakePlan keeps pixels between runs and 127 * runs, so the count
      // byte stays 1 to 127.
      const std::uint64_t c = CeilDiv(runPixelsLeft, runsLeft);  // spread evenly, <= 127
      out.push_back(static_cast<std::uint8_t>(c));
      pixel();
      runPixelsLeft -= c;
      --runsLeft;
    }
    if (literalsLeft > 0) {
      const std::uint64_t k = CeilDiv(literalPixelsLeft, literalsLeft);  // <= 128
      // k is 1 to 128, so the count byte is 255 down to 128: never zero and never mistaken for a
      // run.
      out.push_back(static_cast<std::uint8_t>(256 - k));
      for (std::uint64_t i = 0; i < k; ++i) pixel();
      literalPixelsLeft -= k;
      --literalsLeft;
    }
  }
  return out;
}

// A width for `pixels` with both sides at most 255; 0 when there is none.
std::uint64_t WidthFor(std::uint64_t pixels) {
  if (pixels == 0) return 0;
  for (std::uint64_t w = std::min<std::uint64_t>(255, pixels); w >= 1; --w) {
    // The first divisor found is the widest side and so gives the smallest height. If that height
    // is above 255, every narrower width is worse and the search can end. 300 gives 150 x 2; the
    // prime 257 only has width 1 and gives 0.
    if (pixels % w == 0) return pixels / w <= 255 ? w : 0;
  }
  return 0;
}

// Fills pic.data with exactly `length` bytes for the type already in pic.pType, so the type must
// be set first. With sizeGiven, sX and sY are input and a misfit throws; otherwise both are chosen
// here.
void MakeData(FullflashBuilder::Picture& pic, std::uint64_t length, bool sizeGiven,
              std::uint32_t seed) {
  ByteSource source(seed);
  const std::uint64_t p = PixelSize(pic.pType[0]);
  if (sizeGiven) {
    const std::uint64_t pixels = std::uint64_t{pic.sX} * pic.sY;
    const auto plan = MakePlan(length, p, pixels);
    if (!plan) {
      throw std::invalid_argument("picture of " + std::to_string(length) + " bytes cannot hold " +
                                  std::to_string(pixels) + " pixels");
    }
    pic.data = Encode(*plan, p, pixels, source);
    return;
  }
  pic.sX = pic.sY = 0;
  // Too short for even one packet: filler bytes, none at all for length 0, and the size stays 0 x
  // 0.
  if (length < 1 + p) {
    pic.data.clear();
    for (std::uint64_t i = 0; i < length; ++i) pic.data.push_back(source.Next());
    return;
  }
  // About as many pixels as mostly literal packets carry; look nearby for a count that has
  // a width and a plan.
  const std::uint64_t target = std::max<std::uint64_t>(1, length * 128 / (128 * p + 1));
  // For 100 bytes at p = 1 the target is 12800 / 129 = 99, which fits at once as 99 x 1 in one
  // literal packet. The bound lets the search come down to 65025 pixels from a larger target and
  // also reach up to it from a small one.
  for (std::uint64_t step = 0; step <= target + 65025; ++step) {
    // The lower candidate is tried first; min(step, target - 1) holds it at 1 or more, so the
    // unsigned subtraction cannot wrap.
    for (const std::uint64_t pixels : {target - std::min(step, target - 1), target + step}) {
      // 65025 is 255 * 255, the most that two one-byte sides can give.
      if (pixels == 0 || pixels > 65025) continue;
      const std::uint64_t w = WidthFor(pixels);
      if (w == 0) continue;
      const auto plan = MakePlan(length, p, pixels);
      if (!plan) continue;
      pic.sX = static_cast<std::uint8_t>(w);
      pic.sY = static_cast<std::uint8_t>(pixels / w);
      pic.data = Encode(*plan, p, pixels, source);
      return;
    }
  }
  // Reached when `length` is above 65025 * (1 + p), for instance, as a pixel takes at most 1 + p
  // bytes.
  throw std::invalid_argument("no picture of " + std::to_string(length) + " bytes");
}

}  // namespace

// The other members are worked out from profile_, which must therefore stay declared before them
// in the class. startPB_ and endPB_ are kept unshifted; MoveTable acts through the accessors.
FullflashBuilder::FullflashBuilder(std::string_view model)
    : profile_(RowNamed(model)),
      startPIT_(HexValue(profile_.startPIT)),
      startPB_(StartPB(profile_)),
      endPB_(EndPB(profile_)) {
  Tag(profile_.name);
}

FullflashBuilder& FullflashBuilder::Tag(std::string_view bytes) {
  if (bytes.size() > 4) throw std::invalid_argument("a tag has 4 bytes");
  // Cleared first, so a short tag after a longer one leaves no old bytes behind.
  tag_ = {};
  for (std::size_t i = 0; i < bytes.size() && i < tag_.size(); ++i) {
    tag_[i] = static_cast<std::uint8_t>(bytes[i]);
  }
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::FileSize(std::uint64_t size) {
  // Blocks are not cut here: Read and Write clip to this size. Layout still has to run again,
  // since one kind of junk entry takes its address from it.
  fileSize_ = size;
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::PictureLength(int n, std::uint64_t length) {
  if (n < 0 || n >= picnum()) throw std::invalid_argument("PictureLength: n below picnum");
  // Changes no other length to make up for it, so the used PB then ends earlier or later than
  // endPB() says.
  lengths_[n] = length;
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::PictureSize(int n, std::uint8_t sX, std::uint8_t sY) {
  if (n < 0 || n > picnum()) throw std::invalid_argument("PictureSize: no such picture");
  // Whether the length can hold this size is only known in Layout, so a misfit throws from a later
  // accessor, not from here. A picture set by PictureData ignores this.
  sizes_[n] = {sX, sY};
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::PictureType(int n, std::uint8_t code, std::uint8_t second) {
  if (n < 0 || n > picnum()) throw std::invalid_argument("PictureType: no such picture");
  types_[n] = {code, second};
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::PictureData(int n, std::uint8_t sX, std::uint8_t sY,
                                                std::array<std::uint8_t, 2> pType, Bytes data) {
  if (n < 0 || n >= picnum()) throw std::invalid_argument("PictureData: n below picnum");
  // Takes precedence over PictureLength, PictureSize and PictureType for the same n, whatever the
  // order of the calls. The offset 0 is a placeholder that Layout replaces.
  given_[n] = Picture{sX, sY, pType, std::move(data), 0};
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::MoveLast(std::int64_t delta) {
  lastShift_ = delta;
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::RawAddress(int n, std::uint32_t address) {
  if (n < 0 || n > picnum()) throw std::invalid_argument("RawAddress: no such entry");
  // Applied while the entries are encoded, after MovePicture and PointAt, so it wins over both.
  // picture(n).offset still tells where the data lie.
  rawAddresses_[n] = address;
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::ReservedFill(std::uint8_t value) {
  reserved_ = value;
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::MoveTable(std::int64_t delta) {
  // Layout shares out space from the unshifted limits, so picture lengths do not change with the
  // shift. The tag, the fills, the added table and MovePicture offsets are absolute and stay put.
  tableShift_ = delta;
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::JunkBeforeTable(int entries) {
  // Zero or a negative count adds no junk, as Layout tests for junk_ > 0.
  junk_ = entries;
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::Implausible(int n) {
  if (n < 0 || n >= picnum()) throw std::invalid_argument("Implausible: not before the last entry");
  implausible_.insert(n);
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::MovePicture(int n, std::uint64_t offset,
                                                std::optional<std::uint64_t> length) {
  if (n < 0 || n > picnum()) throw std::invalid_argument("MovePicture: no such picture");
  // A second call for the same n replaces the first. The offset may lie anywhere, even over the
  // PB, as moved blocks come after it in the list.
  moves_[n] = {offset, length};
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::PointAt(int m, int n) {
  if (m < 0 || m > picnum() || n < 0 || n > picnum() || m == n) {
    throw std::invalid_argument("PointAt: two different pictures");
  }
  // Layout applies these by rising m, after all moves. With PointAt(1, 2) and PointAt(2, 3), entry
  // 1 gets picture 2 as it was before entry 2 took over picture 3.
  pointAt_[m] = n;
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::Fill(std::uint64_t offset, std::uint64_t length,
                                         std::uint8_t value) {
  fills_.push_back({offset, Bytes(length, value)});
  dirty_ = true;
  return *this;
}

FullflashBuilder& FullflashBuilder::AddedTable(int count) {
  if (count < 0) throw std::invalid_argument("AddedTable: a count of 0 or more");
  added_ = count;
  dirty_ = true;
  return *this;
}

// Lays out the table with its closing zero entry and puts the pictures right behind it. For 10
// pictures the table takes 11 * 8 = 88 bytes, so the first picture lies at 0xFD00A8.
void FullflashBuilder::LayOutAdded() const {
  addedPictures_.assign(static_cast<std::size_t>(added_), Picture{});
  addedTable_.assign(static_cast<std::size_t>(added_ + 1) * 8, 0);
  std::uint64_t offset = kAddedTableAt + addedTable_.size();
  for (int k = 0; k < added_; ++k) {
    Picture& pic = addedPictures_[static_cast<std::size_t>(k)];
    ByteSource source(static_cast<std::uint32_t>(50000 + k));
    // k = 4, 9, 14 and so on are compressed; k = 4 gets 200 + 52 = 252 bytes. The others hold sX *
    // sY * 2 bytes, 8 * 6 * 2 = 96 for k = 0.
    if (k % 5 == 4) {
      pic.pType = {0x88, 0x00};
      MakeData(pic, 200 + 13 * static_cast<std::uint64_t>(k), false, 50000u + k);
    } else {
      pic.pType = {0x08, 0x00};
      pic.sX = static_cast<std::uint8_t>(8 + k % 40);
      pic.sY = static_cast<std::uint8_t>(6 + k % 23);
      pic.data.resize(std::size_t{pic.sX} * pic.sY * 2);
      for (std::uint8_t& b : pic.data) b = source.Next();
    }
    pic.offset = offset;
    offset += pic.data.size();
    const PitEntry entry{pic.sX, pic.sY, pic.pType,
                         AddressBytes(kFlashBase + static_cast<std::uint32_t>(pic.offset), 0xA0)};
    // These entries are 8 bytes in the kGpfMagic layout whatever the model's own entry size is.
    EncodePitEntry(entry, kGpfMagic, addedTable_.data() + static_cast<std::size_t>(k) * 8);
  }
}

// Runs inside Layout while dirty_ is still set, so it must not call an accessor that runs Layout,
// or the two would call each other without end.
Bytes FullflashBuilder::Junk() const {
  const std::size_t size = entrySize();
  Bytes junk(static_cast<std::size_t>(junk_) * size, 0);
  auto address = [](std::uint64_t a) {
    return AddressBytes(static_cast<std::uint32_t>(a), static_cast<std::uint8_t>(a >> 24));
  };
  // k counts back from the PIT: 1 has sY 0, 2 the type 0x33, 3 is whole, 4 lacks the top address
  // byte, 5 has sX 0, 6 is whole, 7 is like 2, and 8 points at the end of the file.
  for (int k = 1; k <= junk_; ++k) {
    PitEntry entry{0x20, 0x10, {0x85, 0x00}, address(kFlashBase + startPB() + 16u * k)};
    if (k % 3 != 0) {
      switch (k % 5) {
        case 0:
          entry.sX = 0;
          break;
        case 1:
          entry.sY = 0;
          break;
        case 2:
          entry.pType[0] = 0x33;
          break;
        case 3:
          entry.pAdr = address(kFlashBase + fileSize_);
          break;
        default:
          entry.pAdr[3] = 0x00;
          break;
      }
    }
    // Entry k ends (k - 1) entries before the end of the buffer, so k = 1 touches the PIT.
    EncodePitEntry(entry, magic(), junk.data() + junk.size() - static_cast<std::size_t>(k) * size);
  }
  return junk;
}

std::string_view FullflashBuilder::magic() const { return MagicForKind(profile_.gpf); }

std::size_t FullflashBuilder::entrySize() const { return PitEntrySize(magic()); }

void FullflashBuilder::Layout() const {
  // Keeps the results until a setter marks them stale. References handed out by picture() or
  // addedPicture() end their use at the next rebuild.
  if (!dirty_) return;
  const int last = picnum();
  const auto count = static_cast<std::uint64_t>(last);
  const auto lastplen = static_cast<std::uint64_t>(profile_.lastplen);

  // Clean lengths: the space before the last picture shared out, with pairs of pictures one
  // longer and one shorter by the same amount so that lengths of every remainder mod 16 occur.
  const std::uint64_t space = endPB_ - 1 - startPB_ - lastplen;
  const std::uint64_t base = space / count;
  const std::uint64_t extra = space % count;
  std::vector<std::uint64_t> lengths(count + 1);
  for (std::uint64_t n = 0; n < count; ++n) {
    std::uint64_t length = base + (n < extra ? 1 : 0);
    const std::uint64_t pair = n / 2;
    // The swing stays below half the base, so no length shrinks to nothing; max avoids a modulo by
    // zero for a base below 2. With base 400, pair 1 swings by 37 and gives 437 and 363, still 800
    // together.
    const std::uint64_t swing = (pair * 37) % std::max<std::uint64_t>(1, base / 2);
    // With an odd count the last of these pictures has no partner and keeps its plain length.
    // Otherwise the sum would no longer equal space and the last picture would miss its place.
    if (n + 1 < count || n % 2 == 1) length = n % 2 == 0 ? length + swing : length - swing;
    lengths[n] = length;
  }
  lengths[count] = lastplen;
  // Explicit lengths come after the swing, and given data after those, since the length must match
  // the bytes actually placed.
  for (const auto& [n, length] : lengths_) lengths[static_cast<std::size_t>(n)] = length;
  for (const auto& [n, given] : given_) lengths[static_cast<std::size_t>(n)] = given.data.size();

  pictures_.assign(count + 1, Picture{});
  std::uint64_t offset = startPB();
  for (std::uint64_t n = 0; n <= count; ++n) {
    Picture& pic = pictures_[n];
    const int i = static_cast<int>(n);
    static constexpr std::uint8_t kCodes[3] = {0x85, 0x88, 0x8A};
    pic.pType = {kCodes[n % 3], static_cast<std::uint8_t>(n % 5 == 4 ? 0x03 : 0x00)};
    if (auto t = types_.find(i); t != types_.end()) pic.pType = t->second;
    const auto s = sizes_.find(i);
    if (s != sizes_.end()) {
      pic.sX = s->second[0];
      pic.sY = s->second[1];
    }
    if (auto given = given_.find(i); given != given_.end()) {
      pic = given->second;
    } else {
      MakeData(pic, lengths[n], s != sizes_.end(), static_cast<std::uint32_t>(n));
    }
    // The shift comes after all earlier pictures are placed and so moves the last one alone.
    if (n == count)
      offset = static_cast<std::uint64_t>(static_cast<std::int64_t>(offset) + lastShift_);
    pic.offset = offset;
    offset += lengths[n];
  }

  // The PB as one block from the lowest picture offset to the highest end, the pictures at
  // their clean places; later pictures overwrite earlier ones where a moved last picture
  // overlaps.
  std::uint64_t low = startPB(), high = startPB();
  // A last picture moved to before startPB pulls low down, so pic.offset - low below cannot go
  // negative.
  for (const Picture& pic : pictures_) {
    low = std::min(low, pic.offset);
    high = std::max(high, pic.offset + pic.data.size());
  }
  // Must be filled before the moves below change data and offsets in pictures_; that is how the
  // old bytes remain in the PB.
  Block pb{low, Bytes(high - low, 0)};
  for (const Picture& pic : pictures_) {
    std::copy(pic.data.begin(), pic.data.end(), pb.bytes.begin() + (pic.offset - low));
  }

  // Pictures a patch moved: their data at the new place, their old bytes left in the PB.
  std::vector<Block> moved;
  for (const auto& [n, move] : moves_) {
    Picture& pic = pictures_[static_cast<std::size_t>(n)];
    if (move.length) {
      const auto s = sizes_.find(n);
      // The type is kept, and the seed range starting at 70000 sets the new bytes apart from the
      // picture's first ones.
      MakeData(pic, *move.length, false, 70000u + static_cast<std::uint32_t>(n));
      if (s != sizes_.end()) pic.sX = s->second[0], pic.sY = s->second[1];
    }
    pic.offset = move.offset;
    moved.push_back({pic.offset, pic.data});
  }
  for (const auto& [m, n] : pointAt_) {
    pictures_[static_cast<std::size_t>(m)] = pictures_[static_cast<std::size_t>(n)];
  }

  const std::string_view gpfType = magic();
  const std::size_t size = entrySize();
  pit_.assign((count + 1) * size, 0);
  for (std::uint64_t n = 0; n <= count; ++n) {
    const Picture& pic = pictures_[n];
    std::uint32_t address = kFlashBase + static_cast<std::uint32_t>(pic.offset);
    if (auto raw = rawAddresses_.find(static_cast<int>(n)); raw != rawAddresses_.end()) {
      address = raw->second;
    }
    PitEntry entry{pic.sX, pic.sY, pic.pType,
                   AddressBytes(address, static_cast<std::uint8_t>(address >> 24))};
    // Only the encoded entry is spoiled; pictures_ keeps the good fields, which is why PictureFile
    // takes its header from Entry.
    if (implausible_.contains(static_cast<int>(n))) {
      if (n % 3 == 0) entry.sX = 0;
      if (n % 3 == 1) entry.sY = 0;
      if (n % 3 == 2) entry.pType[0] = 0x33;
    }
    std::uint8_t* at = pit_.data() + n * size;
    EncodePitEntry(entry, gpfType, at);
    // Written after encoding, so the chosen value stands whatever the encoder put there.
    if (size == 12) at[1] = at[3] = at[6] = at[7] = reserved_;
  }

  // The order sets what covers what: fills lie under everything, moved pictures over the PB, and
  // the tag comes last so that nothing can hide it.
  blocks_ = fills_;
  if (junk_ > 0) blocks_.push_back({startPIT() - static_cast<std::uint64_t>(junk_) * size, Junk()});
  blocks_.push_back({startPIT(), pit_});
  blocks_.push_back(std::move(pb));
  for (Block& block : moved) blocks_.push_back(std::move(block));
  LayOutAdded();
  if (added_ > 0) {
    blocks_.push_back({kAddedTableAt, addedTable_});
    for (const Picture& pic : addedPictures_) blocks_.push_back({pic.offset, pic.data});
  }
  blocks_.push_back({kTagOffset, Bytes(tag_.begin(), tag_.end())});
  // Cleared only at the end: if a picture above threw, the next accessor tries again and throws
  // again instead of returning half a layout.
  dirty_ = false;
}

const std::vector<FullflashBuilder::Block>& FullflashBuilder::Blocks() const {
  Layout();
  return blocks_;
}

Bytes FullflashBuilder::PitBytes() const {
  Layout();
  return pit_;
}

// n must be 0 to picnum; it is not checked here, unlike in picture(), where at() throws.
PitEntry FullflashBuilder::Entry(int n) const {
  Layout();
  return ParsePitEntry(pit_.data() + static_cast<std::size_t>(n) * entrySize(), magic());
}

std::uint64_t FullflashBuilder::EntryOffset(int n) const { return FullflashOffset(Entry(n).pAdr); }

std::uint64_t FullflashBuilder::UsedEnd() const {
  // Follows the encoded address, so RawAddress, MovePicture or PointAt on the last entry changes
  // the result.
  return EntryOffset(picnum()) + static_cast<std::uint64_t>(profile_.lastplen);
}

Bytes FullflashBuilder::PbBytes() const {
  const std::uint64_t end = UsedEnd();
  return end > startPB() ? Read(startPB(), end - startPB()) : Bytes{};
}

const FullflashBuilder::Picture& FullflashBuilder::picture(int n) const {
  Layout();
  return pictures_.at(static_cast<std::size_t>(n));
}

Bytes FullflashBuilder::FileOf(const Picture& pic, const PitEntry& entry) const {
  const auto header = EncodeGpfHeader({std::string(magic()), entry.sX, entry.sY, entry.pType});
  // The buffer starts as zeros, so whatever DataAreaLength adds beyond the data is already the
  // padding.
  Bytes file(kGpfHeaderSize + DataAreaLength(pic.data.size()), 0);
  std::copy(header.begin(), header.end(), file.begin());
  std::copy(pic.data.begin(), pic.data.end(), file.begin() + kGpfHeaderSize);
  return file;
}

Bytes FullflashBuilder::PictureFile(int n) const {
  // The entry's fields differ from the picture's for Implausible(n).
  return FileOf(picture(n), Entry(n));
}

Bytes FullflashBuilder::AddedTableBytes() const {
  Layout();
  return addedTable_;
}

const FullflashBuilder::Picture& FullflashBuilder::addedPicture(int k) const {
  Layout();
  return addedPictures_.at(static_cast<std::size_t>(k));
}

Bytes FullflashBuilder::AddedPictureFile(int k) const {
  const Picture& pic = addedPicture(k);
  return FileOf(pic, {pic.sX, pic.sY, pic.pType, {}});
}

std::string FullflashBuilder::PictureFileName(int n) const {
  return PictureFileStem(static_cast<std::uint32_t>(n)) + std::string(profile_.gpf);
}

Bytes FullflashBuilder::Read(std::uint64_t offset, std::uint64_t length) const {
  const std::uint64_t end = std::min(fileSize_, offset + length);
  if (offset >= end) return {};
  Bytes out(end - offset, 0);
  // Copies the overlap of each block with the wanted range. Reading 8 bytes from 0x8FC6E puts the
  // four tag bytes at indexes 2 to 5, over anything copied there before.
  for (const Block& block : Blocks()) {
    const std::uint64_t from = std::max(offset, block.offset);
    const std::uint64_t to = std::min(end, block.offset + block.bytes.size());
    if (from >= to) continue;
    std::memcpy(out.data() + (from - offset), block.bytes.data() + (from - block.offset),
                to - from);
  }
  return out;
}

void FullflashBuilder::Write(const std::filesystem::path& path) const {
  {
    // The inner scope closes the stream before resize_file runs, so buffered bytes are on their
    // way to the file before its length is set.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot create " + path.string());
    for (const Block& block : Blocks()) {
      if (block.offset >= fileSize_) continue;
      // Cuts a block that crosses the end of the file, so the resize below never has to remove
      // written bytes.
      const std::uint64_t n = std::min<std::uint64_t>(block.bytes.size(), fileSize_ - block.offset);
      out.seekp(static_cast<std::streamoff>(block.offset));
      out.write(reinterpret_cast<const char*>(block.bytes.data()), static_cast<std::streamsize>(n));
    }
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  // Holes stay unwritten; resizing sets the length without writing the zeros.
  std::filesystem::resize_file(path, fileSize_);
}

void FullflashBuilder::WritePictureFiles(const std::filesystem::path& folder, int last) const {
  // A `last` above picnum is held to picnum, and 0 writes just the first picture.
  for (int n = 0; n <= (last < 0 ? picnum() : std::min(last, picnum())); ++n) {
    const Bytes file = PictureFile(n);
    std::ofstream out(folder / PictureFileName(n), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // Also catches a file that could not be opened, for example in a folder that does not exist:
    // the stream is already in a failed state then, and the write leaves it so.
    if (!out) throw std::runtime_error("cannot write " + (folder / PictureFileName(n)).string());
  }
}

}  // namespace kestrel::testing

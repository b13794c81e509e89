#pragma once

#include <filesystem>
#include <optional>

#include "core/bytes.h"
#include "fullflash_builder.h"

namespace kestrel::testing {

// The PIT and PB that building wrote into a folder for the builder's model, read back.
class BuiltBlocks {
 public:
  // Reads 0<startPIT>.bin and 0<startPB>.bin of `folder`.
  BuiltBlocks(const std::filesystem::path& folder, const FullflashBuilder& ff);

  const Bytes& pit() const { return pit_; }
  const Bytes& pb() const { return pb_; }
  // Entry n of the PIT.
  PitEntry Entry(int n) const;
  // Picture n as the firmware finds it: the PB from its entry's address up to the next entry's
  // (the PB's end for the last picture), behind a GPF header made of its entry. Nullopt when
  // those addresses do not lie in order inside the PB.
  std::optional<Bytes> PictureFile(int n) const;

 private:
  const FullflashBuilder& ff_;
  Bytes pit_;
  Bytes pb_;
};

}  // namespace kestrel::testing

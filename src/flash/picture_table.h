#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/app_context.h"
#include "core/bytes.h"
#include "core/work_settings.h"

namespace kestrel {

// Whether a PIT entry's 4 address bytes hold 0xA0000000 plus an offset below `flashSize`.
bool AddressInsideFullflash(const std::uint8_t* pAdr, std::uint64_t flashSize);

// How many whole entries of `pit` (entries of `entrySize` bytes, the address in the last 4)
// hold an address inside a fullflash of `flashSize` bytes.
std::size_t EntriesInsideFullflash(const Bytes& pit, std::size_t entrySize,
                                   std::uint64_t flashSize);

// The layout in which the commands that read the pictures of the opened fullflash (extracting,
// saving the PIT and PB, writing pictures back) work; called before their first dialog. Says
// so when no fullflash is open or no model is in force, and refuses a fullflash in which fewer
// than half of the picnum + 1 entries at the model's startPIT hold an address inside the file:
// its picture table is not where the model keeps it. nullopt when a message ended the command.
std::optional<PictureLayout> CheckedPictureLayout(AppContext& ctx);

}  // namespace kestrel

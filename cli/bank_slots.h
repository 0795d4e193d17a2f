#pragma once
// The slots of a range that hold a sprite, for the commands that take every used slot.
#include <vector>

#include "cli/frame_names.h"
#include "formats/sprite_file.h"

namespace cli {

// All 1000 slots, for commands whose --slots is not given.
inline constexpr SlotRange all_slots{1, formats::sprite_slot_count};

// The slots of the range that hold a sprite, in order.
std::vector<int> used_slots(const formats::SpriteTable& sprites, const SlotRange& range);

}  // namespace cli

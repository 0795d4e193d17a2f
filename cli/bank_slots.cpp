/*
 * Collects, in ascending order, the slots from range.first to range.last whose table entry holds a
 * sprite; a reversed range gives none.
 */
#include "cli/bank_slots.h"

namespace cli {

std::vector<int> used_slots(const formats::SpriteTable& sprites, const SlotRange& range) {
    std::vector<int> slots;
    for (int slot = range.first; slot <= range.last; ++slot)
        if (sprites[std::size_t(slot)]) slots.push_back(slot);
    return slots;
}

}  // namespace cli

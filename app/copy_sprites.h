#pragma once
// Key C: copies a range of bank slots to another place in the bank. The dialog works on
// slots 1..500 and keeps its three settings for the whole run.
#include <cstdint>

namespace app {

struct CopySettings {
    std::int16_t copy_from = 1;  // first source slot
    std::int16_t copy_to = 1;    // last source slot, never below copy_from
    std::int16_t copy_dest = 1;  // first destination slot
};

CopySettings& copy_settings();
void reset_copy_settings();

// The slots the dialog works on.
inline constexpr std::int16_t copy_last_slot = 500;

// Copies slots from..to into dest.. as sprites of their own, each the whole of its source
// whatever its size. A source slot that is empty empties its destination; destinations
// beyond slot 500 are left as they are (only the part that fits is copied). Ranges that meet, or that leave 1..500 or run
// backwards, change nothing and give false. A copy that finds memory short leaves its
// destination empty, the others are still made, and the result is also false.
bool copy_sprite_range(std::int16_t from, std::int16_t to, std::int16_t dest);

// The dialog, called with the pointer hidden and the editor screen saved; returns with the
// pointer hidden and free to reach the whole screen again.
void copy_sprites_dialog();

}  // namespace app

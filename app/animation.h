#pragma once
// Tool 16: a list of up to 40 frames, each a bank slot and a display time, edited in a
// small dialog over the canvas and played in a loop while "Animate" is held. The list
// lives for the whole run and is kept between openings; no file holds it.
#include <array>
#include <cstdint>

namespace app {

inline constexpr int anim_entry_count = 40;

struct AnimationState {
    // Entries 1..40; entry 0 is never used. A sprite of 0 ends the sequence; delays count
    // in units of 10 ms.
    std::array<std::int16_t, anim_entry_count + 1> anim_sprite{};
    std::array<std::int16_t, anim_entry_count + 1> anim_delay{};
};

AnimationState& animation();
void reset_animation();

// Runs with the pointer hidden by the caller; returns when the close button is pressed,
// with the canvas redrawn and the pointer free to reach the whole screen again.
void animation_dialog();

}  // namespace app

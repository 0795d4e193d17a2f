#pragma once
// The palette editor: it takes the canvas area's place and edits the working palette one
// entry at a time with three sliders, sets, blends and copies entries, and loads and saves
// palette files. Every change reaches the hardware palette at once; there is no cancel.
#include <cstdint>

namespace app {

// The entries strictly between first and last (in either order) become a ramp from first
// towards last; the two ends never change. The ramp divides by the number of entries
// including both ends and accumulates in 32-bit floats, so it stops short of last.
// Entries outside 0..255 change nothing.
void blend_colors(std::int16_t first, std::int16_t last);
// Entry `to` takes the red, green and blue of entry `from`.
void copy_color(std::int16_t from, std::int16_t to);
// The modal editor, opened on the pen colour; returns when Done is pressed.
void palette_editor();

}  // namespace app

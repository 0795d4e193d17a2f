#pragma once
// Commands on the whole 64 x 64 work image: rotate, mirror, flip, clear, and the
// one-pixel shift of the shift panel.
#include <cstdint>

namespace app {

// The transforms paint the preview and the canvas; the caller then takes the work image
// from the preview (sync_from_preview) and draws the frame outline.
void rotate_image();  // a quarter turn anticlockwise
void mirror_image();  // left to right
void flip_image();    // upside down
void clear_image();

enum ShiftDirection : std::int16_t { shift_up = 1, shift_down = 2, shift_left = 3, shift_right = 4 };

// Moves the image one pixel, the row or column pushed out coming back on the other side.
// The caller has hidden the pointer and erased the frame outline.
void shift_image(std::int16_t direction);

}  // namespace app

#pragma once
// The brush: tool 8 grabs a rectangle of cells, tool 9 drags it over the work sprite and
// stamps it with colour 0 transparent. Its zoomed and actual-size images are cached in
// back_screen while the work sprite's brush_rendered flag is set.
#include <array>
#include <cstdint>

namespace app {

struct BrushState {
    std::array<std::uint8_t, 64 * 64> brush{};  // cell (i, j) at i * 64 + j
    std::int16_t brush_dx = 0;                   // columns - 1
    std::int16_t brush_dy = 0;                   // rows - 1
    std::int16_t brush_zoom = 0;                 // the zoom at the grab
};

BrushState& brush_state();
void reset_brush();

void grab_brush();
void stamp_brush();
// Draws the brush's two images into back_screen at the current zoom, first copying its
// cells from the frame's cells starting at (x1, y1) when asked.
void render_brush(std::int16_t x1, std::int16_t y1, bool copy_from_image);

}  // namespace app

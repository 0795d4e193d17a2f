#pragma once
// Choosing the left and right colours: the palette grid, the swap icon, the swatches and
// the colour boxes, and the modal colour picker.
#include <cstdint>

namespace app {

// 1 redraws the left colour box, any other value the right one.
void show_color_box(std::int16_t which);
// The colour of the grid cell at (x, y).
int grid_color_at(int x, int y);
// Modal choice on the grid: the colour when the left button ends it, -1 otherwise. With
// x >= 0 the hovered colour's number is shown at (x, y) and in the palette editor's sample;
// with x < 0 the pick is for swatch -x - 1.
std::int16_t pick_color(std::int16_t x, std::int16_t y);

void press_palette_grid();
void press_swap();
void press_swatch(int index);
void draw_swatch_field(int index);

}  // namespace app

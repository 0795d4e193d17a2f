#pragma once
// The work sprite: a 64 x 64 image stored column by column, the frame inside it, and the
// zoomed canvas and actual-size preview that show it.
#include <array>
#include <cstdint>

#include "toolkit/block.h"

namespace app {

struct WorkSprite {
    std::array<std::uint8_t, 64 * 64> work_image{};  // pixel (x, y) at x * 64 + y
    std::int16_t frame_left = 1;
    std::int16_t frame_top = 1;
    std::int16_t frame_right = 64;
    std::int16_t frame_bottom = 64;
    std::int16_t zoom = 2;
    std::int16_t canvas_w = 128;
    std::int16_t canvas_h = 128;
    std::int16_t frame_drag = 2;
    toolkit::BlockPtr undo_block;
    bool brush_rendered = false;
};

WorkSprite& work_sprite();
void reset_work_sprite();

// How plot_cell paints a cell.
enum class CellMode : std::int16_t { restore = 0, rubber_band = 1, store = 3 };

std::int16_t frame_width();
std::int16_t frame_height();
// Swaps the frame's corners where the right or bottom edge lies before the left or top.
void order_frame_corners();
// The cell under the pointer; negative coordinates count as 0.
std::int16_t pointer_cell_x();
std::int16_t pointer_cell_y();

void plot_cell(std::int16_t cx, std::int16_t cy, CellMode mode);
void redraw_canvas();
void erase_frame_outline();
void draw_frame_outline();
void draw_frame_size();
void sync_from_preview();
// Shows the work image and its frame anew: preview, canvas, frame outline and size.
void show_work_sprite();
void save_undo();
void restore_undo();
// Makes b the work sprite; a Block larger than 64 x 64 gives its top-left 64 x 64.
void load_work_sprite(const toolkit::Block* b);
toolkit::BlockPtr grab_work_sprite();
void drag_frame_corner();
void set_frame_drag(std::int16_t corner);
// Tool 0: paints the cell under the pointer in the pen colour.
void paint_cell_under_pointer();

}  // namespace app

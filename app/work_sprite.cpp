/*
 * Holds the work sprite: a 64 x 64 image stored column by column, a 1-based frame that selects the
 * part being edited, and its two views. The preview at (236, 2) shows the whole image with a frame
 * outline in colour 253. The canvas from (2, 2) shows each frame pixel as a zoom-sized square.
 * plot_cell updates square, preview and image together. Grabbing, the one-step undo and syncing
 * read the preview back from the screen, so the outline is erased before each of them and drawn
 * again after. Dragging a frame corner on the preview redraws the canvas at a new zoom.
 */
#include "app/work_sprite.h"

#include <algorithm>
#include <utility>

#include "app/editor.h"
#include "toolkit/input.h"
#include "toolkit/shapes.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace app {

namespace {

WorkSprite state;

// The preview shows image pixel (x, y) at (236 + x, 2 + y).
constexpr int preview_left = 236;
constexpr int preview_top = 2;

// Pixel (x, y), with x and y from 0 to 63, is at x * 64 + y.
std::uint8_t& image_pixel(int x, int y) { return state.work_image[std::size_t(x) * 64 + std::size_t(y)]; }

// A cell fills a zoom-sized square inside the canvas border: at zoom 4, cell (3, 0) spans x 14 to
// 17 and y 2 to 5.
void fill_cell_square(int cx, int cy) {
    const int z = state.zoom;
    toolkit::fill_bar(static_cast<std::int16_t>(cx * z + 2), static_cast<std::int16_t>(cy * z + 2),
                      static_cast<std::int16_t>(cx * z + z + 1), static_cast<std::int16_t>(cy * z + z + 1));
}

void put_preview_pixel(int x, int y, std::uint8_t color) {
    toolkit::set_color(color);
    toolkit::put_pixel(static_cast<std::int16_t>(preview_left + x), static_cast<std::int16_t>(preview_top + y));
}

void draw_number_field(std::int16_t x, std::int16_t y, int value) {
    // A one-digit number gets a trailing space, which covers the second digit left by a two-digit
    // number drawn before.
    toolkit::text_printf(x, y, nullptr, value < 10 ? "%i " : "%i", value);
}

}  // namespace

WorkSprite& work_sprite() { return state; }
void reset_work_sprite() { state = WorkSprite{}; }

// Frame edges are inclusive, so left 1 and right 64 give a width of 64.
std::int16_t frame_width() { return static_cast<std::int16_t>(state.frame_right - state.frame_left + 1); }
std::int16_t frame_height() { return static_cast<std::int16_t>(state.frame_bottom - state.frame_top + 1); }

void order_frame_corners() {
    if (state.frame_right < state.frame_left) std::swap(state.frame_left, state.frame_right);
    if (state.frame_bottom < state.frame_top) std::swap(state.frame_top, state.frame_bottom);
}

// The cell under the pointer, counted from the first cell at 2: mouse_x 15 at zoom 4 gives cell 3.
// Cells past the frame are refused by plot_cell.
std::int16_t pointer_cell_x() { return static_cast<std::int16_t>(std::max((toolkit::mouse().mouse_x - 2) / state.zoom, 0)); }
std::int16_t pointer_cell_y() { return static_cast<std::int16_t>(std::max((toolkit::mouse().mouse_y - 2) / state.zoom, 0)); }

void plot_cell(std::int16_t cx, std::int16_t cy, CellMode mode) {
    if (cx < 0 || cy < 0 || cx >= frame_width() || cy >= frame_height()) return;
    // Frame coordinates start at 1 and image indices at 0, hence the minus 1.
    const int x = cx + state.frame_left - 1;
    const int y = cy + state.frame_top - 1;
    // restore redraws the cell from the image; every other mode draws the pen colour, and only
    // store also writes it into the image.
    const std::uint8_t color = mode == CellMode::restore ? image_pixel(x, y) : editor().pen_color;
    toolkit::set_color(color);
    fill_cell_square(cx, cy);
    // The preview pixel: 235 + frame_left + cx equals preview_left + x.
    toolkit::put_pixel(static_cast<std::int16_t>(cx + state.frame_left + 235),
                       static_cast<std::int16_t>(cy + state.frame_top + 1));
    if (mode == CellMode::store) image_pixel(x, y) = color;
}

void redraw_canvas() {
    state.brush_rendered = false;
    const int width = frame_width();
    const int height = frame_height();
    // Zoom fits the frame's larger side into 128 pixels by integer division: a 64 x 20 frame gets
    // zoom 2 and a 128 x 40 canvas, and a 10 x 10 frame gets zoom 12 and a 120 x 120 canvas.
    state.zoom = static_cast<std::int16_t>(128 / std::max(width, height));
    state.canvas_w = static_cast<std::int16_t>(width * state.zoom);
    state.canvas_h = static_cast<std::int16_t>(height * state.zoom);
    toolkit::mouse_hide();
    toolkit::set_color(0);
    // The whole canvas area is cleared first, because a smaller canvas would leave the old squares
    // outside its border.
    toolkit::fill_bar(1, 1, 130, 130);
    toolkit::set_color(1);
    toolkit::draw_rect(1, 1, static_cast<std::int16_t>(state.canvas_w + 2), static_cast<std::int16_t>(state.canvas_h + 2));
    for (int y = state.frame_top - 1; y <= state.frame_bottom - 1; ++y)
        for (int x = state.frame_left - 1; x <= state.frame_right - 1; ++x) {
            toolkit::set_color(image_pixel(x, y));
            fill_cell_square(x - state.frame_left + 1, y - state.frame_top + 1);
        }
    toolkit::mouse_show();
}

void erase_frame_outline() {
    const int top = state.frame_top - 1;
    const int bottom = state.frame_bottom - 1;
    const int left = state.frame_left - 1;
    const int right = state.frame_right - 1;
    // The outline pixels are painted back from the image, so the preview holds only image pixels
    // while it is grabbed or read back.
    for (int x = left; x <= right; ++x) {
        put_preview_pixel(x, top, image_pixel(x, top));
        put_preview_pixel(x, bottom, image_pixel(x, bottom));
    }
    for (int y = top; y <= bottom; ++y) {
        put_preview_pixel(left, y, image_pixel(left, y));
        put_preview_pixel(right, y, image_pixel(right, y));
    }
}

void draw_frame_outline() {
    const auto left = static_cast<std::int16_t>(235 + state.frame_left);
    const auto right = static_cast<std::int16_t>(235 + state.frame_right);
    const auto top = static_cast<std::int16_t>(1 + state.frame_top);
    const auto bottom = static_cast<std::int16_t>(1 + state.frame_bottom);
    // Colour 253 marks the frame; erase_frame_outline must remove it before the preview is read.
    toolkit::set_color(253);
    toolkit::draw_line(left, top, right, top);
    toolkit::draw_line(left, top, left, bottom);
    toolkit::draw_line(right, top, right, bottom);
    toolkit::draw_line(left, bottom, right, bottom);
}

void draw_frame_size() {
    toolkit::set_text_fg(1);
    toolkit::set_text_bg(0);
    toolkit::set_text_style(2);
    draw_number_field(290, 85, frame_width());
    draw_number_field(290, 93, frame_height());
}

void sync_from_preview() {
    // Every preview pixel goes back into the image; with the outline still drawn, colour 253 would
    // enter the image.
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
            image_pixel(x, y) = toolkit::get_pixel(static_cast<std::int16_t>(preview_left + x),
                                                   static_cast<std::int16_t>(preview_top + y));
}

void show_work_sprite() {
    toolkit::mouse_hide();
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y) put_preview_pixel(x, y, image_pixel(x, y));
    redraw_canvas();
    draw_frame_outline();
    draw_frame_size();
    toolkit::mouse_show();
}

void save_undo() {
    state.undo_block.reset();
    toolkit::use_screen();
    erase_frame_outline();
    // The whole 64 x 64 preview is grabbed after the outline is erased, so the undo copy holds no
    // outline pixels.
    state.undo_block = toolkit::grab_block(236, 2, 299, 65);
    draw_frame_outline();
}

void restore_undo() {
    if (state.undo_block) {
        toolkit::use_screen();
        erase_frame_outline();
        toolkit::put_block(236, 2, state.undo_block.get(), 0);
        // The image follows the restored preview, and the canvas is redrawn from it.
        sync_from_preview();
        redraw_canvas();
        draw_frame_outline();
    }
    // Waits for the button to be released in either case.
    toolkit::mouse_wait_release();
}

void load_work_sprite(const toolkit::Block* b) {
    if (!b) return;
    toolkit::mouse_hide();
    // The frame stays inside the image: a larger Block gives its top-left 64 x 64, an empty
    // one a single pixel.
    state.frame_left = 1;
    state.frame_top = 1;
    // Example: a 100 x 30 block gives a frame of 1 to 64 by 1 to 30; a 0 x 0 block gives a frame
    // of 1 to 1.
    state.frame_right = static_cast<std::int16_t>(std::clamp<int>(b->width(), 1, 64));
    state.frame_bottom = static_cast<std::int16_t>(std::clamp<int>(b->height(), 1, 64));
    toolkit::set_color(0);
    // Clearing to 0 first means any part a smaller block leaves uncovered is 0.
    toolkit::fill_bar(236, 2, 299, 65);
    // Drawn inside the preview's own window, so a large Block cannot spill over the screen.
    const toolkit::VideoState saved = toolkit::video();
    toolkit::set_clip(236, 2, 299, 65);
    toolkit::put_block(236, 2, b, 0);
    toolkit::set_clip(saved.clip_left, saved.clip_top, saved.clip_right, saved.clip_bottom);
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y) {
            // Pixels outside the block become 0 rather than being read from the screen.
            const bool inside = x < b->width() && y < b->height();
            image_pixel(x, y) = inside ? toolkit::get_pixel(static_cast<std::int16_t>(preview_left + x),
                                                            static_cast<std::int16_t>(preview_top + y))
                                       : 0;
        }
    redraw_canvas();
    draw_frame_outline();
    draw_frame_size();
    toolkit::mouse_show();
}

toolkit::BlockPtr grab_work_sprite() {
    // The outline is erased before the grab and redrawn after, so the grabbed block holds image
    // pixels only.
    erase_frame_outline();
    toolkit::BlockPtr b = toolkit::grab_block(static_cast<std::int16_t>(235 + state.frame_left),
                                              static_cast<std::int16_t>(1 + state.frame_top),
                                              static_cast<std::int16_t>(235 + state.frame_right),
                                              static_cast<std::int16_t>(1 + state.frame_bottom));
    draw_frame_outline();
    return b;
}

void drag_frame_corner() {
    // Corner 2 moves the bottom-right corner, with the pointer kept right of and below the
    // top-left one; any other value moves the top-left corner, kept left of and above the
    // bottom-right one.
    if (state.frame_drag == 2)
        toolkit::mouse_set_bounds(static_cast<std::int16_t>(state.frame_left + 236),
                                  static_cast<std::int16_t>(state.frame_top + 2), 299, 65);
    else
        toolkit::mouse_set_bounds(236, 2, static_cast<std::int16_t>(state.frame_right + 234), state.frame_bottom);
    toolkit::set_text_fg(1);
    toolkit::set_text_bg(0);
    toolkit::set_text_style(2);
    do {
        poll();
        toolkit::mouse_hide();
        erase_frame_outline();
        const auto& m = toolkit::mouse();
        // A one-pixel frame at the image's edge leaves the pointer no room: the moving edge
        // then stays where the fixed one is.
        if (state.frame_drag == 2) {
            // Pointer x 250 gives frame_right 250 - 235 = 15; the clamp keeps the frame at least
            // one pixel wide and inside the image.
            state.frame_right = static_cast<std::int16_t>(std::clamp(m.mouse_x - 235, int(state.frame_left), 64));
            state.frame_bottom = static_cast<std::int16_t>(std::clamp(m.mouse_y - 1, int(state.frame_top), 64));
        } else {
            state.frame_left = static_cast<std::int16_t>(std::clamp(m.mouse_x - 235, 1, int(state.frame_right)));
            state.frame_top = static_cast<std::int16_t>(std::clamp(m.mouse_y - 1, 1, int(state.frame_bottom)));
        }
        draw_frame_outline();
        toolkit::mouse_show();
        draw_frame_size();
    } while (toolkit::mouse().mouse_buttons == left_button);
    // The pointer is free on the whole 320 x 200 screen again, and the canvas is redrawn at the
    // new zoom.
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    redraw_canvas();
}

void set_frame_drag(std::int16_t corner) {
    toolkit::mouse_hide();
    // The chosen corner's button gets a box in colour 253, and the other gets one in colour 0,
    // which hides its box.
    toolkit::set_color(corner == 1 ? 253 : 0);
    toolkit::draw_rect(234, 68, 267, 80);
    toolkit::set_color(corner == 2 ? 253 : 0);
    toolkit::draw_rect(268, 68, 301, 80);
    state.frame_drag = corner;
    toolkit::mouse_show();
}

void paint_cell_under_pointer() {
    toolkit::mouse_hide();
    toolkit::set_color(editor().pen_color);
    plot_cell(pointer_cell_x(), pointer_cell_y(), CellMode::store);
    toolkit::mouse_show();
}

}  // namespace app

#include "app/image_commands.h"

#include <algorithm>

#include "app/editor.h"
#include "app/work_sprite.h"
#include "toolkit/shapes.h"
#include "toolkit/video.h"

namespace app {

namespace {

using toolkit::i16;

struct Pixel {
    int x;
    int y;
};

// The preview shows image pixel (x, y) at (236 + x, 2 + y).
constexpr int preview_left = 236;
constexpr int preview_top = 2;
constexpr int preview_right = 299;
constexpr int preview_bottom = 65;

void fill_canvas_cell(int cx, int cy) {
    const int z = work_sprite().zoom;
    toolkit::fill_bar(i16(2 + cx * z), i16(2 + cy * z), i16(1 + (cx + 1) * z), i16(1 + (cy + 1) * z));
}

// Reads every pixel from the work image and paints it at its destination on the preview,
// and on the canvas when the destination lies in the frame; the work image is untouched,
// so sources are never overwritten before they are read.
void transform_image(Pixel (*destination)(int x, int y)) {
    const WorkSprite& w = work_sprite();
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y) {
            const Pixel d = destination(x, y);
            toolkit::set_color(w.work_image[std::size_t(x) * 64 + std::size_t(y)]);
            toolkit::put_pixel(i16(preview_left + d.x), i16(preview_top + d.y));
            const int cx = d.x - w.frame_left + 1;
            const int cy = d.y - w.frame_top + 1;
            if (cx >= 0 && cy >= 0 && cx < frame_width() && cy < frame_height()) fill_canvas_cell(cx, cy);
        }
    toolkit::set_color(editor().pen_color);
}

struct Rect {
    int x1;
    int y1;
    int x2;
    int y2;
    bool empty() const { return x2 < x1 || y2 < y1; }
};

// One rectangle of the screen moved by grab_block and an opaque put_block.
struct Move {
    Rect from;
    int to_x;
    int to_y;
};

// What a shift moves on the screen: the preview's body and the row or column that wraps
// round, and the canvas's body (empty when the frame is one cell high or wide).
struct ShiftMoves {
    Move body;
    Move wrap;
    Move canvas;
};

ShiftMoves shift_moves(std::int16_t direction) {
    const WorkSprite& w = work_sprite();
    const int z = w.zoom;
    const int right = w.canvas_w + 1;
    const int bottom = w.canvas_h + 1;
    switch (direction) {
    case shift_up:
        return {{{preview_left, preview_top + 1, preview_right, preview_bottom}, preview_left, preview_top},
                {{preview_left, preview_top, preview_right, preview_top}, preview_left, preview_bottom},
                {{2, z + 2, right, bottom}, 2, 2}};
    case shift_down:
        return {{{preview_left, preview_top, preview_right, preview_bottom - 1}, preview_left, preview_top + 1},
                {{preview_left, preview_bottom, preview_right, preview_bottom}, preview_left, preview_top},
                {{2, 2, right, bottom - z}, 2, z + 2}};
    case shift_left:
        return {{{preview_left + 1, preview_top, preview_right, preview_bottom}, preview_left, preview_top},
                {{preview_left, preview_top, preview_left, preview_bottom}, preview_right, preview_top},
                {{z + 2, 2, right, bottom}, 2, 2}};
    default:
        return {{{preview_left, preview_top, preview_right - 1, preview_bottom}, preview_left + 1, preview_top},
                {{preview_right, preview_top, preview_right, preview_bottom}, preview_left, preview_top},
                {{2, 2, right - z, bottom}, z + 2, 2}};
    }
}

toolkit::BlockPtr grab(const Rect& r) {
    return toolkit::grab_block(i16(r.x1), i16(r.y1), i16(r.x2), i16(r.y2));
}

void put(const Move& m, const toolkit::Block* b) { toolkit::put_block(i16(m.to_x), i16(m.to_y), b, 0); }

void shift_work_image(std::int16_t direction) {
    auto& image = work_sprite().work_image;
    switch (direction) {
    case shift_up:
        for (auto column = image.begin(); column != image.end(); column += 64)
            std::rotate(column, column + 1, column + 64);
        break;
    case shift_down:
        for (auto column = image.begin(); column != image.end(); column += 64)
            std::rotate(column, column + 63, column + 64);
        break;
    case shift_left:
        std::rotate(image.begin(), image.begin() + 64, image.end());
        break;
    default:
        std::rotate(image.begin(), image.end() - 64, image.end());
        break;
    }
}

// The frame's row or column of cells that the canvas move left uncovered.
void repaint_entering_cells(std::int16_t direction) {
    const std::int16_t width = frame_width();
    const std::int16_t height = frame_height();
    const bool row = direction == shift_up || direction == shift_down;
    const std::int16_t line = direction == shift_up     ? i16(height - 1)
                              : direction == shift_left ? i16(width - 1)
                                                        : 0;
    const std::int16_t count = row ? width : height;
    for (std::int16_t i = 0; i < count; ++i) {
        if (row)
            plot_cell(i, line, CellMode::restore);
        else
            plot_cell(line, i, CellMode::restore);
    }
}

}  // namespace

void rotate_image() {
    transform_image([](int x, int y) { return Pixel{y, 63 - x}; });
}

void mirror_image() {
    transform_image([](int x, int y) { return Pixel{63 - x, y}; });
}

void flip_image() {
    transform_image([](int x, int y) { return Pixel{x, 63 - y}; });
}

void clear_image() {
    work_sprite().work_image.fill(0);
    toolkit::set_color(0);
    toolkit::fill_bar(preview_left, preview_top, preview_right, preview_bottom);
    redraw_canvas();
}

void shift_image(std::int16_t direction) {
    if (direction < shift_up || direction > shift_right) return;
    const ShiftMoves moves = shift_moves(direction);
    // Every temporary Block is taken before anything moves: if one cannot be had, the
    // whole shift is skipped and the three copies of the image stay alike.
    const toolkit::BlockPtr body = grab(moves.body.from);
    const toolkit::BlockPtr wrap = grab(moves.wrap.from);
    const bool canvas_moves = !moves.canvas.from.empty();
    const toolkit::BlockPtr canvas = canvas_moves ? grab(moves.canvas.from) : nullptr;
    if (!body || !wrap || (canvas_moves && !canvas)) return;
    shift_work_image(direction);
    put(moves.body, body.get());
    put(moves.wrap, wrap.get());
    if (canvas_moves) put(moves.canvas, canvas.get());
    repaint_entering_cells(direction);
}

}  // namespace app

#include "app/brush.h"

#include <algorithm>

#include "app/drawing_tools.h"
#include "app/editor.h"
#include "app/work_sprite.h"
#include "toolkit/input.h"
#include "toolkit/shapes.h"
#include "toolkit/video.h"

namespace app {

namespace {

BrushState state;

using toolkit::mouse;

// Where the brush's images and the saved views live in back_screen.
constexpr int zoomed_left = 132;
constexpr int zoomed_top = 2;
constexpr int actual_left = 132;
constexpr int actual_top = 132;
constexpr int saved_preview_top = 132;

using toolkit::i16;

struct CellPos {
    int x = 0;
    int y = 0;
    bool operator==(const CellPos&) const = default;
};

// The pointer holds the brush by its bottom-right cell; the result is its top-left cell.
CellPos brush_position() { return {pointer_cell_x() - state.brush_dx, pointer_cell_y() - state.brush_dy}; }

toolkit::BlockPtr grab_from_back_screen(int x1, int y1, int x2, int y2) {
    toolkit::set_surface(editor().back_screen.get());
    toolkit::BlockPtr b = toolkit::grab_block(i16(x1), i16(y1), i16(x2), i16(y2));
    toolkit::use_screen();
    return b;
}

void set_frame_clip() {
    const WorkSprite& w = work_sprite();
    toolkit::set_clip(i16(235 + w.frame_left), i16(1 + w.frame_top), i16(235 + w.frame_right),
                      i16(1 + w.frame_bottom));
}

// Puts back, from the views saved in back_screen, what the brush at pos covers.
void restore_under_brush(CellPos pos) {
    const WorkSprite& w = work_sprite();
    const toolkit::Block* saved = editor().back_screen.get();
    const int z = w.zoom;
    const int left = std::max(2, 2 + pos.x * z);
    const int top = std::max(2, 2 + pos.y * z);
    const int right = std::min(w.canvas_w + 1, 1 + (pos.x + state.brush_dx + 1) * z);
    const int bottom = std::min(w.canvas_h + 1, 1 + (pos.y + state.brush_dy + 1) * z);
    if (left <= right && top <= bottom)
        toolkit::copy_region(i16(left), i16(top), i16(right), i16(bottom), saved, i16(left), i16(top),
                             nullptr);
    toolkit::copy_region(i16(w.frame_left - 1), i16(saved_preview_top + w.frame_top - 1), i16(w.frame_right - 1),
                         i16(saved_preview_top + w.frame_bottom - 1), saved, i16(235 + w.frame_left),
                         i16(1 + w.frame_top), nullptr);
}

// Mode 1 leaves the brush's colour-0 cells transparent; each image is clipped to its view
// of the frame.
void draw_brush_at(CellPos pos, const toolkit::Block* zoomed, const toolkit::Block* actual) {
    const WorkSprite& w = work_sprite();
    toolkit::set_clip(2, 2, i16(w.canvas_w + 1), i16(w.canvas_h + 1));
    toolkit::put_block(i16(2 + pos.x * w.zoom), i16(2 + pos.y * w.zoom), zoomed, 1);
    set_frame_clip();
    toolkit::put_block(i16(235 + w.frame_left + pos.x), i16(1 + w.frame_top + pos.y), actual, 1);
    toolkit::set_clip(0, 0, 319, 199);
}

// Follows the pointer until the release, keeping the brush drawn at its position.
void drag_brush(const toolkit::Block* zoomed, const toolkit::Block* actual) {
    CellPos pos = brush_position();
    for (;;) {
        poll();
        const CellPos next = brush_position();
        const bool held = mouse().mouse_buttons != 0;
        if (next == pos && held) continue;
        restore_under_brush(pos);
        pos = next;
        draw_brush_at(pos, zoomed, actual);
        if (!held) return;
    }
}

// The stamp's own loop has seen the release; the rest of the dispatch must not see a press.
void end_press() {
    toolkit::mouse_wait_release();
    mouse().mouse_buttons = 0;
}

}  // namespace

BrushState& brush_state() { return state; }
void reset_brush() { state = BrushState{}; }

void render_brush(std::int16_t x1, std::int16_t y1, bool copy_from_image) {
    if (copy_from_image)
        for (int i = 0; i <= state.brush_dx; ++i)
            for (int j = 0; j <= state.brush_dy; ++j)
                state.brush[std::size_t(i) * 64 + std::size_t(j)] = cell_color(i16(x1 + i), i16(y1 + j));
    toolkit::Block* back = editor().back_screen.get();
    if (!back || !back->is_surface()) return;
    WorkSprite& w = work_sprite();
    const int z = w.zoom;
    toolkit::set_surface(back);
    for (int j = 0; j <= state.brush_dy; ++j)
        for (int i = 0; i <= state.brush_dx; ++i) {
            toolkit::set_color(state.brush[std::size_t(i) * 64 + std::size_t(j)]);
            toolkit::fill_bar(i16(zoomed_left + i * z), i16(zoomed_top + j * z),
                              i16(zoomed_left - 1 + (i + 1) * z), i16(zoomed_top - 1 + (j + 1) * z));
            toolkit::put_pixel(i16(actual_left + i), i16(actual_top + j));
        }
    toolkit::use_screen();
    w.brush_rendered = true;
}

void grab_brush() {
    const Stroke s = track_stroke(tool_grab_brush);
    toolkit::mouse_hide();
    cell_rect(s.start_x, s.start_y, s.end_x, s.end_y, CellMode::restore);
    // The pointer was held on the canvas, so the rectangle lies inside the frame; the clamp
    // keeps the brush inside its 64 x 64 cells whatever the pointer did.
    const int last_x = frame_width() - 1;
    const int last_y = frame_height() - 1;
    const int x1 = std::clamp<int>(std::min(s.start_x, s.end_x), 0, last_x);
    const int x2 = std::clamp<int>(std::max(s.start_x, s.end_x), 0, last_x);
    const int y1 = std::clamp<int>(std::min(s.start_y, s.end_y), 0, last_y);
    const int y2 = std::clamp<int>(std::max(s.start_y, s.end_y), 0, last_y);
    state.brush_dx = i16(x2 - x1);
    state.brush_dy = i16(y2 - y1);
    render_brush(i16(x1), i16(y1), true);
    state.brush_zoom = work_sprite().zoom;
    toolkit::mouse_show();
    toolkit::mouse_set_bounds(0, 0, 319, 199);
}

void stamp_brush() {
    const WorkSprite& w = work_sprite();
    // The images are drawn again at the current zoom only when that is no larger than the
    // zoom of the grab, so they always fit the 128-pixel canvas.
    if (!w.brush_rendered && state.brush_zoom >= w.zoom) render_brush(0, 0, false);
    if (!w.brush_rendered) {
        toolkit::beep(700, 50);
        end_press();
        return;
    }
    toolkit::Block* back = editor().back_screen.get();
    toolkit::mouse_hide();
    toolkit::copy_region(0, 0, 130, 130, nullptr, 0, 0, back);
    toolkit::copy_region(236, 2, 299, 65, nullptr, 0, saved_preview_top, back);
    const toolkit::BlockPtr zoomed =
        grab_from_back_screen(zoomed_left, zoomed_top, zoomed_left - 1 + (state.brush_dx + 1) * w.zoom,
                              zoomed_top - 1 + (state.brush_dy + 1) * w.zoom);
    const toolkit::BlockPtr actual =
        grab_from_back_screen(actual_left, actual_top, actual_left + state.brush_dx, actual_top + state.brush_dy);
    // Without both images nothing is drawn, so the views and the work image stay as they were.
    if (zoomed && actual) drag_brush(zoomed.get(), actual.get());
    toolkit::mouse_show();
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    toolkit::set_clip(0, 0, 319, 199);
    // The canvas already shows the brush; the work image takes it from the preview.
    sync_from_preview();
    end_press();
}

}  // namespace app

/*
 * Turns presses over the canvas into changes to the work sprite. line_cells, rect_cells and
 * circle_cells produce a shape's cells relative to the frame's top-left and hand them to a
 * CellSink. The cell_* wrappers bind that sink to plot_cell in one CellMode. A stroke tool follows
 * the pointer with track_stroke: at each move it erases the band in restore mode, then draws it
 * again in rubber_band mode, and on release commits the shape in store mode. The remaining tools
 * act on a single press.
 */
#include "app/drawing_tools.h"

#include <algorithm>
#include <cstdlib>

#include "app/brush.h"
#include "app/colors.h"
#include "app/editor.h"
#include "toolkit/input.h"
#include "toolkit/shapes.h"
#include "toolkit/video.h"

namespace app {

namespace {

using toolkit::mouse;

// The mode is captured by value, so the returned sink stays valid after this call returns.
CellSink plot_in(CellMode mode) {
    return [mode](std::int16_t cx, std::int16_t cy) { plot_cell(cx, cy, mode); };
}

using toolkit::i16;

// The eight octant cells of one midpoint step.
void emit_outline(int cx, int cy, int a, int b, const CellSink& sink) {
    // a and b are one step's offsets on the two axes; swapping them covers the other four octants.
    // Where a is 0 or equals b, some of the eight cells repeat.
    sink(i16(cx + b), i16(cy + a));
    sink(i16(cx - b), i16(cy + a));
    sink(i16(cx - b), i16(cy - a));
    sink(i16(cx + b), i16(cy - a));
    sink(i16(cx + a), i16(cy + b));
    sink(i16(cx - a), i16(cy + b));
    sink(i16(cx - a), i16(cy - b));
    sink(i16(cx + a), i16(cy - b));
}

// The four rows of one midpoint step, each as a line of cells.
void emit_filled(int cx, int cy, int a, int b, const CellSink& sink) {
    // The rows at plus and minus a span plus and minus b, and the rows at plus and minus b span
    // plus and minus a. Together they fill the circle's horizontal extent at all four rows.
    line_cells(i16(cx - b), i16(cy + a), i16(cx + b), i16(cy + a), sink);
    line_cells(i16(cx - b), i16(cy - a), i16(cx + b), i16(cy - a), sink);
    line_cells(i16(cx - a), i16(cy + b), i16(cx + a), i16(cy + b), sink);
    line_cells(i16(cx - a), i16(cy - b), i16(cx + a), i16(cy - b), sink);
}

bool is_circle_tool(std::int16_t tool) { return tool == tool_circle || tool == tool_filled_circle; }

// Only the horizontal distance counts: a press at (10, 10) released at (13, 40) gives radius 3.
std::int16_t stroke_radius(const Stroke& s) { return i16(std::abs(s.start_x - s.end_x)); }

// What follows the pointer during a stroke: the line, the circle outline (also for the
// filled circle), or the rectangle outline.
void draw_band(std::int16_t tool, const Stroke& s, CellMode mode) {
    if (tool == tool_line)
        cell_line(s.start_x, s.start_y, s.end_x, s.end_y, mode);
    else if (is_circle_tool(tool))
        cell_circle(s.start_x, s.start_y, stroke_radius(s), mode, false);
    else
        cell_rect(s.start_x, s.start_y, s.end_x, s.end_y, mode);
}

// The grab follows only the left button, so a right press grabs after the first sample.
bool stroke_button_held(std::int16_t tool) {
    const std::int16_t buttons = mouse().mouse_buttons;
    // For the other tools any nonzero value keeps the stroke going. Both buttons together (value
    // 3) also end a grab.
    return tool == tool_grab_brush ? buttons == left_button : buttons != 0;
}

void fill_rectangle(const Stroke& s) {
    const std::int16_t y1 = std::min(s.start_y, s.end_y);
    const std::int16_t y2 = std::max(s.start_y, s.end_y);
    // Both end rows are included; a stroke from y 5 to y 3 fills rows 3, 4 and 5.
    for (std::int16_t y = y1; y <= y2; ++y) cell_line(s.start_x, y, s.end_x, y, CellMode::store);
}

void commit_stroke(std::int16_t tool, const Stroke& s) {
    switch (tool) {
    case tool_line:
        cell_line(s.start_x, s.start_y, s.end_x, s.end_y, CellMode::store);
        break;
    case tool_rectangle:
        cell_rect(s.start_x, s.start_y, s.end_x, s.end_y, CellMode::store);
        break;
    case tool_filled_rectangle:
        fill_rectangle(s);
        break;
    case tool_circle:
    case tool_filled_circle:
        cell_circle(s.start_x, s.start_y, stroke_radius(s), CellMode::store, tool == tool_filled_circle);
        break;
    // Only tool_replace_color reaches here, since run_stroke_tool is called just for tools 1..5
    // and 10.
    default:
        replace_color(s);
        break;
    }
}

void run_stroke_tool(std::int16_t tool) {
    const Stroke s = track_stroke(tool);
    toolkit::mouse_hide();
    commit_stroke(tool, s);
    toolkit::mouse_show();
    // track_stroke may have confined the pointer to the canvas, so the whole screen is made
    // reachable again after the commit.
    toolkit::mouse_set_bounds(0, 0, 319, 199);
}

bool inside_frame(int cx, int cy) { return cx >= 0 && cy >= 0 && cx < frame_width() && cy < frame_height(); }

}  // namespace

std::uint8_t cell_color(std::int16_t cx, std::int16_t cy) {
    if (!inside_frame(cx, cy)) return 0;
    const WorkSprite& w = work_sprite();
    // The work image is stored column by column, 64 bytes per column, and frame_left and frame_top
    // count from 1. Example: frame_left 5, frame_top 1 and cell (2, 3) read index (2 + 4) * 64 + 3
    // = 387.
    return w.work_image[std::size_t(cx + w.frame_left - 1) * 64 + std::size_t(cy + w.frame_top - 1)];
}

void line_cells(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const CellSink& sink) {
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    const int nx = std::abs(dx) + 1;
    const int ny = std::abs(dy) + 1;
    // n is the cell count along the longer axis. Each pass steps that axis by one, and steps the
    // other axis when the accumulated error reaches n. Example: (0, 0) to (3, 1) gives n 4 and the
    // cells (0, 0), (1, 0), (2, 1), (3, 1).
    const int n = std::max(nx, ny);
    int x = x1;
    int y = y1;
    int e = 0;
    // The loop ends at the first cell at x 320 or y 200 or beyond.
    for (int i = 0; i < n && x < 320 && y < 200; ++i) {
        if (x >= 0 && y >= 0) sink(i16(x), i16(y));
        // When both counts are equal the x branch runs, adding n each pass, so y also steps every
        // pass: a diagonal.
        if (n == nx) {
            e += ny;
            x += sx;
            if (e >= n) {
                e -= n;
                y += sy;
            }
        } else {
            e += nx;
            if (e >= n) {
                e -= n;
                x += sx;
            }
            y += sy;
        }
    }
}

void rect_cells(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const CellSink& sink) {
    // Each corner is produced twice, once by each of its two edges.
    line_cells(x1, y1, x2, y1, sink);
    line_cells(x1, y1, x1, y2, sink);
    line_cells(x2, y1, x2, y2, sink);
    line_cells(x1, y2, x2, y2, sink);
}

void circle_cells(std::int16_t cx, std::int16_t cy, std::int16_t r, bool filled, const CellSink& sink) {
    const auto emit = [&](int a, int b) {
        if (filled)
            emit_filled(cx, cy, a, b, sink);
        else
            emit_outline(cx, cy, a, b, sink);
    };
    int x = 0;
    int y = r;
    // d is the midpoint decision value. Example: r 2 emits the octants of (0, 2) and (1, 2) in the
    // loop, then (1, 1) after it, as d runs -1, 5, 11.
    int d = 3 - 2 * r;
    while (x < y) {
        emit(x, y);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            d += 4 * (x - y) + 10;
            --y;
        }
        ++x;
    }
    // Closes the octants where they meet; for radius 0 this is the centre.
    if (y >= 0) emit(y, y);
}

void cell_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, CellMode mode) {
    line_cells(x1, y1, x2, y2, plot_in(mode));
}

void cell_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, CellMode mode) {
    rect_cells(x1, y1, x2, y2, plot_in(mode));
}

void cell_circle(std::int16_t cx, std::int16_t cy, std::int16_t r, CellMode mode, bool filled) {
    circle_cells(cx, cy, r, filled, plot_in(mode));
}

Stroke track_stroke(std::int16_t tool) {
    Stroke s;
    s.start_x = s.end_x = pointer_cell_x();
    s.start_y = s.end_y = pointer_cell_y();
    // The circles leave the pointer free: their radius may reach far beyond the frame.
    if (!is_circle_tool(tool)) {
        const WorkSprite& w = work_sprite();
        // The canvas is drawn from screen (2, 2), so these bounds cover its cells and nothing
        // else.
        toolkit::mouse_set_bounds(2, 2, i16(w.canvas_w + 1), i16(w.canvas_h + 1));
    }
    for (;;) {
        poll();
        const std::int16_t x = pointer_cell_x();
        const std::int16_t y = pointer_cell_y();
        const bool held = stroke_button_held(tool);
        // A held button with the pointer on the same cell skips the erase and redraw.
        if (x == s.end_x && y == s.end_y && held) continue;
        // The band is erased from the work image, not from the screen, so earlier strokes
        // under it come back.
        toolkit::mouse_hide();
        // The old band is erased before the end moves, then drawn at the new end. The release
        // sample also draws the band, which the caller's commit then paints over.
        draw_band(tool, s, CellMode::restore);
        s.end_x = x;
        s.end_y = y;
        draw_band(tool, s, CellMode::rubber_band);
        toolkit::mouse_show();
        if (!held) return s;
    }
}

void spray_cell() {
    const WorkSprite& w = work_sprite();
    toolkit::mouse_hide();
    // The offsets are added before the clamp, so sprays at the top and left edges gather
    // on row and column 0.
    int cx = (mouse().mouse_x - 2) / w.zoom;
    int cy = (mouse().mouse_y - 2) / w.zoom;
    // The offset on each axis runs from -3 to 2 cells. Cells pushed past the right or bottom of
    // the frame reach plot_cell as they are.
    cx += std::rand() % 6 - 3;
    cy += std::rand() % 6 - 3;
    plot_cell(i16(std::max(cx, 0)), i16(std::max(cy, 0)), CellMode::store);
    toolkit::mouse_show();
}

void fill_region() {
    const WorkSprite& w = work_sprite();
    const std::int16_t cx = pointer_cell_x();
    const std::int16_t cy = pointer_cell_y();
    toolkit::mouse_hide();
    // The outline stays off the preview while it is filled and read back, and is drawn again
    // afterwards.
    erase_frame_outline();
    // The preview's frame is the fill's whole world.
    toolkit::set_clip(i16(235 + w.frame_left), i16(1 + w.frame_top), i16(235 + w.frame_right),
                      i16(1 + w.frame_bottom));
    toolkit::set_color(editor().pen_color);
    // The preview shows image pixel (x, y) at (236 + x, 2 + y), so frame cell cx sits at screen x
    // 235 + frame_left + cx.
    toolkit::flood_fill(i16(235 + w.frame_left + cx), i16(1 + w.frame_top + cy));
    toolkit::set_clip(0, 0, 319, 199);
    // The fill happened only on the preview's pixels, so the work image is read back from them and
    // the canvas is redrawn from it.
    sync_from_preview();
    draw_frame_outline();
    redraw_canvas();
    toolkit::mouse_show();
}

void replace_color(const Stroke& stroke) {
    EditorState& e = editor();
    // The rubber band is erased first, so the colour test reads the work image without it. The
    // rectangle includes both corners.
    cell_rect(stroke.start_x, stroke.start_y, stroke.end_x, stroke.end_y, CellMode::restore);
    const int x1 = std::min(stroke.start_x, stroke.end_x);
    const int x2 = std::max(stroke.start_x, stroke.end_x);
    const int y1 = std::min(stroke.start_y, stroke.end_y);
    const int y2 = std::max(stroke.start_y, stroke.end_y);
    e.pen_color = e.left_color;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (inside_frame(x, y) && cell_color(i16(x), i16(y)) == e.right_color)
                plot_cell(i16(x), i16(y), CellMode::store);
}

void pick_cell_color() {
    EditorState& e = editor();
    const std::int16_t cx = pointer_cell_x();
    const std::int16_t cy = pointer_cell_y();
    if (!inside_frame(cx, cy)) return;
    const std::int16_t buttons = mouse().mouse_buttons;
    // Only a left press alone sets left_color; a right press or both buttons set right_color. The
    // colour box for that button value is then redrawn.
    if (buttons == left_button)
        e.left_color = cell_color(cx, cy);
    else
        e.right_color = cell_color(cx, cy);
    toolkit::mouse_hide();
    show_color_box(buttons);
    toolkit::mouse_show();
}

void run_drawing_tool(std::int16_t tool) {
    switch (tool) {
    case tool_line:
    case tool_rectangle:
    case tool_filled_rectangle:
    case tool_circle:
    case tool_filled_circle:
    case tool_replace_color:
        run_stroke_tool(tool);
        break;
    case tool_spray:
        spray_cell();
        break;
    case tool_fill:
        fill_region();
        break;
    case tool_grab_brush:
        grab_brush();
        break;
    case tool_stamp_brush:
        if (brush_state().brush_dx > 0 && brush_state().brush_dy > 0) stamp_brush();
        break;
    case tool_pick_color:
        pick_cell_color();
        break;
    // The pencil (tool 0) and tools 12 and above do nothing here.
    default:
        break;
    }
}

}  // namespace app

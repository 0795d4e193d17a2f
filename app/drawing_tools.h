#pragma once
// The canvas tools: cell shapes, the rubber-band stroke, spray, fill, colour replace and
// colour pick, and the dispatch of tools 1..11 to them and to the brush.
#include <cstdint>
#include <functional>

#include "app/work_sprite.h"

namespace app {

// Receives the cells of a shape in painting order. Cells may lie outside the frame (and,
// for circles, at negative coordinates); plot_cell skips those.
using CellSink = std::function<void(std::int16_t cx, std::int16_t cy)>;

// The cells of a line from (x1, y1) to (x2, y2), both ends included; cells at negative
// coordinates are left out.
void line_cells(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const CellSink& sink);
// The four edges: top, left, right, bottom.
void rect_cells(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const CellSink& sink);
// A midpoint circle of radius r around (cx, cy); filled circles as horizontal lines.
void circle_cells(std::int16_t cx, std::int16_t cy, std::int16_t r, bool filled, const CellSink& sink);

void cell_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, CellMode mode);
void cell_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, CellMode mode);
void cell_circle(std::int16_t cx, std::int16_t cy, std::int16_t r, CellMode mode, bool filled);

// The work image's colour of a cell; 0 outside the frame.
std::uint8_t cell_color(std::int16_t cx, std::int16_t cy);

// The pressed cell and the cell the stroke ended on.
struct Stroke {
    std::int16_t start_x = 0;
    std::int16_t start_y = 0;
    std::int16_t end_x = 0;
    std::int16_t end_y = 0;
};

// Follows the pointer from the press to the release, keeping the tool's rubber band on the
// canvas and the preview. The rectangle tools, the line, the grab and the replace confine
// the pointer to the canvas; the caller commits and then frees the pointer.
Stroke track_stroke(std::int16_t tool);

void spray_cell();
void fill_region();
// Inside the stroke's rectangle, cells of right_color become left_color.
void replace_color(const Stroke& stroke);
void pick_cell_color();

// Tools 1..11 for a press over the canvas; the brush stamp only with a brush of at least
// 2 x 2 cells, other tool numbers do nothing.
void run_drawing_tool(std::int16_t tool);

}  // namespace app

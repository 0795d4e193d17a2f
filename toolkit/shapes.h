#pragma once
// Lines, rectangles, bars, bevelled boxes, arrows, the seed fill and the dissolve copy.
// All draw on the current Surface in the current colour inside the clip window.
#include <cstdint>
#include <functional>
#include <span>

#include "toolkit/block.h"
#include "toolkit/video.h"

namespace toolkit {

void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void draw_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void fill_bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void bevel_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Directions: 0 up, 1 down, 2 left, 3 right.
void draw_arrow(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t direction,
                std::int16_t size);
void flood_fill(std::int16_t x, std::int16_t y);

// A run of pixels on one row, both ends inclusive.
struct Span {
    std::int16_t y;
    std::int16_t left;
    std::int16_t right;
};
using SpanSink = std::function<void(const Span&)>;

// The runs of the seed fill around (x, y) on `view`'s Surface inside its clip window, in
// the order a span fill that recurses into the row below before the row above paints them.
// The fill learns where it has been by reading the Surface back, so `paint` must give each
// run `view.current_color` before it returns; a run left unpainted ends the fill.
void flood_fill_spans(const VideoState& view, std::int16_t x, std::int16_t y, const SpanSink& paint);

// A dissolve pattern: the number of steps N, then N pairs (dx, dy) inside a 16 x 16 cell.
using DissolvePattern = std::span<const std::uint16_t>;
// Every cell position once, diagonal by diagonal from the top-right corner.
DissolvePattern dissolve_pattern();
// Copies a 320 x 200 Block onto the current Surface one pattern step at a time, waiting
// `delay` milliseconds before each step; any other source draws nothing.
void dissolve_copy(const Block* source, DissolvePattern pattern, std::uint16_t delay);

}  // namespace toolkit

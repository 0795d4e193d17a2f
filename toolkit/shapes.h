#pragma once
// Lines, rectangles, bars, bevelled boxes, arrows, the seed fill and the dissolve copy.
// All draw on the current Surface in the current colour inside the clip window.
#include <cstdint>
#include <span>

#include "toolkit/block.h"

namespace toolkit {

void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void draw_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void fill_bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void bevel_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// Directions: 0 up, 1 down, 2 left, 3 right.
void draw_arrow(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t direction,
                std::int16_t size);
void flood_fill(std::int16_t x, std::int16_t y);

// A dissolve pattern: the number of steps N, then N pairs (dx, dy) inside a 16 x 16 cell.
using DissolvePattern = std::span<const std::uint16_t>;
// Every cell position once, diagonal by diagonal from the top-right corner.
DissolvePattern dissolve_pattern();
void dissolve_copy(const Block* source, DissolvePattern pattern, std::uint16_t delay);

}  // namespace toolkit

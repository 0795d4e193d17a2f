#pragma once
// Showing a picture under another palette, and drawing a Block stretched or shrunk.
#include <cstdint>

#include "toolkit/block.h"
#include "toolkit/palette.h"

namespace toolkit {

// Replaces every pixel of `target` (none: the whole visible screen) by the entry of `to`
// nearest to its colour in `from`: the smallest sum of red, green and blue differences,
// the lowest index among equals. The clip window does not apply.
void remap_block(const Palette& from, Block* target, const Palette& to);

// Draws `b` scaled to the rectangle with corners (x1, y1) and (x2, y2), in either order, on
// the current Surface inside the clip window; colour 0 is drawn too.
void resize_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const Block* b);

}  // namespace toolkit

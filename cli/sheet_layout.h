#pragma once
// Where each sprite goes on a sprite sheet. Grid layouts give every cell the largest
// sprite's width and the largest sprite's height; the packed layout places the sprites
// themselves in shelves. Cells never overlap, and padding surrounds the sheet (border) and
// separates the cells (shape).
#include <string_view>
#include <vector>

namespace cli {

enum class SheetType { rows, columns, horizontal, vertical, packed };

struct SheetOptions {
    SheetType type = SheetType::rows;
    // 0: chosen so that the sheet comes out near square.
    int columns = 0;
    int rows = 0;
    int border_padding = 0;
    int shape_padding = 0;
};

// A cell's content: a sprite of width x height, or an empty slot that keeps its cell.
struct CellSize {
    int width = 0;
    int height = 0;
    bool empty = false;
};

struct Position {
    int x = 0;
    int y = 0;
};

struct SheetLayout {
    long width = 0;
    long height = 0;
    // One per cell, in the order given; empty cells too (the packed layout gives them 0, 0).
    std::vector<Position> positions;
};

// The layout of `cells`, at least one of which is not empty.
SheetLayout lay_out_sheet(const std::vector<CellSize>& cells, const SheetOptions& options);

}  // namespace cli

/*
 * Places cells on a sprite sheet, giving each cell's top-left corner and the sheet's size.
 * lay_out_sheet sends packed sheets to shelf packing and every other type to a uniform grid whose
 * cell is the largest non-empty sprite; grid_for and squarest_columns choose the grid's shape.
 */
#include "cli/sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace cli {

namespace {

struct Grid {
    long columns = 1;
    long rows = 1;
};

// Rounds up for positive b: 10 cells in rows of 3 need 4 rows.
long ceil_div(long a, long b) { return (a + b - 1) / b; }

// Borders count on both sides and shape padding only between cells: 3 cells of 16 with border 2
// and shape 1 span 4 + 48 + 2 = 54.
long span_of(long cells, long cell, int border, int shape) { return 2L * border + cells * cell + (cells - 1) * shape; }

// The column count whose sheet is nearest a square: the smallest longer side, then the
// smallest area.
long squarest_columns(long count, long cell_width, long cell_height, const SheetOptions& o) {
    long best = 1;
    long best_side = -1;
    long best_area = 0;
    // Ties keep the smaller column count: 5 cells of 16x16 without padding give 32x48 at 2 columns
    // and 48x32 at 3, with the same side and area, so 2 wins.
    for (long columns = 1; columns <= count; ++columns) {
        const long width = span_of(columns, cell_width, o.border_padding, o.shape_padding);
        const long height = span_of(ceil_div(count, columns), cell_height, o.border_padding, o.shape_padding);
        const long side = std::max(width, height);
        if (best_side < 0 || side < best_side || (side == best_side && width * height < best_area)) {
            best = columns;
            best_side = side;
            best_area = width * height;
        }
    }
    return best;
}

Grid grid_for(long count, long cell_width, long cell_height, const SheetOptions& o) {
    switch (o.type) {
    case SheetType::horizontal: return {count, 1};
    case SheetType::vertical: return {1, count};
    case SheetType::columns: {
        long rows = o.rows;
        if (rows <= 0) rows = o.columns > 0 ? ceil_div(count, o.columns) : ceil_div(count, squarest_columns(count, cell_width, cell_height, o));
        // Rows are capped at count and the columns then follow from them.
        rows = std::min(rows, count);
        return {ceil_div(count, rows), rows};
    }
    default: {
        long columns = o.columns;
        if (columns <= 0) columns = o.rows > 0 ? ceil_div(count, o.rows) : squarest_columns(count, cell_width, cell_height, o);
        // Capping at count keeps a large requested column count from leaving empty columns: 3
        // cells with 8 columns give a 3x1 grid.
        columns = std::min(columns, count);
        return {columns, ceil_div(count, columns)};
    }
    }
}

SheetLayout lay_out_grid(const std::vector<CellSize>& cells, const SheetOptions& o) {
    int cell_width = 0;
    int cell_height = 0;
    for (const CellSize& c : cells) {
        // Empty cells don't widen the cell, but they still take a grid position, since count
        // covers every cell.
        if (c.empty) continue;
        cell_width = std::max(cell_width, c.width);
        cell_height = std::max(cell_height, c.height);
    }
    const long count = static_cast<long>(cells.size());
    const Grid grid = grid_for(count, cell_width, cell_height, o);
    SheetLayout layout;
    layout.width = span_of(grid.columns, cell_width, o.border_padding, o.shape_padding);
    layout.height = span_of(grid.rows, cell_height, o.border_padding, o.shape_padding);
    for (long i = 0; i < count; ++i) {
        const bool by_columns = o.type == SheetType::columns;
        // Column-first sheets fill down before across: with 3 rows, cell 4 sits in column 1, row
        // 1.
        const long column = by_columns ? i / grid.rows : i % grid.columns;
        const long row = by_columns ? i % grid.rows : i / grid.columns;
        layout.positions.push_back({static_cast<int>(o.border_padding + column * (cell_width + o.shape_padding)),
                                    static_cast<int>(o.border_padding + row * (cell_height + o.shape_padding))});
    }
    return layout;
}

// Shelves of sprites sorted tallest first, no wider than the square the sprites' area
// would fill (or the widest sprite).
SheetLayout lay_out_packed(const std::vector<CellSize>& cells, const SheetOptions& o) {
    std::vector<std::size_t> order;
    long area = 0;
    int widest = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].empty) continue;
        order.push_back(i);
        // Each cell's area includes its shape padding, so the square estimate leaves room for the
        // gaps.
        area += long(cells[i].width + o.shape_padding) * long(cells[i].height + o.shape_padding);
        widest = std::max(widest, cells[i].width);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // Tallest first, then widest; stable_sort keeps input order among cells of equal size.
        return cells[a].height != cells[b].height ? cells[a].height > cells[b].height : cells[a].width > cells[b].width;
    });
    // Four 16x16 cells without padding have area 1024, so shelves are 32 wide and hold two cells
    // each, giving a 32x32 sheet.
    const long shelf_limit = std::max<long>(widest, std::lround(std::ceil(std::sqrt(double(area)))));

    SheetLayout layout;
    // Empty cells keep the default position and take no space.
    layout.positions.assign(cells.size(), {});
    long x = 0;
    long y = 0;
    long shelf_height = 0;
    long used_width = 0;
    for (const std::size_t i : order) {
        // A new shelf starts only when the current one already holds a cell, so a sprite wider
        // than the limit goes alone on its own shelf.
        if (x > 0 && x + cells[i].width > shelf_limit) {
            y += shelf_height + o.shape_padding;
            x = 0;
            shelf_height = 0;
        }
        layout.positions[i] = {static_cast<int>(o.border_padding + x), static_cast<int>(o.border_padding + y)};
        used_width = std::max(used_width, x + cells[i].width);
        shelf_height = std::max<long>(shelf_height, cells[i].height);
        x += cells[i].width + o.shape_padding;
    }
    // used_width leaves out the padding after the last cell of a shelf.
    layout.width = used_width + 2L * o.border_padding;
    layout.height = y + shelf_height + 2L * o.border_padding;
    return layout;
}

}  // namespace

SheetLayout lay_out_sheet(const std::vector<CellSize>& cells, const SheetOptions& options) {
    if (options.type == SheetType::packed) return lay_out_packed(cells, options);
    return lay_out_grid(cells, options);
}

}  // namespace cli

#include "toolkit/shapes.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "toolkit/input.h"
#include "toolkit/platform.h"
#include "toolkit/video.h"

namespace toolkit {

namespace {

bool inside_window(const VideoState& view, int x, int y) {
    return x >= view.clip_left && x <= view.clip_right && y >= view.clip_top && y <= view.clip_bottom;
}

std::uint8_t* pixel_at(const VideoState& view, int x, int y) {
    return view.current_surface + std::size_t(y) * screen_width + std::size_t(x);
}

void plot_clipped(int x, int y) {
    const VideoState& view = video();
    if (inside_window(view, x, y)) *pixel_at(view, x, y) = view.current_color;
}

// Lines that are neither a visible row nor a visible column: every point is tested against
// the window. The error starts at 0, not n / 2, so the minor coordinate steps only once a
// whole n has accumulated; the last point plotted is exactly (x2, y2).
void draw_sloped_line(int x1, int y1, int x2, int y2) {
    const int step_x = x2 < x1 ? -1 : 1;
    const int step_y = y2 < y1 ? -1 : 1;
    const int run_x = std::abs(x2 - x1);
    const int run_y = std::abs(y2 - y1);
    int x = x1;
    int y = y1;
    int error = 0;
    if (run_x >= run_y) {
        for (int i = 0; i <= run_x; ++i) {
            plot_clipped(x, y);
            error += run_y;
            x += step_x;
            if (error >= run_x) {
                error -= run_x;
                y += step_y;
            }
        }
        return;
    }
    for (int i = 0; i <= run_y; ++i) {
        plot_clipped(x, y);
        error += run_x;
        if (error >= run_y) {
            error -= run_y;
            x += step_x;
        }
        y += step_y;
    }
}

// One level of the span fill: the run it painted and how far its scan of the neighbouring
// rows has got. The row below is scanned first, then the row above, each left to right.
struct FillLevel {
    Span span;
    std::int16_t next_x;
    bool scanning_above;
};

constexpr int dissolve_cell = 16;

constexpr std::array<std::uint16_t, 1 + 2 * dissolve_cell * dissolve_cell> make_diagonal_wipe() {
    std::array<std::uint16_t, 1 + 2 * dissolve_cell * dissolve_cell> table{};
    table[0] = dissolve_cell * dissolve_cell;
    std::size_t at = 1;
    // Diagonal d holds the positions with (15 - dx) + dy = d, taken from the top down.
    for (int diagonal = 0; diagonal <= 2 * (dissolve_cell - 1); ++diagonal) {
        for (int dy = 0; dy < dissolve_cell; ++dy) {
            const int dx = dissolve_cell - 1 - diagonal + dy;
            if (dx < 0 || dx >= dissolve_cell) continue;
            table[at++] = static_cast<std::uint16_t>(dx);
            table[at++] = static_cast<std::uint16_t>(dy);
        }
    }
    return table;
}

constexpr auto diagonal_wipe = make_diagonal_wipe();

}  // namespace

void draw_line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    const VideoState& view = video();
    if (y1 == y2 && y1 >= view.clip_top && y1 <= view.clip_bottom) {
        const int left = std::max<int>(std::min(x1, x2), view.clip_left);
        const int right = std::min<int>(std::max(x1, x2), view.clip_right);
        if (left <= right) std::memset(pixel_at(view, left, y1), view.current_color, std::size_t(right - left + 1));
        return;
    }
    if (x1 == x2 && x1 >= view.clip_left && x1 <= view.clip_right) {
        const int top = std::max<int>(std::min(y1, y2), view.clip_top);
        const int bottom = std::min<int>(std::max(y1, y2), view.clip_bottom);
        for (int y = top; y <= bottom; ++y) *pixel_at(view, x1, y) = view.current_color;
        return;
    }
    draw_sloped_line(x1, y1, x2, y2);
}

void draw_rect(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    draw_line(x1, y1, x2, y1);
    draw_line(x2, y2, x1, y2);
    draw_line(x1, y1, x1, y2);
    draw_line(x2, y1, x2, y2);
}

void fill_bar(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    // Rows outside the window would draw nothing; skipping them keeps a huge bar cheap.
    const VideoState& view = video();
    const int top = std::max<int>(std::min(y1, y2), view.clip_top);
    const int bottom = std::min<int>(std::max(y1, y2), view.clip_bottom);
    for (int y = top; y <= bottom; ++y) draw_line(x1, i16(y), x2, i16(y));
}

void bevel_box(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    set_color(0);
    draw_rect(i16(x1 - 1), i16(y1 - 1), i16(x2 + 1), i16(y2 + 1));
    set_color(254);
    fill_bar(x1, y1, x2, y2);
    // The light edges go last, so they own the top-right and bottom-left corners.
    set_color(255);
    draw_line(x2, y1, x2, y2);
    draw_line(x2, y2, x1, y2);
    set_color(253);
    draw_line(x1, y1, x2, y1);
    draw_line(x1, y1, x1, y2);
}

void draw_arrow(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::int16_t direction,
                std::int16_t size) {
    draw_line(x1, y1, x2, y2);
    if (direction < 0 || direction > 3) return;
    // Each row of the head is 2i + 1 pixels across the shaft; row 0 is the tip, one pixel
    // beyond (x1, y1).
    for (int i = 0; i <= size; ++i) {
        switch (direction) {
        case 0:
            draw_line(i16(x1 - i), i16(y1 + i - 1), i16(x1 + i), i16(y1 + i - 1));
            break;
        case 1:
            draw_line(i16(x1 - i), i16(y1 - i + 1), i16(x1 + i), i16(y1 - i + 1));
            break;
        case 2:
            draw_line(i16(x1 + i - 1), i16(y1 - i), i16(x1 + i - 1), i16(y1 + i));
            break;
        default:
            draw_line(i16(x1 - i + 1), i16(y1 - i), i16(x1 - i + 1), i16(y1 + i));
            break;
        }
    }
}

void flood_fill_spans(const VideoState& view, std::int16_t x, std::int16_t y, const SpanSink& paint) {
    if (!view.current_surface || !inside_window(view, x, y)) return;
    const std::uint8_t target = *pixel_at(view, x, y);
    if (target == view.current_color) return;
    const auto is_target = [&](int px, int py) { return *pixel_at(view, px, py) == target; };

    // The levels a recursive fill would hold on its call stack, deepest last.
    std::vector<FillLevel> levels;
    const auto enter = [&](int seed_x, int seed_y) {
        int left = seed_x;
        while (left - 1 >= view.clip_left && is_target(left - 1, seed_y)) --left;
        int right = seed_x;
        while (right + 1 <= view.clip_right && is_target(right + 1, seed_y)) ++right;
        const Span span{i16(seed_y), i16(left), i16(right)};
        paint(span);
        if (is_target(seed_x, seed_y)) return false;
        levels.push_back({span, span.left, false});
        return true;
    };

    if (!enter(x, y)) return;
    while (!levels.empty()) {
        FillLevel& level = levels.back();
        const int row = level.scanning_above ? level.span.y - 1 : level.span.y + 1;
        const bool row_inside = level.scanning_above ? row >= view.clip_top : row <= view.clip_bottom;
        int found = level.span.right + 1;
        if (row_inside) {
            found = level.next_x;
            while (found <= level.span.right && !is_target(found, row)) ++found;
        }
        if (found <= level.span.right) {
            // This level resumes after `found` once the deeper one is done.
            level.next_x = i16(found + 1);
            if (!enter(found, row)) return;
        } else if (!level.scanning_above) {
            level.scanning_above = true;
            level.next_x = level.span.left;
        } else {
            levels.pop_back();
        }
    }
}

void flood_fill(std::int16_t x, std::int16_t y) {
    const VideoState& view = video();
    flood_fill_spans(view, x, y, [&view](const Span& span) {
        std::memset(pixel_at(view, span.left, span.y), view.current_color, std::size_t(span.right - span.left + 1));
    });
}

DissolvePattern dissolve_pattern() { return diagonal_wipe; }

void dissolve_copy(const Block* source, DissolvePattern pattern, std::uint16_t delay) {
    if (!source || !source->is_surface() || pattern.empty()) return;
    // A count larger than the table holds stops at the table's end.
    const std::size_t steps = std::min<std::size_t>(pattern[0], (pattern.size() - 1) / 2);
    const std::uint8_t* from = source->pixels();
    for (std::size_t step = 0; step < steps; ++step) {
        const int dx = pattern[1 + 2 * step];
        const int dy = pattern[2 + 2 * step];
        delay_ms(delay);
        const VideoState& view = video();
        // The last band of cells reaches row 207; the window keeps those rows out.
        for (int cell_y = 0; cell_y < screen_height; cell_y += dissolve_cell) {
            for (int cell_x = 0; cell_x < screen_width; cell_x += dissolve_cell) {
                const int px = cell_x + dx;
                const int py = cell_y + dy;
                if (!inside_window(view, px, py)) continue;
                const std::size_t at = std::size_t(py) * screen_width + std::size_t(px);
                view.current_surface[at] = from[at];
            }
        }
    }
}

}  // namespace toolkit

#include "toolkit/remap.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "toolkit/video.h"

namespace toolkit {

namespace {

using ColorMap = std::array<std::uint8_t, 256>;

ColorMap nearest_colors(const Palette& from, const Palette& to) {
    // The candidates' components apart, so that one colour's distances to all 256 are
    // computed side by side.
    std::array<std::int32_t, 256> red;
    std::array<std::int32_t, 256> green;
    std::array<std::int32_t, 256> blue;
    for (int j = 0; j < 256; ++j) {
        red[j] = to[3 * j];
        green[j] = to[3 * j + 1];
        blue[j] = to[3 * j + 2];
    }
    ColorMap map{};
    for (int i = 0; i < 256; ++i) {
        const std::int32_t r = from[3 * i];
        const std::int32_t g = from[3 * i + 1];
        const std::int32_t b = from[3 * i + 2];
        // A key holds the distance above the candidate's index: the smallest key names the
        // nearest candidate, the lowest-numbered of equally near ones.
        std::int32_t best = std::numeric_limits<std::int32_t>::max();
        for (std::int32_t j = 0; j < 256; ++j) {
            const std::int32_t distance = std::abs(r - red[j]) + std::abs(g - green[j]) + std::abs(b - blue[j]);
            best = std::min(best, distance << 8 | j);
        }
        map[i] = static_cast<std::uint8_t>(best & 0xff);
    }
    return map;
}

// Destination pixels per source pixel times 2000, truncated, in 32-bit floating point:
// the rounding of the quotient and of the product shows in which source pixel some
// destination pixels get (a 10-pixel row drawn 163 wide gives 32599, not 32600).
std::int32_t scale_ratio(int destination_size, int source_size) {
    const float quotient = static_cast<float>(destination_size) / static_cast<float>(source_size);
    return static_cast<std::int32_t>(static_cast<float>(quotient * 2000.0f));
}

constexpr std::int64_t unit_ratio = 2000;

// The source pixel that destination pixel `e` of an axis shows. Enlarging repeats a source
// pixel until the destination has run more than half a pixel past it; reducing takes the
// first source pixel that has caught up with the destination. A ratio truncated below the
// exact one can point past the last source pixel; that pixel is shown instead.
int source_index(int e, std::int32_t ratio, int source_size) {
    std::int64_t k;
    if (ratio >= unit_ratio) {
        k = (e * unit_ratio + unit_ratio / 2 + ratio - 1) / ratio - 1;
    } else if (ratio > 0) {
        k = (e * unit_ratio + ratio - 1) / ratio;
    } else {
        // Less than 1/2000 of a pixel per source pixel: only the first column has caught up.
        k = e == 0 ? 0 : source_size - 1;
    }
    return static_cast<int>(std::min<std::int64_t>(k, source_size - 1));
}

}  // namespace

void remap_block(const Palette& from, Block* target, const Palette& to) {
    const ColorMap map = nearest_colors(from, to);
    std::uint8_t* pixels = target ? target->pixels() : screen_pixels();
    const std::size_t count = target ? target->pixel_count() : std::size_t(screen_bytes);
    for (std::size_t i = 0; i < count; ++i) pixels[i] = map[pixels[i]];
}

void resize_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const Block* b) {
    if (!b || b->width() == 0 || b->height() == 0) return;
    const VideoState& view = video();
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    if (left > view.clip_right || top > view.clip_bottom) return;
    const int source_width = b->width();
    const int source_height = b->height();
    const std::int32_t ratio_x = scale_ratio(right - left + 1, source_width);
    const std::int32_t ratio_y = scale_ratio(bottom - top + 1, source_height);
    if (ratio_x == unit_ratio && ratio_y == unit_ratio) {
        put_block(static_cast<std::int16_t>(left), static_cast<std::int16_t>(top), b, 0);
        return;
    }
    const int first_x = std::max<int>(left, view.clip_left);
    const int last_x = std::min<int>(right, view.clip_right);
    const int first_y = std::max<int>(top, view.clip_top);
    const int last_y = std::min<int>(bottom, view.clip_bottom);
    if (first_x > last_x || first_y > last_y) return;

    // Columns are counted from the rectangle's edge, not the window's, so clipping never
    // changes which source pixel a visible pixel shows.
    std::array<std::uint16_t, screen_width> columns;
    const int visible_width = last_x - first_x + 1;
    for (int i = 0; i < visible_width; ++i)
        columns[i] = static_cast<std::uint16_t>(source_index(first_x + i - left, ratio_x, source_width));

    for (int y = first_y; y <= last_y; ++y) {
        const std::uint8_t* from =
            b->pixels() + std::size_t(source_index(y - top, ratio_y, source_height)) * std::size_t(source_width);
        std::uint8_t* to = view.current_surface + std::size_t(y) * screen_width + std::size_t(first_x);
        for (int i = 0; i < visible_width; ++i) to[i] = from[columns[i]];
    }
}

}  // namespace toolkit

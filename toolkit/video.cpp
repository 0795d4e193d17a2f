/*
 * Every drawing call here reads and writes one module-level VideoState: the current Surface
 * pointer, the inclusive clip window and the current colour. vga_init, reset_video, use_screen and
 * set_surface choose the target, so one of them has to run before anything is drawn. put_pixel
 * honours the clip window, while plot_fast and get_pixel check only the screen bounds. put_block
 * and copy_region both end in blit_clipped, which trims a copy to its source and to the clip
 * window before copying rows.
 */
#include "toolkit/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "toolkit/text.h"

namespace toolkit {

namespace {

// video() hands out this object by reference, so other modules see and change the same surface,
// clip window and colour.
VideoState state;

int clamp_int(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// A Block drawn or copied from: the pixels with their row stride and size.
struct PixelSource {
    const std::uint8_t* pixels;
    // This is also the row stride: source rows lie width bytes apart.
    int width;
    int height;
};

// Draws rows of a source onto the current Surface at (x, y), clipped to the clip window.
// The source is read only inside its own width and height, whatever the arguments.
void blit_clipped(int x, int y, PixelSource src, int src_x, int src_y, int width, int height, std::uint8_t* dest,
                  bool transparent) {
    // The extent is trimmed first to what the source holds past (src_x, src_y), then to the clip
    // window's right and bottom edges. For example, a 30-wide block at x = 300 with clip_right 319
    // keeps a width of 20.
    width = std::min(width, src.width - src_x);
    height = std::min(height, src.height - src_y);
    width = std::min(width, state.clip_right + 1 - x);
    height = std::min(height, state.clip_bottom + 1 - y);
    // Clipping at the top or left moves the source start by the same amount, so the visible part
    // stays aligned. For example, y = -5 with clip_top 0 skips the first 5 source rows.
    if (y < state.clip_top) {
        src_y += state.clip_top - y;
        height -= state.clip_top - y;
        y = state.clip_top;
    }
    if (x < state.clip_left) {
        src_x += state.clip_left - x;
        width -= state.clip_left - x;
        x = state.clip_left;
    }
    // A start before the source's first row or column draws nothing, so nothing outside the source
    // is read.
    if (width <= 0 || height <= 0 || src_x < 0 || src_y < 0) return;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from = src.pixels + std::size_t(src_y + row) * src.width + src_x;
        // The destination stride is always screen_width, so every target is taken to be a full
        // 320-wide Surface.
        std::uint8_t* to = dest + std::size_t(y + row) * screen_width + x;
        if (!transparent) {
            // Source and destination may be the same Surface (a screen-to-screen copy).
            std::memmove(to, from, std::size_t(width));
            continue;
        }
        // In transparent mode a source pixel of colour 0 leaves the destination pixel unchanged.
        for (int i = 0; i < width; ++i)
            if (from[i] != 0) to[i] = from[i];
    }
}

}  // namespace

VideoState& video() { return state; }

void reset_video() {
    // The clip window and colour go back to their defaults, and the surface is pointed at the
    // frame buffer so that drawing after a reset has a target.
    state = VideoState{};
    state.current_surface = platform().frame_buffer();
}

void toolkit_startup() {
    platform().set_text_mode();
    // Seeding from the time of day gives different rand() sequences to runs started in different
    // seconds.
    std::srand(platform().seconds_of_day());
}

void vga_init() {
    state.current_surface = platform().frame_buffer();
    platform().set_graphics_mode();
    set_clip(0, 0, screen_width - 1, screen_height - 1);
    set_text_fg(1);
    set_text_bg(0);
    set_text_style(2);
}

void set_text_mode() { platform().set_text_mode(); }

std::uint8_t* screen_pixels() { return platform().frame_buffer(); }

void use_screen() { state.current_surface = screen_pixels(); }

void set_surface(Block* b) {
    // A null Block or one that is not a Surface leaves the current target unchanged.
    if (b && b->is_surface()) state.current_surface = b->pixels();
}

// This fills the whole Surface and ignores the clip window.
void clear_surface(std::uint8_t color) { std::memset(state.current_surface, color, screen_bytes); }

void set_clip(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom) {
    state.clip_left = std::max<std::int16_t>(left, 0);
    state.clip_top = std::max<std::int16_t>(top, 0);
    state.clip_right = std::min<std::int16_t>(right, screen_width - 1);
    state.clip_bottom = std::min<std::int16_t>(bottom, screen_height - 1);
}

void set_color(std::uint8_t color) { state.current_color = color; }

bool inside_clip(int x, int y) {
    return x >= state.clip_left && x <= state.clip_right && y >= state.clip_top && y <= state.clip_bottom;
}

void put_pixel(std::int16_t x, std::int16_t y) {
    if (inside_clip(x, y)) state.current_surface[y * screen_width + x] = state.current_color;
}

void plot_fast(std::int16_t x, std::int16_t y) {
    if (x >= 0 && x < screen_width && y >= 0 && y < screen_height)
        state.current_surface[y * screen_width + x] = state.current_color;
}

std::uint8_t get_pixel(std::int16_t x, std::int16_t y) {
    // Only the screen bounds are tested here, not the clip window.
    if (x < 0 || x >= screen_width || y < 0 || y >= screen_height) return 0;
    return state.current_surface[y * screen_width + x];
}

BlockPtr grab_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    // Both corners are clamped to the screen and then ordered, so they may come in any order. For
    // example, (-10, 5) to (20, 5) grabs 21 x 1 pixels starting at x = 0. The pixels come from the
    // current Surface.
    const int left = std::min(clamp_int(x1, 0, screen_width - 1), clamp_int(x2, 0, screen_width - 1));
    const int right = std::max(clamp_int(x1, 0, screen_width - 1), clamp_int(x2, 0, screen_width - 1));
    const int top = std::min(clamp_int(y1, 0, screen_height - 1), clamp_int(y2, 0, screen_height - 1));
    const int bottom = std::max(clamp_int(y1, 0, screen_height - 1), clamp_int(y2, 0, screen_height - 1));
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    BlockPtr b = make_block(width, height);
    // When make_block gives no Block, the result is null.
    if (!b) return nullptr;
    for (int row = 0; row < height; ++row)
        std::memcpy(b->pixels() + std::size_t(row) * width,
                    state.current_surface + std::size_t(top + row) * screen_width + left, std::size_t(width));
    return b;
}

void put_block(std::int16_t x, std::int16_t y, const Block* b, std::int16_t mode) {
    // Mode 0 copies opaquely and mode 1 skips colour 0; any other mode draws nothing.
    if (!b || (mode != 0 && mode != 1)) return;
    const PixelSource src{b->pixels(), b->width(), b->height()};
    blit_clipped(x, y, src, 0, 0, src.width, src.height, state.current_surface, mode == 1);
}

void copy_region(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const Block* source,
                 std::int16_t dest_x, std::int16_t dest_y, Block* dest) {
    // Both sides are read or written as full 320 x 200 Surfaces, so a Block that is not a Surface
    // is refused.
    if (source && !source->is_surface()) return;
    if (dest && !dest->is_surface()) return;
    // Only the first corner is tested; blit_clipped trims the extent to the source screen.
    if (x1 < 0 || x1 >= screen_width || y1 < 0 || y1 >= screen_height) return;
    const PixelSource src{source ? source->pixels() : screen_pixels(), screen_width, screen_height};
    std::uint8_t* target = dest ? dest->pixels() : screen_pixels();
    // The source rectangle ends at the screen's edge; a second corner before the first
    // copies the same extent to the right and below, as the width and height are absolute.
    const int width = std::abs(x1 - x2) + 1;
    const int height = std::abs(y1 - y2) + 1;
    // The copy lands in target, not in the current Surface, yet it is still clipped to the current
    // clip window.
    blit_clipped(dest_x, dest_y, src, x1, y1, width, height, target, false);
}

}  // namespace toolkit

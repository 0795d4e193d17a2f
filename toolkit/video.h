#pragma once
// The drawing model every toolkit operation goes through: one current Surface (the
// visible screen or a 320 x 200 Block), one inclusive clip window, one current colour.
#include <cstdint>

#include "toolkit/block.h"
#include "toolkit/platform.h"

namespace toolkit {

struct VideoState {
    std::uint8_t* current_surface = nullptr;  // pixel (0, 0) of a 320 x 200 target
    std::int16_t clip_left = 0;
    std::int16_t clip_top = 0;
    std::int16_t clip_right = screen_width - 1;
    std::int16_t clip_bottom = screen_height - 1;
    std::uint8_t current_color = 0;
};

// A coordinate computed in int, kept as the 16-bit value the drawing calls take.
constexpr std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

VideoState& video();
// Back to the state at program start (tests).
void reset_video();

void toolkit_startup();
void vga_init();
// Sets the 80 x 25 text mode: the editor does so before it exits or starts a shell.
void set_text_mode();

void use_screen();
void set_surface(Block* b);
void clear_surface(std::uint8_t color);
std::uint8_t* screen_pixels();

void set_clip(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom);
void set_color(std::uint8_t color);
bool inside_clip(int x, int y);

void put_pixel(std::int16_t x, std::int16_t y);
// For callers that have proved the whole shape lies inside the clip window: no clip test,
// only the screen bounds that keep the write inside the Surface.
void plot_fast(std::int16_t x, std::int16_t y);
// The colour at (x, y); 0 off the screen.
std::uint8_t get_pixel(std::int16_t x, std::int16_t y);

BlockPtr grab_block(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
void put_block(std::int16_t x, std::int16_t y, const Block* b, std::int16_t mode);
// A null source or destination stands for the visible screen.
void copy_region(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, const Block* source,
                 std::int16_t dest_x, std::int16_t dest_y, Block* dest);

}  // namespace toolkit

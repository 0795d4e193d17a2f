// Per-pixel cost of the toolkit's heaviest drawing operations on the headless screen: the
// seed fill, the colour remap, scaled drawing and the dissolve copy. Items are pixels.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "toolkit/palette.h"
#include "toolkit/platform/headless.h"
#include "toolkit/remap.h"
#include "toolkit/shapes.h"
#include "toolkit/video.h"

namespace {

// Every benchmark starts here: a fresh headless platform is attached, then video is reset and
// initialised, in that order.
void attach_screen() {
    toolkit::attach_platform(toolkit::make_headless_platform({}));
    toolkit::reset_video();
    toolkit::vga_init();
}

toolkit::BlockPtr picture_block() {
    // Each pixel is x / 3 + y * 5 truncated to a byte; for example (9, 2) gives 3 + 10 = 13.
    toolkit::BlockPtr b = toolkit::make_block(toolkit::screen_width, toolkit::screen_height);
    for (int y = 0; y < toolkit::screen_height; ++y)
        for (int x = 0; x < toolkit::screen_width; ++x)
            b->pixels()[y * toolkit::screen_width + x] = static_cast<std::uint8_t>(x / 3 + y * 5);
    return b;
}

// A 64 x 64 area inside a wall of colour 255. With `comb`, every other column below the
// top row is wall too: 32 teeth, one span per row each, the most spans an area can hold.
int prepare_fill_area(bool comb) {
    // The area spans x 100–163 and y 50–113; the rectangle at 99..164 and 49..114 walls it in from
    // just outside.
    constexpr int left = 100;
    constexpr int top = 50;
    toolkit::clear_surface(0);
    toolkit::set_color(255);
    toolkit::draw_rect(left - 1, top - 1, left + 64, top + 64);
    if (comb)
        for (int x = left + 1; x < left + 64; x += 2) toolkit::draw_line(std::int16_t(x), top + 1, std::int16_t(x), top + 63);
    // Counts the pixels still 0 inside the area, which become the items of each fill: 4096 for the
    // open square, 4096 − 32 × 63 = 2080 for the comb.
    int open = 0;
    for (int y = top; y < top + 64; ++y)
        for (int x = left; x < left + 64; ++x) open += toolkit::get_pixel(std::int16_t(x), std::int16_t(y)) == 0;
    return open;
}

void BM_FloodFill64x64(benchmark::State& state) {
    attach_screen();
    const int pixels = prepare_fill_area(state.range(0) != 0);
    std::uint8_t color = 1;
    for (auto _ : state) {
        // Alternating colours refill the same area each time.
        toolkit::set_color(color);
        // The seed (100, 50) sits in the top row, which touches every tooth, so one fill reaches
        // the whole open area.
        toolkit::flood_fill(100, 50);
        color = color == 1 ? 2 : 1;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.SetLabel(state.range(0) ? "comb of 32 one-pixel teeth" : "open square");
}
BENCHMARK(BM_FloodFill64x64)->Arg(0)->Arg(1);

void BM_RemapScreen(benchmark::State& state) {
    attach_screen();
    toolkit::BlockPtr picture = picture_block();
    // The patterned picture goes onto the screen first, so the remap works on varied indices and
    // not on a blank screen.
    toolkit::copy_region(0, 0, 319, 199, picture.get(), 0, 0, nullptr);
    toolkit::Palette from{};
    toolkit::Palette to{};
    // 768 components per palette; every value in both stays within 0–63.
    for (int i = 0; i < 768; ++i) {
        from[i] = static_cast<std::uint8_t>(i * 7 % 64);
        to[i] = static_cast<std::uint8_t>(i * 13 % 64);
    }
    for (auto _ : state) {
        toolkit::remap_block(from, nullptr, to);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * toolkit::screen_bytes);
}
BENCHMARK(BM_RemapScreen);

void BM_ResizeBlock(benchmark::State& state) {
    attach_screen();
    const int source_width = static_cast<int>(state.range(0));
    const int source_height = static_cast<int>(state.range(1));
    // Corners are inclusive, so to_w = 160 gives right = 159 and a destination of 160 × 100
    // pixels; items are counted as to_w × to_h.
    const auto right = static_cast<std::int16_t>(state.range(2) - 1);
    const auto bottom = static_cast<std::int16_t>(state.range(3) - 1);
    toolkit::BlockPtr source = toolkit::make_block(source_width, source_height);
    for (std::size_t i = 0; i < source->pixel_count(); ++i) source->pixels()[i] = static_cast<std::uint8_t>(i * 31);
    for (auto _ : state) {
        toolkit::resize_block(0, 0, right, bottom, source.get());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(2) * state.range(3));
}
BENCHMARK(BM_ResizeBlock)
    ->ArgNames({"from_w", "from_h", "to_w", "to_h"})
    ->Args({320, 200, 160, 100})
    ->Args({320, 200, 319, 199})
    ->Args({64, 64, 320, 200});

void BM_DissolveCopy(benchmark::State& state) {
    attach_screen();
    toolkit::BlockPtr picture = picture_block();
    for (auto _ : state) {
        // Items count the whole screen for each copy, the same basis as the remap.
        toolkit::dissolve_copy(picture.get(), toolkit::dissolve_pattern(), 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * toolkit::screen_bytes);
}
BENCHMARK(BM_DissolveCopy);

}  // namespace

BENCHMARK_MAIN();

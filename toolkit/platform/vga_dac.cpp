#include "toolkit/platform/vga_dac.h"

#include <algorithm>

namespace toolkit {

namespace {

constexpr std::uint8_t ega_colors[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

constexpr std::uint8_t grey_ramp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each ring steps through five levels of one component while the other two rest at the
// lowest or highest level: blue, magenta, red, yellow, green, cyan and back to blue.
// The levels of the nine rings, from full brightness and saturation down.
constexpr std::uint8_t ring_levels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};

// Indexes into a ring's levels for the 24 hues: red, green, blue.
constexpr std::uint8_t ring_steps[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};

constexpr DacTable build_default_palette() {
    DacTable dac{};
    std::size_t at = 0;
    for (const auto& color : ega_colors)
        for (std::uint8_t component : color) dac[at++] = component;
    for (std::uint8_t grey : grey_ramp)
        for (int component = 0; component < 3; ++component) dac[at++] = grey;
    for (const auto& levels : ring_levels)
        for (const auto& step : ring_steps)
            for (std::uint8_t level : step) dac[at++] = levels[level];
    return dac;  // the last eight entries stay black
}

constexpr DacTable default_palette = build_default_palette();

}  // namespace

const DacTable& vga_default_palette() { return default_palette; }

void store_dac_entries(DacTable& dac, int first, int count, const std::uint8_t* rgb) {
    if (rgb == nullptr) return;
    const long long begin = std::max(first, 0);
    const long long end = std::min(static_cast<long long>(first) + std::max(count, 0), 256LL);
    for (long long entry = begin; entry < end; ++entry)
        for (int component = 0; component < 3; ++component)
            dac[std::size_t(entry) * 3 + component] = rgb[std::size_t(entry - first) * 3 + component] & 63;
}

void load_dac_entries(const DacTable& dac, int first, int count, std::uint8_t* rgb) {
    if (rgb == nullptr) return;
    for (int i = 0; i < count; ++i) {
        const long long entry = static_cast<long long>(first) + i;
        for (int component = 0; component < 3; ++component)
            rgb[std::size_t(i) * 3 + component] =
                entry >= 0 && entry < 256 ? dac[std::size_t(entry) * 3 + component] : 0;
    }
}

}  // namespace toolkit

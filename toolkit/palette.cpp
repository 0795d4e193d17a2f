#include "toolkit/palette.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "toolkit/file_io.h"
#include "toolkit/platform.h"

namespace toolkit {

namespace {

constexpr int palette_entries = 256;
constexpr std::int16_t max_component = 63;
// Only the first 768 bytes of a palette file are used; anything far larger is not one.
constexpr std::size_t max_palette_file_bytes = 1 << 20;

// Registers first..last cut to the 256 that exist. entry_offset skips the entries the
// caller laid out for registers below 0, so every register still gets its own entry.
struct DacRange {
    int first;
    int count;
    std::size_t entry_offset;
};

std::optional<DacRange> dac_range(std::int16_t first, std::int16_t last) {
    const int from = std::max<int>(first, 0);
    const int to = std::min<int>(last, palette_entries - 1);
    if (to < from) return std::nullopt;
    return DacRange{from, to - from + 1, static_cast<std::size_t>(from - first) * 3};
}

std::uint8_t clamp_component(std::int16_t value) {
    return value > max_component ? max_component : static_cast<std::uint8_t>(value);
}

}  // namespace

void set_palette(std::int16_t first, std::int16_t last, const std::uint8_t* entries) {
    const auto range = dac_range(first, last);
    if (!range || !entries) return;
    platform().set_dac(range->first, range->count, entries + range->entry_offset);
}

void read_palette(std::int16_t first, std::int16_t last, std::uint8_t* entries) {
    const auto range = dac_range(first, last);
    if (!range || !entries) return;
    platform().read_dac(range->first, range->count, entries + range->entry_offset);
}

void set_rgb(std::int16_t index, std::int16_t red, std::int16_t green, std::int16_t blue, Palette& palette) {
    if (index < 0 || index >= palette_entries) return;
    const std::size_t at = static_cast<std::size_t>(index) * 3;
    palette[at] = clamp_component(red);
    palette[at + 1] = clamp_component(green);
    palette[at + 2] = clamp_component(blue);
}

void set_ui_greys(Palette& palette) {
    set_rgb(253, 60, 60, 60, palette);
    set_rgb(254, 45, 45, 45, palette);
    set_rgb(255, 30, 30, 30, palette);
}

bool load_palette_file(const std::string& file_name, Palette& palette) {
    const auto bytes = read_file(file_name, max_palette_file_bytes);
    if (!bytes) return false;
    // A short file reads as end-of-file (-1) past its end, which set_rgb stores as 255.
    const auto component = [&](std::size_t at) -> std::int16_t { return at < bytes->size() ? (*bytes)[at] : -1; };
    for (int i = 0; i < palette_entries; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * 3;
        set_rgb(static_cast<std::int16_t>(i), component(at), component(at + 1), component(at + 2), palette);
    }
    return true;
}

bool save_palette_file(const std::string& file_name, const Palette& palette) {
    return write_file_atomically(file_name, palette);
}

}  // namespace toolkit

// The VGA's raw palette: 768 bytes, red, green and blue of entries 0..255, no header. The
// editor writes 6-bit components; other programs write the same layout with 8-bit ones.
#include <algorithm>

#include "cli/palette_format_list.h"
#include "cli/palette_text.h"

namespace cli {

namespace {

constexpr std::size_t vga_bytes = palette_colors * 3;
constexpr std::uint8_t six_bit_limit = 64;

// Judged by size alone, so any 768-byte .pal that is not JASC-PAL counts as VGA.
bool recognises_vga(std::span<const std::uint8_t> bytes) { return bytes.size() == vga_bytes; }

PaletteReadResult read_vga(std::span<const std::uint8_t> bytes, InputDepth depth) {
    if (bytes.size() != vga_bytes)
        return read_error("a VGA palette is 768 bytes, this file has " + std::to_string(bytes.size()));
    // The first byte of 64 or more, if any. It refuses an explicit 6-bit read and rules 6-bit out
    // when detecting.
    const auto wide = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= six_bit_limit; });
    if (depth == InputDepth::six && wide != bytes.end())
        return read_error("byte " + std::to_string(wide - bytes.begin()) + " is " + std::to_string(*wide) +
                          ", too large for a 6-bit palette");
    // Detection reads an all-dark 8-bit file, with every byte below 64, as 6-bit and widens it.
    const bool six_bit = depth == InputDepth::six || (depth == InputDepth::detect && wide == bytes.end());
    PaletteFile file;
    file.count = palette_colors;
    // Records which reading was taken, so callers can tell that the file held 6-bit values.
    file.depth = six_bit ? 6 : 8;
    for (std::size_t i = 0; i < vga_bytes; ++i) file.colors[i] = six_bit ? widen_component(bytes[i]) : bytes[i];
    return {file, {}};
}

std::vector<std::uint8_t> write_vga(const RgbPalette& colors) {
    std::vector<std::uint8_t> out(vga_bytes);
    // Every one of the 768 components is narrowed, so the file written is always the 6-bit layout,
    // whatever depth was read.
    std::transform(colors.begin(), colors.end(), out.begin(), narrow_component);
    return out;
}

}  // namespace

const PaletteFormat vga_palette_format{
    "vga", "VGA palette, 768 bytes of 6-bit red, green, blue (the editor's own; also .col)", ".pal",
    recognises_vga, read_vga, write_vga};

}  // namespace cli

#include "cli/palette_formats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "cli/palette_format_list.h"

namespace cli {

namespace {

// JASC-PAL comes before the VGA layout: both use .pal, and a JASC file says so in its
// first line.
const std::array<const PaletteFormat*, 5> table{&jasc_palette_format, &vga_palette_format, &gimp_palette_format,
                                                &act_palette_format, &hex_palette_format};

std::string lower_extension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(path.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// A .col file is the VGA layout under another name.
std::string canonical_extension(std::string_view path) {
    const std::string ext = lower_extension(path);
    return ext == ".col" ? ".pal" : ext;
}

}  // namespace

std::span<const PaletteFormat* const> palette_formats() { return table; }

const PaletteFormat* palette_format_for_input(std::string_view path, std::span<const std::uint8_t> bytes) {
    const std::string ext = canonical_extension(path);
    // Bytes no format of the extension recognises go to its last one, whose reader says
    // what is wrong with them.
    const PaletteFormat* chosen = nullptr;
    for (const PaletteFormat* format : table) {
        if (format->extension != ext) continue;
        chosen = format;
        if (format->recognises(bytes)) break;
    }
    return chosen;
}

const PaletteFormat* palette_format_for_output(std::string_view path, std::string_view pal_format) {
    const std::string ext = canonical_extension(path);
    if (lower_extension(path) == ".col") pal_format = vga_palette_format.name;
    for (const PaletteFormat* format : table)
        if (format->extension == ext && (ext != ".pal" || format->name == pal_format)) return format;
    return nullptr;
}

std::uint8_t widen_component(std::uint8_t six_bit) {
    return static_cast<std::uint8_t>(six_bit << 2 | six_bit >> 4);
}

std::uint8_t narrow_component(std::uint8_t eight_bit) { return static_cast<std::uint8_t>(eight_bit >> 2); }

}  // namespace cli

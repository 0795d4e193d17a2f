#include "cli/palette_formats.h"

#include <array>
#include <string>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/palette_format_list.h"

namespace cli {

namespace {

// Text palettes of 256 colours take a few kilobytes; anything far larger is no palette.
constexpr std::size_t max_palette_file_bytes = 1 << 20;

// JASC-PAL comes before the VGA layout: both use .pal, and a JASC file says so in its
// first line.
const std::array<const PaletteFormat*, 5> table{&jasc_palette_format, &vga_palette_format, &gimp_palette_format,
                                                &act_palette_format, &hex_palette_format};

// A .col file is the VGA layout under another name.
std::string canonical_extension(std::string_view path) {
    const std::string ext = lower_extension(std::string(path));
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
    if (lower_extension(std::string(path)) == ".col") pal_format = vga_palette_format.name;
    for (const PaletteFormat* format : table)
        if (format->extension == ext && (ext != ".pal" || format->name == pal_format)) return format;
    return nullptr;
}

PaletteFile read_palette_file(const std::string& path, InputDepth depth) {
    const std::vector<std::uint8_t> bytes = read_input(path, max_palette_file_bytes);
    const PaletteFormat* format = palette_format_for_input(path, bytes);
    if (!format) fail(path, "not a palette file (.pal, .col, .gpl, .act, .hex)");
    PaletteReadResult result = format->read(bytes, depth);
    if (!result.palette) fail(path, "not a " + std::string(format->name) + " palette: " + result.error);
    result.palette->format = format->name;
    return *result.palette;
}

bool is_palette_file_name(const std::string& path) {
    const std::string ext = canonical_extension(path);
    for (const PaletteFormat* format : table)
        if (format->extension == ext) return true;
    return false;
}

}  // namespace cli

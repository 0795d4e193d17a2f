#pragma once
// The small palette file formats that other programs exchange, in one table: the VGA's raw
// 768 bytes, JASC-PAL, GIMP .gpl, Adobe .act and Lospec .hex. Each has a reader and a
// writer over bytes in a file of its own; the table decides which one a file name means.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/colour.h"

namespace cli {

inline constexpr int palette_colors = 256;

// What a palette file held. Colours past the file's own are black.
struct PaletteFile {
    RgbPalette colors{};
    int count = 0;  // the colours the file held
    int depth = 8;  // 6 when the file held 6-bit components, scaled up in `colors`
    std::string_view format;  // the name of the format that read it
};

// What a reader makes of a file: the palette, or the reason it is not one.
struct PaletteReadResult {
    std::optional<PaletteFile> palette;
    std::string error;
};

// How a raw 768-byte VGA file is to be read: from its contents (6-bit when every byte is
// below 64), or as the user says.
enum class InputDepth { detect, six, eight };

struct PaletteFormat {
    std::string_view name;         // as --pal-format and messages name it
    std::string_view description;  // for --help
    std::string_view extension;    // the file extension that chooses it, lower case
    // Whether bytes that arrived under this format's extension are this format's rather
    // than another's that shares the extension (JASC-PAL and VGA both use .pal).
    bool (*recognises)(std::span<const std::uint8_t> bytes);
    PaletteReadResult (*read)(std::span<const std::uint8_t> bytes, InputDepth depth);
    std::vector<std::uint8_t> (*write)(const RgbPalette& colors);
};

std::span<const PaletteFormat* const> palette_formats();

// The format of a file named `path` holding `bytes`, by its extension (any case) and, for
// .pal, by its contents; none when the extension is not a palette format's.
const PaletteFormat* palette_format_for_input(std::string_view path, std::span<const std::uint8_t> bytes);

// The format to write `path` in: by extension; a .pal is written as `pal_format` ("vga" or
// "jasc"). None for an extension no palette format uses.
const PaletteFormat* palette_format_for_output(std::string_view path, std::string_view pal_format);

// Reads a file of one of these formats, chosen by its name and contents; a Failure naming
// the file and the fault otherwise.
PaletteFile read_palette_file(const std::string& path, InputDepth depth);

// Whether the file name's extension is one of these formats'.
bool is_palette_file_name(const std::string& path);

}  // namespace cli

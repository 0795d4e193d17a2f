// GIMP's .gpl: the line "GIMP Palette", optional "Name:" and "Columns:" lines, comments
// starting with "#", then one colour a line: red, green and blue in decimal, 8-bit, and
// an optional name after them.
#include <cstdio>
#include <string>

#include "cli/palette_format_list.h"
#include "cli/palette_text.h"

namespace cli {

namespace {

constexpr std::string_view signature = "GIMP Palette";

bool recognises_gimp(std::span<const std::uint8_t> bytes) {
    const auto lines = split_lines(bytes);
    return !lines.empty() && lines.front().text == signature;
}

bool is_header_or_comment(std::string_view text) {
    return text.starts_with("Name:") || text.starts_with("Columns:") || text.starts_with("#") || is_blank(text);
}

PaletteReadResult read_gimp(std::span<const std::uint8_t> bytes, InputDepth) {
    const auto lines = split_lines(bytes);
    if (lines.empty() || lines[0].text != signature) return read_error("it does not start with \"GIMP Palette\"");
    ColorCollector colors;
    for (std::size_t at = 1; at < lines.size(); ++at) {
        if (is_header_or_comment(lines[at].text)) continue;
        if (!colors.add_words(lines[at], split_words(lines[at].text))) break;
    }
    return colors.result();
}

std::vector<std::uint8_t> write_gimp(const RgbPalette& colors) {
    std::vector<std::uint8_t> out;
    append_line(out, signature);
    append_line(out, "Name: Brimlo");
    append_line(out, "Columns: 16");
    append_line(out, "#");
    for (int i = 0; i < palette_colors; ++i) {
        char line[40];
        std::snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d", colors[3 * i], colors[3 * i + 1], colors[3 * i + 2],
                      i);
        append_line(out, line);
    }
    return out;
}

}  // namespace

const PaletteFormat gimp_palette_format{"gpl", "GIMP palette (GIMP, Inkscape, Krita, Aseprite)", ".gpl",
                                        recognises_gimp, read_gimp, write_gimp};

}  // namespace cli

// Lospec's .hex: one colour a line as six hexadecimal digits RRGGBB.
#include <charconv>
#include <cstdio>

#include "cli/palette_format_list.h"
#include "cli/palette_text.h"

namespace cli {

namespace {

// After an optional "#", exactly this many digits. parse_hex_color checks the length, so both
// "fff" and an eight-digit "RRGGBBAA" are refused.
constexpr std::size_t digits = 6;

// Accepts any bytes, so a file chosen by this extension always reaches read_hex, whose messages
// name the faulty line.
bool recognises_hex(std::span<const std::uint8_t>) { return true; }

std::optional<unsigned> parse_hex_color(std::string_view word) {
    // Some files write the colours as "#RRGGBB".
    if (word.starts_with("#")) word.remove_prefix(1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    if (word.size() != digits || error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

PaletteReadResult read_hex(std::span<const std::uint8_t> bytes, InputDepth) {
    ColorCollector colors;
    for (const TextLine& line : split_lines(bytes)) {
        const auto words = split_words(line.text);
        if (words.empty()) continue;
        // A line holding more than one word, such as "ff0000 red", is refused like a malformed
        // colour.
        const auto color = words.size() == 1 ? parse_hex_color(words[0]) : std::nullopt;
        if (!color) return read_error("line " + std::to_string(line.number) + ": expected RRGGBB");
        // Unpacks 0x1A2B3C as red 0x1A, green 0x2B (0x1A2B cut to a byte) and blue 0x3C. The 257th
        // colour makes add fail, and result() then returns its error.
        if (!colors.add(line, std::uint8_t(*color >> 16), std::uint8_t(*color >> 8), std::uint8_t(*color))) break;
    }
    return colors.result();
}

std::vector<std::uint8_t> write_hex(const RgbPalette& colors) {
    std::vector<std::uint8_t> out;
    for (int i = 0; i < palette_colors; ++i) {
        char line[8];
        std::snprintf(line, sizeof line, "%02x%02x%02x", colors[3 * i], colors[3 * i + 1], colors[3 * i + 2]);
        append_line(out, line);
    }
    return out;
}

}  // namespace

const PaletteFormat hex_palette_format{"hex", "Lospec hex palette, one RRGGBB a line", ".hex", recognises_hex,
                                       read_hex, write_hex};

}  // namespace cli

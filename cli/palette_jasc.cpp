// JASC-PAL, Paint Shop Pro's text palette: "JASC-PAL", the version "0100", the number of
// colours, then one "R G B" line per colour, 8-bit decimal, lines ending in CR LF.
#include <string>

#include "cli/palette_format_list.h"
#include "cli/palette_text.h"

namespace cli {

namespace {

constexpr std::string_view signature = "JASC-PAL";
constexpr std::string_view version = "0100";

// Only an exact first line counts, after split_lines drops a byte order mark and the line end.
// "JASC-PAL " with a trailing space is not recognised, so the .pal file falls to the VGA reader.
bool recognises_jasc(std::span<const std::uint8_t> bytes) {
    const auto lines = split_lines(bytes);
    return !lines.empty() && lines.front().text == signature;
}

PaletteReadResult read_jasc(std::span<const std::uint8_t> bytes, InputDepth) {
    const auto lines = split_lines(bytes);
    if (lines.empty() || lines[0].text != signature) return read_error("it does not start with JASC-PAL");
    if (lines.size() < 2 || lines[1].text != version) return read_error("line 2: expected the version 0100");
    // A missing third line gives no words, so it is reported as a bad count rather than read out
    // of range.
    const auto count_words = lines.size() < 3 ? std::vector<std::string_view>{} : split_words(lines[2].text);
    const auto count = count_words.size() == 1 ? parse_decimal(count_words[0], palette_colors) : std::nullopt;
    if (!count) return read_error("line 3: expected the number of colours, 0..256");
    ColorCollector colors;
    std::size_t at = 3;
    // Stops after the announced count even if more lines follow. A blank line among the colours
    // has no words and fails in add_words.
    for (; at < lines.size() && colors.count() < *count; ++at) {
        const auto words = split_words(lines[at].text);
        // Some programs add an alpha value as a fourth number.
        if (words.size() > 4) return read_error("line " + std::to_string(lines[at].number) + ": expected R G B");
        // The collector's message already names the line and the fault.
        if (!colors.add_words(lines[at], words)) return colors.result();
    }
    // Example: a count of 16 with only 12 colour lines ends the loop at the last line and reports
    // 16 against 12.
    if (colors.count() < *count)
        return read_error("it names " + std::to_string(*count) + " colours but holds " +
                          std::to_string(colors.count()));
    // After the counted colours, only blank lines may follow.
    for (; at < lines.size(); ++at)
        if (!is_blank(lines[at].text))
            return read_error("line " + std::to_string(lines[at].number) + ": more colours than the count " +
                              std::to_string(*count));
    return colors.result();
}

// Always announces and writes all 256 colours, each line ending in CR LF.
std::vector<std::uint8_t> write_jasc(const RgbPalette& colors) {
    std::vector<std::uint8_t> out;
    append_line(out, signature, "\r\n");
    append_line(out, version, "\r\n");
    append_line(out, std::to_string(palette_colors), "\r\n");
    for (int i = 0; i < palette_colors; ++i)
        append_line(out,
                    std::to_string(colors[3 * i]) + " " + std::to_string(colors[3 * i + 1]) + " " +
                        std::to_string(colors[3 * i + 2]),
                    "\r\n");
    return out;
}

}  // namespace

const PaletteFormat jasc_palette_format{"jasc", "JASC-PAL text palette (Paint Shop Pro, Aseprite, Pyxel Edit)",
                                        ".pal", recognises_jasc, read_jasc, write_jasc};

}  // namespace cli

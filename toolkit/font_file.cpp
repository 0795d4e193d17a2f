/*
 * Builds a font file's bytes in memory, storing words low byte first. encode_font lays down the
 * header and a zeroed code table, appends each glyph's record while noting where it starts, then
 * fills the table from glyph_of_code.
 */
#include "toolkit/font_file.h"

#include <string_view>

namespace toolkit {

namespace {

constexpr std::string_view header = "Brimlo font 1.0";
// The header fills bytes 0..14, so the table's offset word takes bytes 15 and 16 and the table
// starts at byte 17.
constexpr std::size_t table_field = 15;
constexpr std::size_t table_offset = table_field + 2;

static_assert(header.size() == table_field);

// A value above 0xFFFF keeps only its low 16 bits.
void put_word(std::vector<std::uint8_t>& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<std::uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

void append_word(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

}  // namespace

std::size_t glyph_row_bytes(int width) { return width <= 0 ? 1 : std::size_t(width + 7) / 8; }

void GlyphBitmap::set_pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // For example, x = 10 in a 16-wide glyph sets bit 0x20 of byte 1 in row y.
    rows[std::size_t(y) * glyph_row_bytes(width) + std::size_t(x) / 8] |= static_cast<std::uint8_t>(0x80 >> x % 8);
}

GlyphBitmap blank_glyph(int width, int height) {
    return {width, height, std::vector<std::uint8_t>(std::size_t(height) * glyph_row_bytes(width), 0)};
}

std::vector<std::uint8_t> encode_font(std::span<const GlyphBitmap> glyphs,
                                      const std::array<std::size_t, font_codes>& glyph_of_code) {
    std::vector<std::uint8_t> out(header.begin(), header.end());
    // The table's 256 bytes stay zero until every record's offset is known.
    out.resize(table_offset + 2 * font_codes);
    put_word(out, table_field, table_offset);
    std::vector<std::size_t> record(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        record[i] = out.size();
        append_word(out, glyphs[i].width);
        append_word(out, glyphs[i].height);
        out.insert(out.end(), glyphs[i].rows.begin(), glyphs[i].rows.end());
    }
    for (int code = 0; code < font_codes; ++code)
        put_word(out, table_offset + 2 * std::size_t(code), record.at(glyph_of_code[std::size_t(code)]));
    return out;
}

}  // namespace toolkit

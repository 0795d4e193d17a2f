#pragma once
// Writing font files in the layout load_font and text_char read: 15 header bytes, at byte
// 15 the 16-bit offset of a table of 128 16-bit glyph record offsets (one per code), and
// the records: 16-bit width (also the advance), 16-bit height, then the rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace toolkit {

inline constexpr int font_codes = 128;
// Nine bytes a row at most.
inline constexpr int max_glyph_width = 72;
// The largest file load_font takes.
inline constexpr std::size_t max_font_file_bytes = 65532;

// One glyph's record: `rows` holds height rows of glyph_row_bytes(width) bytes, bit 7 of
// a byte the leftmost pixel.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rows;

    void set_pixel(int x, int y);
};

// Bytes per row of a glyph `width` pixels wide: width / 8 rounded up, at least 1.
std::size_t glyph_row_bytes(int width);
GlyphBitmap blank_glyph(int width, int height);

// The bytes of a font file holding `glyphs` in order, code n drawing glyphs[glyph_of_code[n]].
std::vector<std::uint8_t> encode_font(std::span<const GlyphBitmap> glyphs,
                                      const std::array<std::size_t, font_codes>& glyph_of_code);

}  // namespace toolkit

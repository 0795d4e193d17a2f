#pragma once
// Bitmap fonts that FreeType opens (BDF, PCF, bitmap-only OpenType and the like) made
// into the editor's font files.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cli {

struct FontConversionOptions {
    int first = 32;  // the codes to convert, 0..127
    int last = 126;
    // The pixel height of the strike to take from a font that holds several; none: the
    // first one.
    std::optional<int> pixel_size;
};

struct FontConversion {
    std::vector<std::uint8_t> bytes;  // the font file; empty when `error` says why not
    std::string error;
    int missing_codes = 0;   // codes of the range the font has no glyph for
    int clipped_glyphs = 0;  // glyphs with pixels outside their cell, which were cut off
};

// Each code of the range becomes its glyph's bitmap at its advance width, in a cell of the
// font's ascent + descent rows, placed by the glyph's bounding-box offset from the
// baseline; pixels outside the cell are cut off. A code the font lacks, and every code
// outside the range, draws a blank glyph of the font's default width. Fonts with no
// bitmaps (outlines only) are refused.
FontConversion convert_bitmap_font(std::span<const std::uint8_t> font_file, const FontConversionOptions& options);

}  // namespace cli

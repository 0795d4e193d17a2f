#include "cli/font_convert.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <memory>

#include "toolkit/font_file.h"

namespace cli {

namespace {

constexpr int max_cell_height = 255;

struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using FacePtr = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// The cell every glyph is drawn in.
struct Cell {
    int ascent = 0;
    int height = 0;
    int default_width = 0;
};

FontConversion failure(std::string message) { return {{}, std::move(message), 0, 0}; }

std::string strike_sizes(FT_Face face) {
    std::string sizes;
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        sizes += (i ? ", " : "") + std::to_string(face->available_sizes[i].height);
    return sizes;
}

// The index of the strike to use, or -1 when none has the asked pixel height.
int choose_strike(FT_Face face, const std::optional<int>& pixel_size) {
    if (!pixel_size) return 0;
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if (face->available_sizes[i].height == *pixel_size) return i;
    return -1;
}

Cell cell_of(FT_Face face, int strike) {
    const FT_Size_Metrics& metrics = face->size->metrics;
    Cell cell;
    cell.ascent = int(metrics.ascender + 32) >> 6;
    cell.height = cell.ascent + (int(-metrics.descender + 32) >> 6);
    // The strike's nominal width: the average width of a BDF or PCF font, the cell width
    // of a fixed one.
    cell.default_width = face->available_sizes[strike].width;
    if (cell.default_width <= 0) cell.default_width = int(metrics.max_advance + 32) >> 6;
    cell.default_width = std::clamp(cell.default_width, 1, toolkit::max_glyph_width);
    return cell;
}

bool bitmap_pixel_set(const FT_Bitmap& bitmap, const unsigned char* row, unsigned x) {
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            return row[x / 8] & (0x80 >> x % 8);
        case FT_PIXEL_MODE_GRAY:
            return row[x] >= 128;
        case FT_PIXEL_MODE_BGRA:
            return row[4 * x + 3] >= 128;
        default:
            return false;
    }
}

// Draws the rendered glyph into `glyph` at its offset from the cell's baseline; true when
// every set pixel landed inside the cell.
bool draw_bitmap(const FT_GlyphSlot slot, const Cell& cell, toolkit::GlyphBitmap& glyph) {
    const FT_Bitmap& bitmap = slot->bitmap;
    // A damaged font can give a bitmap of some size without its pixels.
    if (!bitmap.buffer) return true;
    // A negative pitch means the rows lie bottom up from the buffer's start.
    const unsigned char* row = bitmap.buffer;
    if (bitmap.pitch < 0 && bitmap.rows > 0) row -= std::ptrdiff_t(bitmap.pitch) * (bitmap.rows - 1);
    bool inside = true;
    for (unsigned y = 0; y < bitmap.rows; ++y, row += bitmap.pitch) {
        for (unsigned x = 0; x < bitmap.width; ++x) {
            if (!bitmap_pixel_set(bitmap, row, x)) continue;
            // In 64 bits: a damaged font's offsets may lie anywhere in the int range.
            const long long cell_x = static_cast<long long>(slot->bitmap_left) + x;
            const long long cell_y = static_cast<long long>(cell.ascent) - slot->bitmap_top + y;
            if (cell_x < 0 || cell_y < 0 || cell_x >= glyph.width || cell_y >= glyph.height) {
                inside = false;
                continue;
            }
            glyph.set_pixel(int(cell_x), int(cell_y));
        }
    }
    return inside;
}

}  // namespace

FontConversion convert_bitmap_font(std::span<const std::uint8_t> font_file, const FontConversionOptions& options) {
    if (options.first < 0 || options.last >= toolkit::font_codes || options.first > options.last)
        return failure("the codes must lie in 0..127, the first not above the last");
    FT_Library raw_library = nullptr;
    if (FT_Init_FreeType(&raw_library)) return failure("FreeType cannot start");
    const LibraryPtr library(raw_library);
    FT_Face raw_face = nullptr;
    if (FT_New_Memory_Face(library.get(), font_file.data(), FT_Long(font_file.size()), 0, &raw_face))
        return failure("not a font FreeType can read");
    const FacePtr face(raw_face);
    if (face->num_fixed_sizes == 0)
        return failure("an outline font without bitmaps; give a bitmap font (BDF, PCF)");
    const int strike = choose_strike(face.get(), options.pixel_size);
    if (strike < 0) return failure("no bitmaps of that size; the font has " + strike_sizes(face.get()));
    if (FT_Select_Size(face.get(), strike)) return failure("FreeType cannot select its bitmaps");
    // Fonts without a Unicode map keep their own, which places ASCII the same way.
    FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE);
    const Cell cell = cell_of(face.get(), strike);
    if (cell.height < 1 || cell.height > max_cell_height)
        return failure("its ascent + descent is " + std::to_string(cell.height) + " rows, not 1..255");

    FontConversion result;
    std::vector<toolkit::GlyphBitmap> glyphs{toolkit::blank_glyph(cell.default_width, cell.height)};
    std::array<std::size_t, toolkit::font_codes> glyph_of_code{};
    for (int code = options.first; code <= options.last; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face.get(), FT_ULong(code));
        if (index == 0) {
            ++result.missing_codes;
            continue;
        }
        if (FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
            return failure("FreeType cannot load the glyph of code " + std::to_string(code));
        const int advance = std::max(0, int(face->glyph->advance.x + 32) >> 6);
        if (advance > toolkit::max_glyph_width)
            return failure("the glyph of code " + std::to_string(code) + " is " + std::to_string(advance) +
                           " pixels wide, more than 72");
        toolkit::GlyphBitmap glyph = toolkit::blank_glyph(advance, cell.height);
        if (!draw_bitmap(face->glyph, cell, glyph)) ++result.clipped_glyphs;
        glyph_of_code[std::size_t(code)] = glyphs.size();
        glyphs.push_back(std::move(glyph));
    }
    result.bytes = toolkit::encode_font(glyphs, glyph_of_code);
    if (result.bytes.size() > toolkit::max_font_file_bytes)
        return failure("the font would take " + std::to_string(result.bytes.size()) +
                       " bytes, more than the 65,532 the editor loads");
    return result;
}

}  // namespace cli

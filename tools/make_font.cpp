// Turns the text art of one font in resources/fonts/ into a .zft font file.
// Usage: make_font ART OUTPUT
//
// Outside a glyph a line is blank, a comment starting with "//", or one of:
//   height N          every glyph of the font has N rows (1..255); it comes first, once
//   glyph CODE WIDTH  the glyph of CODE follows: CODE is a printable character in single
//                     quotes ('A', ''', '\') or a number 0..127; WIDTH (0..72) is both the
//                     advance and the drawn width
// A glyph's rows follow its glyph line, one line per row, '#' a set pixel and '.' a clear
// one, up to the next blank line or the file's end. Rows may be narrower than WIDTH (the
// rest is clear) but never wider, and all rows of a glyph are equally long.
// The art is refused, with the file and line, when a row is ragged, wider than the width
// or holds another character, a glyph has the wrong number of rows, a code appears twice,
// or the font has no space (32): codes without art share the space's glyph, so every code
// a user can type advances the pen and can be taken back.
//
// The file: 15 header bytes "Brimlo font 1.0"; at byte 15 the 16-bit little-endian offset
// of the glyph table; the table of 128 16-bit offsets, one per code; then for each glyph
// its 16-bit width, 16-bit height and its rows of width / 8 bytes rounded up (at least
// one), bit 7 the leftmost pixel.
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "toolkit/font_file.h"

namespace {

constexpr int character_count = toolkit::font_codes;
constexpr int space = 32;
constexpr int max_width = toolkit::max_glyph_width;
constexpr int max_height = 255;
constexpr std::size_t max_file_bytes = toolkit::max_font_file_bytes;

struct Glyph {
    int width = 0;
    std::vector<std::string> rows;
};

struct FontArt {
    int height = 0;
    std::array<std::optional<Glyph>, character_count> glyphs;
};

struct Reader {
    std::string name;
    int line_number = 0;
    std::string error;

    bool fail(const std::string& message) {
        error = name + ":" + std::to_string(line_number) + ": " + message;
        return false;
    }
};

std::optional<int> parse_number(std::string_view word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::optional<int> parse_code(std::string_view word) {
    if (word.size() == 3 && word.front() == '\'' && word.back() == '\'') {
        const auto c = static_cast<unsigned char>(word[1]);
        if (c >= space && c < 127) return c;
        return std::nullopt;
    }
    const auto code = parse_number(word);
    if (!code || *code < 0 || *code >= character_count) return std::nullopt;
    return code;
}

std::vector<std::string> split_words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool is_blank(const std::string& line) { return line.find_first_not_of(" \t\r") == std::string::npos; }

bool read_row(Reader& reader, const Glyph& glyph, const std::string& row) {
    if (row.find_first_not_of("#.") != std::string::npos)
        return reader.fail("a row holds a character other than '#' and '.'");
    if (!glyph.rows.empty() && row.size() != glyph.rows.front().size())
        return reader.fail("this row's length differs from the glyph's first row");
    if (static_cast<int>(row.size()) > glyph.width) return reader.fail("this row is wider than the glyph's width");
    return true;
}

bool read_glyph_line(Reader& reader, FontArt& art, const std::vector<std::string>& words, int& code) {
    if (art.height == 0) return reader.fail("\"height\" must come before the first glyph");
    if (words.size() != 3) return reader.fail("expected: glyph CODE WIDTH");
    const auto parsed = parse_code(words[1]);
    if (!parsed) return reader.fail("the code must be a quoted printable character or a number 0..127");
    const auto width = parse_number(words[2]);
    if (!width || *width < 0 || *width > max_width)
        return reader.fail("the width must be 0.." + std::to_string(max_width));
    if (art.glyphs[std::size_t(*parsed)])
        return reader.fail("code " + std::to_string(*parsed) + " already has a glyph");
    art.glyphs[std::size_t(*parsed)] = Glyph{*width, {}};
    code = *parsed;
    return true;
}

bool read_height_line(Reader& reader, FontArt& art, const std::vector<std::string>& words) {
    if (art.height != 0) return reader.fail("the height is given twice");
    const auto height = words.size() == 2 ? parse_number(words[1]) : std::nullopt;
    if (!height || *height < 1 || *height > max_height)
        return reader.fail("expected: height N, N 1.." + std::to_string(max_height));
    art.height = *height;
    return true;
}

bool finish_glyph(Reader& reader, const FontArt& art, int code) {
    const auto rows = art.glyphs[std::size_t(code)]->rows.size();
    if (static_cast<int>(rows) == art.height) return true;
    return reader.fail("the glyph of code " + std::to_string(code) + " has " + std::to_string(rows) + " rows, the font " +
                       std::to_string(art.height));
}

bool read_art(std::istream& in, Reader& reader, FontArt& art) {
    int code = -1;  // the glyph whose rows are being read
    std::string line;
    while (std::getline(in, line)) {
        ++reader.line_number;
        if (code >= 0) {
            if (!is_blank(line)) {
                Glyph& glyph = *art.glyphs[std::size_t(code)];
                if (!read_row(reader, glyph, line)) return false;
                glyph.rows.push_back(line);
                continue;
            }
            if (!finish_glyph(reader, art, code)) return false;
            code = -1;
            continue;
        }
        if (is_blank(line) || line.starts_with("//")) continue;
        const auto words = split_words(line);
        if (words[0] == "height") {
            if (!read_height_line(reader, art, words)) return false;
        } else if (words[0] == "glyph") {
            if (!read_glyph_line(reader, art, words, code)) return false;
        } else {
            return reader.fail("expected a blank line, a // comment, \"height\" or \"glyph\"");
        }
    }
    if (code >= 0 && !finish_glyph(reader, art, code)) return false;
    if (!art.glyphs[space]) return reader.fail("the font has no glyph for the space (32)");
    return true;
}

toolkit::GlyphBitmap glyph_bitmap(const Glyph& glyph, int height) {
    toolkit::GlyphBitmap bitmap = toolkit::blank_glyph(glyph.width, height);
    for (std::size_t y = 0; y < glyph.rows.size(); ++y)
        for (std::size_t x = 0; x < glyph.rows[y].size(); ++x)
            if (glyph.rows[y][x] == '#') bitmap.set_pixel(int(x), int(y));
    return bitmap;
}

// The glyphs in code order; codes without art draw the space's.
std::vector<std::uint8_t> build_font(const FontArt& art) {
    std::vector<toolkit::GlyphBitmap> glyphs;
    std::array<std::size_t, character_count> glyph_of_code{};
    for (int code = 0; code < character_count; ++code) {
        if (!art.glyphs[std::size_t(code)]) continue;
        glyph_of_code[std::size_t(code)] = glyphs.size();
        glyphs.push_back(glyph_bitmap(*art.glyphs[std::size_t(code)], art.height));
    }
    for (int code = 0; code < character_count; ++code)
        if (!art.glyphs[std::size_t(code)]) glyph_of_code[std::size_t(code)] = glyph_of_code[space];
    return toolkit::encode_font(glyphs, glyph_of_code);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_font ART OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot open\n";
        return 1;
    }
    Reader reader{argv[1], 0, {}};
    FontArt art;
    if (!read_art(in, reader, art)) {
        std::cerr << reader.error << "\n";
        return 1;
    }
    const std::vector<std::uint8_t> font = build_font(art);
    if (font.size() > max_file_bytes) {
        std::cerr << argv[1] << ": the font takes " << font.size() << " bytes, more than " << max_file_bytes << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    if (!out.flush()) {
        out.close();
        std::remove(argv[2]);
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}

#pragma once
// A small BDF font drawn by hand, and where each of its glyphs' pixels must land in a
// cell of the font's ascent + descent: what a converted font has to draw.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

struct HandGlyph {
    int code;
    int advance;                    // DWIDTH
    int x_offset;                   // BBX offset from the pen, to the right
    int y_offset;                   // BBX offset of the bottom row from the baseline, upwards
    std::vector<std::string> rows;  // '#' set, '.' clear, top row first
};

struct HandFont {
    int ascent = 7;
    int descent = 2;
    int average_width = 5;  // AVERAGE_WIDTH / 10: the width of a missing code's blank glyph
    std::vector<HandGlyph> glyphs;
};

// A capital, a descender, a glyph offset to the right, one wider than a byte and one that
// pokes out of its cell on the left; a space without pixels. All are capitals or
// punctuation, which the text menu types as they are.
inline HandFont hand_font() {
    HandFont f;
    f.glyphs = {
        {'A', 6, 0, 0, {"..#..", ".#.#.", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'Q', 5, 0, -2, {".###", "#..#", "#..#", ".###", "...#", "###."}},
        {'.', 3, 1, 0, {"#"}},
        {'M', 11, 0, 0, {"#........#", "##......##", "#.#....#.#", "#..#..#..#", "#...##...#", "#........#", "#........#"}},
        {'J', 3, -1, -2, {"..#", "...", "..#", "..#", "..#", "#.#", ".#."}},
        {' ', 4, 0, 0, {}},
    };
    return f;
}

inline std::string bdf_text(const HandFont& f) {
    std::string s = "STARTFONT 2.1\nFONT -hand-test-medium-r-normal--9-90-75-75-p-50-iso10646-1\nSIZE 9 75 75\n";
    s += "FONTBOUNDINGBOX 11 9 -1 -2\nSTARTPROPERTIES 4\n";
    s += "FONT_ASCENT " + std::to_string(f.ascent) + "\nFONT_DESCENT " + std::to_string(f.descent) + "\n";
    s += "AVERAGE_WIDTH " + std::to_string(f.average_width * 10) + "\nSPACING \"P\"\nENDPROPERTIES\n";
    s += "CHARS " + std::to_string(f.glyphs.size()) + "\n";
    for (const HandGlyph& g : f.glyphs) {
        const int width = g.rows.empty() ? 0 : int(g.rows[0].size());
        s += "STARTCHAR c" + std::to_string(g.code) + "\nENCODING " + std::to_string(g.code) + "\n";
        s += "SWIDTH 500 0\nDWIDTH " + std::to_string(g.advance) + " 0\n";
        s += "BBX " + std::to_string(width) + " " + std::to_string(g.rows.size()) + " " + std::to_string(g.x_offset) +
             " " + std::to_string(g.y_offset) + "\nBITMAP\n";
        for (const std::string& row : g.rows) {
            unsigned bits = 0;
            const int bytes = (width + 7) / 8;
            for (int x = 0; x < width; ++x)
                if (row[std::size_t(x)] == '#') bits |= 1u << (bytes * 8 - 1 - x);
            char hex[8];
            std::snprintf(hex, sizeof hex, "%0*X", bytes * 2, bits);
            s += std::string(hex) + "\n";
        }
        s += "ENDCHAR\n";
    }
    return s + "ENDFONT\n";
}

// The pixels of glyph g inside its cell (x, y from the cell's top left) that lie inside
// the cell: the advance wide, ascent + descent high.
inline std::vector<std::pair<int, int>> cell_pixels(const HandFont& f, const HandGlyph& g) {
    std::vector<std::pair<int, int>> pixels;
    const int top = f.ascent - (g.y_offset + int(g.rows.size()));
    for (int y = 0; y < int(g.rows.size()); ++y)
        for (int x = 0; x < int(g.rows[std::size_t(y)].size()); ++x) {
            if (g.rows[std::size_t(y)][std::size_t(x)] != '#') continue;
            const int cx = g.x_offset + x;
            const int cy = top + y;
            if (cx >= 0 && cx < g.advance && cy >= 0 && cy < f.ascent + f.descent) pixels.emplace_back(cx, cy);
        }
    return pixels;
}

}  // namespace testing_support

/*
 * Tests the toolkit's text drawing on the test platform: the built-in 8x8 ROM font, fonts built
 * from byte arrays, the blinking cursor, the line-entry field and loading font files. Each case
 * calls start to reinstall the platform with an optional key script, fill the surface with paper,
 * and set ink and shade as the text colours. It then draws and compares surface pixels with what
 * styled and rom_bit predict. font_bytes writes the layout the drawing code reads: a little-endian
 * table offset at byte 15, 128 little-endian glyph offsets, then width, height and bitmap records.
 * File tests work in a temporary directory that TearDown deletes.
 */
#include "toolkit/text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/png_reader.h"
#include "tests/support/test_platform.h"
#include "toolkit/rom_font.h"
#include "toolkit/video.h"

namespace {

namespace fs = std::filesystem;
using toolkit::Font;
using toolkit::text;

// Three different colour indices, so each checked pixel shows whether the fill, the text
// foreground or the text background wrote it last.
constexpr std::uint8_t paper = 9;
constexpr std::uint8_t ink = 5;
constexpr std::uint8_t shade = 6;

using Screen = std::vector<std::uint8_t>;

// Copies screen_bytes bytes of the current surface, so drawing done later cannot change a snapshot
// that is being compared.
Screen screen() {
    const std::uint8_t* p = toolkit::video().current_surface;
    return Screen(p, p + toolkit::screen_bytes);
}

// Row-major index y * screen_width + x with no bounds check; callers keep x and y on the screen.
std::uint8_t at(const Screen& s, int x, int y) { return s[std::size_t(y) * toolkit::screen_width + x]; }

// Each case calls this first, so platform state, surface contents and text colours from earlier
// cases do not carry over; the script feeds the keys and waits that text_input and blink_cursor
// see.
void start(std::string_view script = "") {
    testing_support::use_test_platform(script);
    toolkit::clear_surface(paper);
    toolkit::set_text_fg(ink);
    toolkit::set_text_bg(shade);
}

// The colour a glyph pixel ends up in, given whether its bit is set and the style.
std::uint8_t styled(bool set, int style, std::uint8_t under) {
    // Style 0 paints only set bits and leaves the pixel underneath. Style 1 leaves set bits and
    // paints clear bits in shade. Every other value, including 3, -1 and 700 in the style test,
    // paints set bits in ink and clear bits in shade.
    if (style == 0) return set ? ink : under;
    if (style == 1) return set ? under : shade;
    return set ? ink : shade;
}

// Each ROM glyph row is one byte with the leftmost pixel in bit 7, so column 0 tests 0x80 and
// column 7 tests 0x01.
bool rom_bit(char c, int column, int row) { return toolkit::rom_font()[std::size_t(c)][row] & (0x80 >> column); }

// A font file built in the test: 15 header bytes, the table at offset 17, then the
// glyph records. Codes without a glyph point past the end of the file.
struct GlyphSpec {
    char code;
    std::uint16_t width;
    std::uint16_t height;
    // Copied unchanged after the 4-byte width and height header. The tests give whole bytes per
    // row, for example two bytes a row for the 10-wide 'A'.
    std::vector<std::uint8_t> bitmap;
};

// Little-endian, low byte first: 17 is stored as 17, 0 and 0xFFFF as 255, 255.
void put_u16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = value & 0xFF;
    bytes[at + 1] = value >> 8;
}

// The buffer starts as 17 + 256 = 273 zero bytes. Bytes 15 and 16 hold the table offset, and each
// entry starts as 0xFFFF, which lies past the end of any file built here. Each glyph's record goes
// at the current end, so with sample_font 'i' sits at 273 and 'A' at 273 + 4 + 6 = 283.
std::vector<std::uint8_t> font_bytes(const std::vector<GlyphSpec>& glyphs) {
    constexpr std::size_t table = 17;
    std::vector<std::uint8_t> bytes(table + 2 * 128, 0);
    put_u16(bytes, 15, table);
    for (int code = 0; code < 128; ++code) put_u16(bytes, table + 2 * code, 0xFFFF);
    for (const GlyphSpec& g : glyphs) {
        // The entry takes the buffer size before the record is appended, which is where the record
        // begins.
        put_u16(bytes, table + 2 * std::size_t(g.code), static_cast<std::uint16_t>(bytes.size()));
        bytes.insert(bytes.end(), {std::uint8_t(g.width & 0xFF), std::uint8_t(g.width >> 8),
                                   std::uint8_t(g.height & 0xFF), std::uint8_t(g.height >> 8)});
        bytes.insert(bytes.end(), g.bitmap.begin(), g.bitmap.end());
    }
    return bytes;
}

Font make_font(const std::vector<GlyphSpec>& glyphs) {
    // The vector is stored in the Font as the raw file contents, with nothing parsed or checked.
    Font f{font_bytes(glyphs)};
    // Drops spare capacity, so the allocation ends at the font's last byte and a read past the
    // data also falls outside the allocation.
    f.bytes.shrink_to_fit();
    return f;
}

// 'i' 3 wide, 'A' 10 wide (two bytes a row), 'b' 5 wide and taller.
Font sample_font() {
    return make_font({
        {'i', 3, 6, {0x40, 0x00, 0x40, 0x40, 0x40, 0x40}},
        {'A', 10, 4, {0x80, 0x40, 0xFF, 0xC0, 0x00, 0x00, 0x81, 0x01}},
        {'b', 5, 9, {0x80, 0x80, 0x80, 0xF0, 0x88, 0x88, 0x88, 0x88, 0xF0}},
    });
}

// ---------------------------------------------------------------- ROM font

TEST(RomText, CharactersAdvanceEightPixels) {
    start();
    toolkit::text_out(10, 10, "AB", nullptr);
    // Two 8-pixel ROM cells starting at x 10 leave the cursor at 10 + 2 * 8 = 26.
    EXPECT_EQ(text().text_cursor_x, 26);
    const Screen s = screen();
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            // No style is set after start, and the test expects style 2 behaviour: set bits in ink
            // and clear bits in shade over the whole 8x8 cell.
            ASSERT_EQ(at(s, 10 + column, 10 + row), styled(rom_bit('A', column, row), 2, paper)) << column << "," << row;
            ASSERT_EQ(at(s, 18 + column, 10 + row), styled(rom_bit('B', column, row), 2, paper)) << column << "," << row;
        }
    }
    // Columns 9 and 26 lie just outside the 16-pixel run, and rows 9 to 18 reach one row past it
    // on each side, so nothing may spill out of the cells.
    for (int row = 9; row < 19; ++row) {
        EXPECT_EQ(at(s, 9, row), paper);
        EXPECT_EQ(at(s, 26, row), paper);
    }
}

TEST(RomText, StylesPaintSetPixelsClearPixelsOrBoth) {
    for (int style : {0, 1, 2, 3, -1, 700}) {
        start();
        toolkit::set_text_style(static_cast<std::int16_t>(style));
        // A ROM glyph returns an advance of 8 whatever the style.
        EXPECT_EQ(toolkit::text_char('g', 40, 30, nullptr), 8);
        const Screen s = screen();
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                ASSERT_EQ(at(s, 40 + column, 30 + row), styled(rom_bit('g', column, row), style, paper))
                    << "style " << style << " at " << column << "," << row;
    }
}

TEST(RomText, CurrentColorEndsAtTheLastPixelDrawn) {
    // 'A' has a clear bottom row and set pixels above it.
    struct Case {
        int style;
        std::uint8_t color;
    };
    // Style 0 leaves clear pixels alone, so the last pixel written in 'A' is a set one, in ink.
    // Styles 1 and 2 paint the clear bottom row in shade, and that row is written last.
    for (const Case c : {Case{0, ink}, Case{1, shade}, Case{2, shade}}) {
        start();
        toolkit::set_color(77);
        toolkit::set_text_style(static_cast<std::int16_t>(c.style));
        toolkit::text_char('A', 0, 0, nullptr);
        EXPECT_EQ(toolkit::video().current_color, c.color) << c.style;
    }
    start();
    toolkit::set_color(77);
    toolkit::set_text_style(0);
    // A blank glyph in style 0 writes no pixel, so the colour set before drawing is left
    // unchanged.
    toolkit::text_char(' ', 0, 0, nullptr);
    EXPECT_EQ(toolkit::video().current_color, 77);
}

TEST(RomText, NothingIsDrawnOutsideTheClipWindow) {
    start();
    // The window is inclusive, so only the 3x3 block x 12..14, y 13..15 can change.
    toolkit::set_clip(12, 13, 14, 15);
    // Code 127 covers x 10..17, so the window shows its columns 2..4 and rows 3..5. '#' starts at
    // x 18, wholly outside the window, so none of it may appear.
    toolkit::text_out(10, 10, "\x7f#", nullptr);
    const Screen s = screen();
    for (int y = 0; y < toolkit::screen_height; ++y)
        for (int x = 0; x < toolkit::screen_width; ++x) {
            const bool inside = x >= 12 && x <= 14 && y >= 13 && y <= 15;
            const std::uint8_t expected = inside ? styled(rom_bit('\x7f', x - 10, y - 10), 2, paper) : paper;
            ASSERT_EQ(at(s, x, y), expected) << x << "," << y;
        }
}

TEST(RomText, CodesAbove127DrawNothingAndAdvanceEight) {
    start();
    // The ROM font draws nothing for codes 128 to 255 but still returns an 8-pixel advance.
    for (int code = 128; code < 256; ++code) EXPECT_EQ(toolkit::text_char(char(code), 100, 100, nullptr), 8);
    EXPECT_EQ(screen(), Screen(toolkit::screen_bytes, paper));
}

TEST(RomText, PrintfFormatsIntoAtMost139Characters) {
    start();
    toolkit::text_printf(0, 0, nullptr, "Dest: %i-%i", 3, 12);
    // "Dest: 3-12" is 10 characters, so the cursor ends at 10 * 8 = 80.
    EXPECT_EQ(text().text_cursor_x, 8 * 10);
    const Screen printed = screen();
    // Drawing the same string from a fresh start must give identical pixels, so the formatted text
    // is exactly that string.
    start();
    toolkit::text_out(0, 0, "Dest: 3-12", nullptr);
    EXPECT_EQ(screen(), printed);

    const std::string long_text(300, 'x');
    toolkit::text_printf(0, 50, nullptr, "%s", long_text.c_str());
    // Only 139 of the 300 characters are drawn, so the cursor moves 8 * 139 = 1112 pixels, beyond
    // the screen's width.
    EXPECT_EQ(text().text_cursor_x, 8 * 139);
}

TEST(RomText, HeightIsEight) {
    EXPECT_EQ(toolkit::text_height("Ab", nullptr), 8);
    // ROM text height is a fixed 8, even for an empty string.
    EXPECT_EQ(toolkit::text_height("", nullptr), 8);
}

// ---------------------------------------------------------------- Fonts

TEST(FontText, ProportionalGlyphsAdvanceByTheirWidthButPaintWholeBytes) {
    const Font font = sample_font();
    start();
    toolkit::set_text_style(2);
    toolkit::text_out(20, 30, "ii", &font);
    // Proportional glyphs advance by their width, so two 3-wide 'i's from x 20 leave the cursor at
    // 26.
    EXPECT_EQ(text().text_cursor_x, 26);
    const Screen s = screen();
    // The second 'i' starts 3 pixels on and paints its full byte: x 23..30.
    for (int row = 0; row < 6; ++row) {
        // Column 19 is just left of the first cell, column 31 just right of the second cell's
        // 8-pixel byte, and row 36 is below the 6-row glyph. All must stay paper. Column 30 is
        // outside the glyph's width but inside its byte, so it gets the background.
        EXPECT_EQ(at(s, 19, 30 + row), paper);
        EXPECT_EQ(at(s, 21, 30 + row), row == 1 ? shade : ink);
        EXPECT_EQ(at(s, 24, 30 + row), row == 1 ? shade : ink);
        EXPECT_EQ(at(s, 30, 30 + row), shade);
        EXPECT_EQ(at(s, 31, 30 + row), paper);
    }
    EXPECT_EQ(at(s, 24, 36), paper);
}

TEST(FontText, WideGlyphsUseSeveralBytesARow) {
    const Font font = sample_font();
    start();
    toolkit::set_text_style(0);
    // A 10-wide glyph returns an advance of 10. Each row takes two bytes, and all 16 bit columns
    // are drawn.
    EXPECT_EQ(toolkit::text_char('A', 50, 60, &font), 10);
    const Screen s = screen();
    const std::array<std::array<std::uint8_t, 2>, 4> rows{{{0x80, 0x40}, {0xFF, 0xC0}, {0x00, 0x00}, {0x81, 0x01}}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 16; ++column) {
            // Row byte column / 8 and bit 0x80 >> column % 8. For example, column 9 reads bit 0x40
            // of the row's second byte.
            const bool set = rows[row][column / 8] & (0x80 >> column % 8);
            ASSERT_EQ(at(s, 50 + column, 60 + row), set ? ink : paper) << column << "," << row;
        }
}

TEST(FontText, HeightIsTheTallestGlyphOfTheString) {
    const Font font = sample_font();
    // Height is the largest height among the string's glyphs: max(4, 9) = 9 for "Ab" and max(6, 4)
    // = 6 for "iA". An empty string and codes without glyphs give 0, and the code 0xFF is skipped,
    // so "\xff" "b" gives 9.
    EXPECT_EQ(toolkit::text_height("Ab", &font), 9);
    EXPECT_EQ(toolkit::text_height("iA", &font), 6);
    EXPECT_EQ(toolkit::text_height("", &font), 0);
    EXPECT_EQ(toolkit::text_height("zz", &font), 0);
    EXPECT_EQ(toolkit::text_height("\xff" "b", &font), 9);
}

TEST(FontText, GlyphsAreCutExactlyAtTheClipWindow) {
    const Font font = make_font({{'#', 8, 6, {0xFF, 0x81, 0xA5, 0x5A, 0x81, 0xFF}}});
    // Strictly inside, touching edges, and partly outside each edge in turn.
    const std::pair<int, int> positions[] = {{21, 21}, {20, 20}, {33, 35}, {32, 34}, {36, 38},
                                             {15, 25}, {25, 16}, {36, 25}, {25, 37}};
    for (auto [x, y] : positions) {
        start();
        // The inclusive window is 20..40 each way. A glyph at 32,34 ends at x 39 and y 39, inside.
        // One at 33,35 ends exactly on 40,40. One at 36,38 runs past both edges.
        toolkit::set_clip(20, 20, 40, 40);
        toolkit::text_char('#', static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &font);
        const Screen s = screen();
        for (int py = 0; py < toolkit::screen_height; ++py)
            for (int px = 0; px < toolkit::screen_width; ++px) {
                const bool in_glyph = px >= x && px < x + 8 && py >= y && py < y + 6;
                const bool in_clip = px >= 20 && px <= 40 && py >= 20 && py <= 40;
                // The only glyph's record starts at the table end, 17 + 256 = 273. Its bitmap
                // follows the 4-byte header at 277, and each row is one byte, so row py - y is
                // byte 277 + (py - y).
                const bool set = in_glyph && (font.bytes[17 + 256 + 4 + (py - y)] & (0x80 >> (px - x)));
                const std::uint8_t expected = in_glyph && in_clip ? styled(set, 2, paper) : paper;
                ASSERT_EQ(at(s, px, py), expected) << "glyph at " << x << "," << y << " pixel " << px << "," << py;
            }
    }
}

TEST(FontText, CodesAbove127DrawNothingAndAdvanceNothing) {
    std::vector<GlyphSpec> glyphs;
    for (int code = 0; code < 128; ++code) glyphs.push_back({char(code), 8, 8, std::vector<std::uint8_t>(8, 0xFF)});
    const Font font = make_font(glyphs);
    start();
    // Unlike the ROM path, a font returns an advance of 0 for codes 128 to 255, even though every
    // code 0 to 127 has a solid glyph.
    for (int code = 128; code < 256; ++code) EXPECT_EQ(toolkit::text_char(char(code), 100, 100, &font), 0);
    EXPECT_EQ(screen(), Screen(toolkit::screen_bytes, paper));
}

// A glyph far taller than the screen: only its visible rows are drawn, yet current_color
// ends at the colour of its very last pixel, as if every row had been.
TEST(FontText, TallGlyphLeavesTheColourOfItsLastPixel) {
    std::vector<std::uint8_t> bitmap(5000, 0x00);
    bitmap.back() = 0x01;
    // Each glyph has 5000 one-byte rows. In 't' only the last row's rightmost bit is set, and 'z'
    // has no set bit at all.
    const Font font = make_font({{'t', 8, 5000, bitmap}, {'z', 8, 5000, std::vector<std::uint8_t>(5000, 0x00)}});
    struct Case {
        char c;
        int style;
        std::uint8_t color;
    };
    // Drawn at y -100, the last row lands at y 4899. For 't' the last pixel is set, giving ink in
    // styles 0 and 2. Style 1 leaves that set pixel untouched, so its neighbour's shade is the
    // last colour. 'z' in style 0 paints nothing and keeps 77.
    for (const Case k : {Case{'t', 0, ink}, Case{'t', 1, shade}, Case{'t', 2, ink}, Case{'z', 0, 77}, Case{'z', 2, shade}}) {
        start();
        toolkit::set_color(77);
        toolkit::set_text_style(static_cast<std::int16_t>(k.style));
        toolkit::text_char(k.c, 0, -100, &font);
        EXPECT_EQ(toolkit::video().current_color, k.color) << k.c << " style " << k.style;
        // Screen row 0 is glyph row 100, which is clear, so style 0 leaves paper there and the
        // other styles paint shade.
        EXPECT_EQ(at(screen(), 0, 0), k.style == 0 ? paper : shade);
    }
}

// Font files are not checked at load: every offset is checked when drawing.
TEST(FontText, DamagedFontsDrawOnlyGlyphsThatLieInsideTheFile) {
    const std::vector<std::uint8_t> whole = font_bytes({{'A', 8, 2, {0xF0, 0x0F}}});
    // The whole file is 273 table bytes plus a 6-byte record, 4 header bytes and 2 bitmap rows, so
    // the record starts at 273.
    const std::size_t record = whole.size() - 6;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int16_t advance;
    };
    // 'A' is code 65, so its table entry is bytes 147 and 148. The cut cases end the file just
    // before the table offset's high byte, before the entry's high byte, inside the record header,
    // and one bitmap byte short.
    std::vector<Case> cases{
        {"whole", whole, 8},
        {"empty", {}, 0},
        {"table offset cut", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 16), 0},
        {"table entry cut", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 17 + 2 * 'A' + 1), 0},
        {"record header cut", std::vector<std::uint8_t>(whole.begin(), whole.begin() + record + 3), 0},
        {"bitmap one byte short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1), 0},
    };
    Case table_past_end{"table past the end", whole, 0};
    put_u16(table_past_end.bytes, 15, 0xFFFF);
    cases.push_back(table_past_end);
    Case record_past_end{"record past the end", whole, 0};
    // Points 'A' at 276, where only three bytes remain, too few for the 4-byte record header.
    put_u16(record_past_end.bytes, 17 + 2 * 'A', static_cast<std::uint16_t>(whole.size() - 3));
    cases.push_back(record_past_end);
    Case tall{"taller than the file", whole, 0};
    // Sets the height to 3 rows, while only two bitmap bytes follow the header.
    put_u16(tall.bytes, record + 2, 3);
    cases.push_back(tall);

    for (Case& c : cases) {
        // Keeps capacity equal to the cut length, so the check must use the file size and not the
        // allocation.
        c.bytes.shrink_to_fit();
        const Font font{c.bytes};
        start();
        EXPECT_EQ(toolkit::text_char('A', 50, 50, &font), c.advance) << c.name;
        // When a glyph is refused it adds no height either, so text_height gives 0 exactly where
        // text_char gives 0.
        EXPECT_EQ(toolkit::text_height("A", &font), c.advance ? 2 : 0) << c.name;
        EXPECT_EQ(at(screen(), 50, 50), c.advance ? ink : paper) << c.name;
        // Draws every code, including those whose entries hold 0xFFFF, to exercise each offset
        // check on the damaged data.
        for (int code = 0; code < 256; ++code) toolkit::text_char(char(code), 0, 0, &font);
    }
}

TEST(FontText, BytesPerRowAreOneToNine) {
    // Width 0 still paints one byte a row; width 200 paints nine, not 25.
    const Font font = make_font({{'n', 0, 1, {0x00}}, {'w', 200, 1, std::vector<std::uint8_t>(9, 0xFF)}});
    start();
    // Advance equals width, here 0. The one painted byte covers x 10..17, so 17 is shade and 18 is
    // untouched.
    EXPECT_EQ(toolkit::text_char('n', 10, 10, &font), 0);
    // Nine bytes give 72 pixels, x 10 through 81, while the returned advance is the full 200.
    EXPECT_EQ(toolkit::text_char('w', 10, 20, &font), 200);
    const Screen s = screen();
    EXPECT_EQ(at(s, 17, 10), shade);
    EXPECT_EQ(at(s, 18, 10), paper);
    EXPECT_EQ(at(s, 81, 20), ink);
    EXPECT_EQ(at(s, 82, 20), paper);
}

// ---------------------------------------------------------------- Cursor and entry field

TEST(Cursor, BlinkDrawsTheBarThenPutsThePixelsBack) {
    // The process id makes the file name differ between test runs that happen at the same time.
    const std::string shot = (fs::temp_directory_path() / ("brimlo-blink-" + std::to_string(::getpid()) + ".png")).string();
    start("snapshot " + shot);
    // Rows 6 and 7 of the cell below text_cursor_y 50 give a bar at y 56..57, 8 pixels wide from x
    // 100.
    toolkit::set_cursor_shape(6, 7);
    text().blink_count = 3;
    text().text_cursor_x = 100;
    text().text_cursor_y = 50;
    toolkit::set_color(ink);
    toolkit::blink_cursor();
    // After blinking, the surface must be back to the paper it held before the bar was drawn.
    EXPECT_EQ(screen(), Screen(toolkit::screen_bytes, paper));

    // The snapshot is taken at the first key test, while the bar is on screen.
    const auto image = testing_support::read_png(shot);
    fs::remove(shot);
    ASSERT_TRUE(image);
    // Colours are compared as read from the image, not as palette indices, and the bar must differ
    // from the background.
    const std::uint32_t bar = image->at(100, 56);
    const std::uint32_t background = image->at(0, 0);
    ASSERT_NE(bar, background);
    for (int y = 56; y <= 57; ++y)
        for (int x = 100; x <= 107; ++x) EXPECT_EQ(image->at(x, y), bar) << x << "," << y;
    // One pixel beyond each side of the bar must still show the background.
    for (auto [x, y] : {std::pair{99, 56}, std::pair{108, 57}, std::pair{100, 55}, std::pair{107, 58}})
        EXPECT_EQ(image->at(x, y), background) << x << "," << y;
}

TEST(Cursor, BlinkAtTheScreenEdgesRestoresWhatItCovered) {
    // Cells that stick out past the right and bottom edges, past the top-left corner, or lie
    // wholly left of the screen at x -8..-1.
    for (auto [x, y] : {std::pair{315, 195}, std::pair{-4, -3}, std::pair{319, 199}, std::pair{-8, 100}}) {
        start();
        // i * 7 wraps mod 256, so neighbouring bytes differ and any pixel left unrestored changes
        // the comparison.
        for (int i = 0; i < toolkit::screen_bytes; ++i) toolkit::video().current_surface[i] = std::uint8_t(i * 7);
        const Screen before = screen();
        // Rows 0 to 7 make the bar cover the whole 8x8 cell.
        toolkit::set_cursor_shape(0, 7);
        text().text_cursor_x = static_cast<std::int16_t>(x);
        text().text_cursor_y = static_cast<std::int16_t>(y);
        toolkit::set_color(ink);
        toolkit::blink_cursor();
        EXPECT_EQ(screen(), before) << x << "," << y;
    }
}

constexpr const char* name_chars = " ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890_.";

struct EntryCase {
    const char* initial;
    const char* allowed;
    std::int16_t max_length;
    const char* script;
    const char* result;
};

TEST(TextInput, EditingKeys) {
    // text_input starts in overwrite mode with the cursor at the first character. Typing replaces
    // and then extends, up to max_length, and Insert switches to inserting. Esc returns the
    // initial text. An empty or null allowed set takes any character. Enter truncates to
    // max_length, so "abcdef" with 3 gives "abc". Right never moves past the end, and Backspace at
    // the start does nothing.
    const EntryCase cases[] = {
        {" ", name_chars, 12, "type A\\-\nkey Enter", "A"},
        {" ", name_chars, 12, "type ABCDEFGHIJKLMNOP\nkey Enter", "ABCDEFGHIJKL"},
        {" ", name_chars, 12, "type ABC\nkey Esc", " "},
        {"ABCDEFGHIJKL", "", 12, "key Insert\ntype X\nkey Enter", "ABCDEFGHIJKL"},
        {"abcdefghijkl", "", 12, "key End\ntype m\nkey Enter", "abcdefghijkl"},
        {"abc", "", 12, "key Right\nkey Insert\ntype XY\nkey Enter", "aXYbc"},
        {"abc", "", 12, "key Insert\nkey Insert\ntype XY\nkey Enter", "XYc"},
        {"abc", "", 12, "key Backspace\nkey Enter", "abc"},
        {"abc", "", 12, "key End\nkey Backspace\nkey Enter", "ab"},
        {"abcd", "", 12, "key Right\nkey Right\nkey Backspace\nkey Backspace\nkey Backspace\nkey Enter", "cd"},
        {"abc", "", 12, "key Delete\nkey Enter", "bc"},
        {"abc", "", 12, "key End\nkey Delete\nkey Enter", "abc"},
        {"abc", "", 12, "key End\ntype d\nkey Home\ntype X\nkey Enter", "Xbcd"},
        {"abc", "", 12, "key Left\nkey Right\nkey Right\nkey Left\ntype Z\nkey Enter", "aZc"},
        {"abc", "", 12, "key End\nkey Right\nkey Right\ntype Z\nkey Enter", "abcZ"},
        {"abc", "", 12, "key End\nkey Right\nkey Backspace\nkey Enter", "ab"},
        {"ab", "", 12, "key Tab\nkey F1\nkey Up\nkey PgDn\nkey Enter", "ab"},
        {"", "", 12, "type a b~\nkey Enter", "a b~"},
        {"", nullptr, 12, "type x\nkey Enter", "x"},
        {"abcdef", "", 3, "key End\ntype z\nkey Enter", "abc"},
        {"abcdef", "", 3, "type z\nkey Esc", "abcdef"},
        {"abc", "", 0, "type z\nkey Enter", ""},
    };
    for (const EntryCase& c : cases) {
        start(c.script);
        std::string buffer = c.initial;
        // Both Enter and Esc make text_input return 1, so only the buffer tells the cases apart.
        EXPECT_EQ(toolkit::text_input(40, 40, buffer, c.allowed, c.max_length), 1);
        EXPECT_EQ(buffer, c.result) << c.initial << " / " << c.script;
    }
}

TEST(TextInput, InsertTogglesTheCursorShape) {
    start("key Insert\nkey Enter");
    std::string buffer;
    toolkit::text_input(0, 0, buffer, "", 5);
    // Insert mode uses the low bar of rows 6..7, and pressing Insert again returns to the full
    // cell of rows 0..7.
    EXPECT_EQ(text().cursor_top, 6);
    EXPECT_EQ(text().cursor_bottom, 7);
    start("key Insert\nkey Insert\nkey Enter");
    toolkit::text_input(0, 0, buffer, "", 5);
    EXPECT_EQ(text().cursor_top, 0);
    EXPECT_EQ(text().cursor_bottom, 7);
}

TEST(TextInput, LeavesTheFieldAsTextDrawsIt) {
    // The waits make the cursor blink between keys.
    start("wait 50\ntype xy\nwait 50\nkey Left\nwait 50\nkey Enter");
    toolkit::set_text_style(2);
    text().blink_count = 2;
    std::string buffer = "ab";
    toolkit::text_input(40, 40, buffer, "", 12);
    const Screen after = screen();
    start();
    toolkit::set_text_style(2);
    toolkit::text_out(40, 40, "xy", nullptr);
    EXPECT_EQ(after, screen());
}

TEST(TextInput, ErasingPaintsTheOldLastCellInTheBackground) {
    // Style 0 draws no background, so only the erase clears the dropped character.
    start("key End\nkey Backspace\nkey Home\nkey Delete\nkey Enter");
    toolkit::set_text_style(0);
    std::string buffer = "abc";
    toolkit::text_input(40, 40, buffer, "", 12);
    EXPECT_EQ(buffer, "b");
    const Screen s = screen();
    for (int y = 40; y < 48; ++y) {
        for (int x = 48; x <= 64; ++x) ASSERT_EQ(at(s, x, y), shade) << x << "," << y;
        EXPECT_EQ(at(s, 65, y), paper);
    }
}

// ---------------------------------------------------------------- Loading

class FontFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place to make a new, unique directory. The ASSERT stops
        // the test if the directory cannot be created.
        std::string name = (fs::temp_directory_path() / "brimlo-font-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const char* name, std::size_t size) const {
        std::vector<char> bytes(size);
        // Non-uniform bytes, (i * 31 + 7) truncated to char, so a shifted or partial read shows in
        // the comparison with the file on disk.
        for (std::size_t i = 0; i < size; ++i) bytes[i] = char(i * 31 + 7);
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(size));
        return path;
    }

    fs::path dir_;
};

TEST_F(FontFileTest, LoadsFilesUpTo65532Bytes) {
    // An empty file still loads, into a Font with no bytes. 65532 bytes is the largest size that
    // loads.
    for (std::size_t size : {std::size_t(0), std::size_t(40000), std::size_t(65532)}) {
        const std::string path = write("f.zft", size);
        const toolkit::FontPtr font = toolkit::load_font(path);
        ASSERT_TRUE(font) << size;
        ASSERT_EQ(font->bytes.size(), size);
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> disk{std::istreambuf_iterator<char>(in), {}};
        // The loaded bytes must match the file exactly, compared against a fresh read of it.
        EXPECT_EQ(font->bytes, disk);
    }
}

TEST_F(FontFileTest, RefusesLargerFilesAndMissingOnes) {
    EXPECT_FALSE(toolkit::load_font(write("big.zft", 70000)));
    // One byte over the limit is refused, as are a missing path and a path that names a directory.
    EXPECT_FALSE(toolkit::load_font(write("edge.zft", 65533)));
    EXPECT_FALSE(toolkit::load_font((dir_ / "missing.zft").string()));
    EXPECT_FALSE(toolkit::load_font(dir_.string()));
}

}  // namespace

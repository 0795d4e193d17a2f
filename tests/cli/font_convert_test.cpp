// Bitmap fonts through FreeType into the editor's font files: a BDF drawn by hand draws
// its own bits with text_char, missing codes are blank, real PCF and OpenType bitmap fonts
// convert, outline fonts and other files are refused.
#include "cli/font_convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/interop/peer_tools.h"
#include "tests/support/hand_drawn_bdf.h"
#include "tests/support/test_platform.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace {

using Pixels = std::vector<std::pair<int, int>>;
using testing_support::HandFont;

// The origin leaves room on every side, so a glyph that pokes left or above its cell, like J,
// still lands on the surface.
constexpr int origin = 50;

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// What code draws in style 2 at (origin, origin): its advance, its height and its set
// pixels relative to the origin (style 2 shows that no pixel outside the glyph is set).
struct Drawn {
    int advance;
    int height;
    // Offsets from the origin, collected in row-major order because draw scans y and then x.
    Pixels pixels;
};

// Style 2 with fg 1 and bg 2 on a surface cleared to 0 means only glyph bits take value 1, so only
// those are collected, and any set pixel outside the glyph would show up in the list.
Drawn draw(const toolkit::Font& font, int code) {
    toolkit::set_text_style(2);
    toolkit::set_text_fg(1);
    toolkit::set_text_bg(2);
    toolkit::clear_surface(0);
    const char one[2] = {char(code), 0};
    // The advance comes from text_char's return value and the height from text_height on a
    // one-character string.
    Drawn d{toolkit::text_char(one[0], origin, origin, &font), toolkit::text_height(one, &font), {}};
    for (int y = 0; y < toolkit::screen_height; ++y)
        for (int x = 0; x < toolkit::screen_width; ++x)
            if (toolkit::screen_pixels()[y * toolkit::screen_width + x] == 1) d.pixels.emplace_back(x - origin, y - origin);
    return d;
}

toolkit::Font font_of(const cli::FontConversion& c) { return toolkit::Font{c.bytes}; }

class HandDrawnBdf : public ::testing::Test {
protected:
    // The InstalledFonts tests do not use this fixture, so they call use_test_platform themselves.
    void SetUp() override { testing_support::use_test_platform(); }
    HandFont hand_ = testing_support::hand_font();
};

TEST_F(HandDrawnBdf, EveryGlyphDrawsItsBitsAtItsAdvanceInTheCell) {
    // Empty options convert the default code range at the font's own size.
    const cli::FontConversion c = cli::convert_bitmap_font(bytes_of(bdf_text(hand_)), {});
    ASSERT_TRUE(c.error.empty()) << c.error;
    EXPECT_EQ(c.clipped_glyphs, 1);  // J pokes out on the left
    const toolkit::Font font = font_of(c);
    for (const testing_support::HandGlyph& g : hand_.glyphs) {
        const Drawn d = draw(font, g.code);
        EXPECT_EQ(d.advance, g.advance) << char(g.code);
        EXPECT_EQ(d.height, hand_.ascent + hand_.descent) << char(g.code);
        Pixels expected = testing_support::cell_pixels(hand_, g);
        // The expected pixels are sorted by (y, x) to match the scan order in draw.
        std::sort(expected.begin(), expected.end(), [](auto a, auto b) { return std::pair(a.second, a.first) < std::pair(b.second, b.first); });
        EXPECT_EQ(d.pixels, expected) << char(g.code);
    }
}

TEST_F(HandDrawnBdf, MissingAndOutOfRangeCodesAreBlankAtTheDefaultWidth) {
    const cli::FontConversion c = cli::convert_bitmap_font(bytes_of(bdf_text(hand_)), {});
    ASSERT_TRUE(c.error.empty()) << c.error;
    // 95 counts codes 32 through 126, so every code in that span without a hand-drawn glyph is
    // counted as missing.
    EXPECT_EQ(c.missing_codes, 95 - int(hand_.glyphs.size()));
    const toolkit::Font font = font_of(c);
    // 'B' and '~' lie in the range but have no glyph in the hand font, while 1, 31 and 127 lie
    // outside the range.
    for (int code : {int('B'), int('~'), 1, 31, 127}) {
        const Drawn d = draw(font, code);
        EXPECT_EQ(d.advance, hand_.average_width) << code;
        EXPECT_EQ(d.height, hand_.ascent + hand_.descent) << code;
        EXPECT_TRUE(d.pixels.empty()) << code;
    }
}

TEST_F(HandDrawnBdf, OnlyTheRangeIsConverted) {
    // With the range set to 65..80, only 'A' through 'P' are converted, and 'Q' (81) falls back to
    // a blank glyph at the average width.
    const cli::FontConversion c = cli::convert_bitmap_font(bytes_of(bdf_text(hand_)), {65, 80, std::nullopt});
    ASSERT_TRUE(c.error.empty()) << c.error;
    const toolkit::Font font = font_of(c);
    EXPECT_EQ(draw(font, 'A').advance, 6);
    EXPECT_EQ(draw(font, 'M').advance, 11);
    EXPECT_TRUE(draw(font, 'Q').pixels.empty());
    EXPECT_EQ(draw(font, 'Q').advance, hand_.average_width);
}

struct Refusal {
    const char* name;
    std::string file;
    cli::FontConversionOptions options;
    const char* error_start;
};

// gtest prints a Refusal by its name alone instead of dumping its fields.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class FontRefused : public ::testing::TestWithParam<Refusal> {};

TEST_P(FontRefused, WithItsReason) {
    std::vector<std::uint8_t> bytes = bytes_of(GetParam().file);
    // "dejavu" is a marker, not font bytes: it is replaced by an installed outline font's file.
    if (GetParam().file == "dejavu") {
        bytes = peer_tools::read_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        if (bytes.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    const cli::FontConversion c = cli::convert_bitmap_font(bytes, GetParam().options);
    EXPECT_TRUE(c.bytes.empty());
    EXPECT_TRUE(c.error.starts_with(GetParam().error_start)) << c.error;
}

// The hand font's BDF text is built once, at namespace scope, so the instantiation's values can
// use it.
const std::string hand_bdf = testing_support::bdf_text(testing_support::hand_font());

// First greater than last gets the same message as a code past 127, and size 12 is refused because
// the hand font has only a 9-pixel strike.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontRefused,
    ::testing::Values(Refusal{"OutlineFont", "dejavu", {}, "an outline font without bitmaps"},
                      Refusal{"NotAFont", "hello, world", {}, "not a font FreeType can read"},
                      Refusal{"EmptyFile", "", {}, "not a font FreeType can read"},
                      Refusal{"CodesBeyond127", hand_bdf, {32, 128, std::nullopt}, "the codes must lie in 0..127"},
                      Refusal{"FirstAfterLast", hand_bdf, {70, 60, std::nullopt}, "the codes must lie in 0..127"},
                      Refusal{"NoStrikeOfThatSize", hand_bdf, {32, 126, 12}, "no bitmaps of that size; the font has 9"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fonts from Debian's packages, where they are installed.
std::vector<std::uint8_t> installed(const std::string& path) {
    return std::filesystem::exists(path) ? peer_tools::read_bytes(path) : std::vector<std::uint8_t>{};
}

TEST(InstalledFonts, MiscFixedPcfIsSixByThirteen) {
    const auto bytes = installed("/usr/share/fonts/X11/misc/6x13.pcf.gz");
    if (bytes.empty()) GTEST_SKIP() << "xfonts-base is not installed";
    // This test is outside the fixture, so it sets up the test platform itself before drawing.
    testing_support::use_test_platform();
    const cli::FontConversion c = cli::convert_bitmap_font(bytes, {});
    ASSERT_TRUE(c.error.empty()) << c.error;
    EXPECT_EQ(c.missing_codes, 0);
    const toolkit::Font font = font_of(c);
    for (int code = 32; code <= 126; ++code) {
        const Drawn d = draw(font, code);
        EXPECT_EQ(d.advance, 6) << code;
        EXPECT_EQ(d.height, 13) << code;
        // Every printable code except the space must set at least one pixel.
        EXPECT_EQ(d.pixels.empty(), code == ' ') << code;
    }
}

TEST(InstalledFonts, OpenTypeBitmapStrikeIsChosenBySize) {
    const auto bytes = installed("/usr/share/fonts/opentype/terminus/terminus-normal.otb");
    if (bytes.empty()) GTEST_SKIP() << "fonts-terminus-otb is not installed";
    testing_support::use_test_platform();
    // The third option picks the 16-pixel strike out of the OpenType file's bitmap sizes.
    const cli::FontConversion c = cli::convert_bitmap_font(bytes, {32, 126, 16});
    ASSERT_TRUE(c.error.empty()) << c.error;
    const Drawn d = draw(font_of(c), 'W');
    EXPECT_EQ(d.advance, 8);
    EXPECT_EQ(d.height, 16);
    EXPECT_FALSE(d.pixels.empty());
}

}  // namespace

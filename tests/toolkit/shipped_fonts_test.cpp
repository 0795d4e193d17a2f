// The fonts we ship, as the font loader and text_char see them, and the generator that
// turns their text art into .zft files: the exact layout it writes and the art it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/test_platform.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace {

namespace fs = std::filesystem;
using std::string;

const fs::path build_dir = BRIMLO_BUILD_DIR;

// --- The shipped fonts -----------------------------------------------------------------

// What one character draws at (origin, origin) in style 0 on a cleared screen.
struct Drawn {
    int advance = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // the set pixels' screen indices, in order
    bool outside_cell = false;         // a pixel left of, above, right of or below its cell
};

constexpr int origin = 40;

Drawn draw_character(int code, const toolkit::Font& font) {
    toolkit::clear_surface(0);
    const char one[2] = {static_cast<char>(code), '\0'};
    Drawn d;
    d.height = toolkit::text_height(one, &font);
    d.advance = toolkit::text_char(one[0], origin, origin, &font);
    const std::uint8_t* screen = toolkit::screen_pixels();
    for (int y = 0; y < toolkit::screen_height; ++y)
        for (int x = 0; x < toolkit::screen_width; ++x) {
            if (screen[y * toolkit::screen_width + x] == 0) continue;
            d.pixels.push_back(static_cast<std::uint8_t>(x - origin));
            d.pixels.push_back(static_cast<std::uint8_t>(y - origin));
            if (x < origin || y < origin || x >= origin + d.advance || y >= origin + d.height) d.outside_cell = true;
        }
    return d;
}

struct ShippedFont {
    const char* file;
    int height;
};

void PrintTo(const ShippedFont& f, std::ostream* os) { *os << f.file; }

class Shipped : public ::testing::TestWithParam<ShippedFont> {
protected:
    void SetUp() override {
        testing_support::use_test_platform();
        toolkit::set_text_style(0);
        toolkit::set_text_fg(1);
        font_ = toolkit::load_font((build_dir / GetParam().file).string());
        ASSERT_TRUE(font_) << GetParam().file << " does not load";
    }

    toolkit::FontPtr font_;
};

// Every printable character has a glyph of the line's height that stays inside its own
// cell, so Backspace erases it whole and neighbours never touch; only the space is blank.
TEST_P(Shipped, PrintableCharactersHaveSaneGlyphs) {
    for (int code = 32; code <= 126; ++code) {
        const Drawn d = draw_character(code, *font_);
        EXPECT_EQ(d.height, GetParam().height) << "code " << code;
        EXPECT_GT(d.advance, 0) << "code " << code;
        EXPECT_LE(d.advance, 72) << "code " << code;
        EXPECT_FALSE(d.outside_cell) << "code " << code;
        EXPECT_EQ(d.pixels.empty(), code == ' ') << "code " << code;
    }
}

TEST_P(Shipped, NoTwoCharactersLookAlike) {
    std::map<std::vector<std::uint8_t>, int> seen;
    for (int code = 33; code <= 126; ++code) {
        const auto [it, fresh] = seen.emplace(draw_character(code, *font_).pixels, code);
        EXPECT_TRUE(fresh) << char(code) << " looks like " << char(it->second);
    }
}

// Codes without art share the space's glyph: they advance the pen and draw nothing.
TEST_P(Shipped, CodesWithoutArtActAsSpace) {
    const Drawn space = draw_character(' ', *font_);
    for (int code : {1, 9, 13, 27, 31, 127}) {
        const Drawn d = draw_character(code, *font_);
        EXPECT_EQ(d.advance, space.advance) << "code " << code;
        EXPECT_EQ(d.height, space.height) << "code " << code;
        EXPECT_TRUE(d.pixels.empty()) << "code " << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, Shipped, ::testing::Values(ShippedFont{"sans.zft", 10}, ShippedFont{"large.zft", 20}),
                         [](const auto& info) { return fs::path(info.param.file).stem().string(); });

TEST(ShippedSans, IsProportional) {
    testing_support::use_test_platform();
    const auto font = toolkit::load_font((build_dir / "sans.zft").string());
    ASSERT_TRUE(font);
    EXPECT_LT(draw_character('i', *font).advance, draw_character('n', *font).advance);
    EXPECT_LT(draw_character('n', *font).advance, draw_character('M', *font).advance);
}

// --- The generator ---------------------------------------------------------------------

class MakeFont : public ::testing::Test {
protected:
    void SetUp() override {
        string pattern = (fs::temp_directory_path() / "brimlo-font-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Runs make_font on `art`; the exit status, with its standard error in `error_`.
    int make(const string& art) {
        std::ofstream(art_path()) << art;
        const string command = (build_dir / "tools" / "make_font").string() + " " + art_path().string() + " " +
                               out_path().string() + " 2>" + (dir_ / "error.txt").string();
        const int raw = std::system(command.c_str());
        std::ifstream in(dir_ / "error.txt");
        error_.assign(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    fs::path art_path() const { return dir_ / "art.txt"; }
    fs::path out_path() const { return dir_ / "out.zft"; }

    fs::path dir_;
    string error_;
};

std::vector<std::uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A space and a two-byte-wide A: the header, the table with every code but A on the
// space's record, the records in code order.
TEST_F(MakeFont, WritesTheFontLayout) {
    ASSERT_EQ(make("// two glyphs\nheight 2\n\nglyph 32 3\n.\n.\n\nglyph 'A' 9\n#.......#\n.#######.\n"), 0) << error_;
    std::vector<std::uint8_t> expected{'B', 'r', 'i', 'm', 'l', 'o', ' ', 'f', 'o', 'n', 't', ' ', '1', '.', '0', 17, 0};
    for (int code = 0; code < 128; ++code) {
        expected.push_back(code == 'A' ? 23 : 17);
        expected.push_back(1);
    }
    for (std::uint8_t b : {3, 0, 2, 0, 0x00, 0x00}) expected.push_back(b);
    for (std::uint8_t b : {9, 0, 2, 0, 0x80, 0x80, 0x7F, 0x00}) expected.push_back(b);
    EXPECT_EQ(read_bytes(out_path()), expected);

    testing_support::use_test_platform();
    const auto font = toolkit::load_font(out_path().string());
    ASSERT_TRUE(font);
    toolkit::set_text_style(0);
    const Drawn a = draw_character('A', *font);
    EXPECT_EQ(a.advance, 9);
    EXPECT_EQ(a.pixels, (std::vector<std::uint8_t>{0, 0, 8, 0, 1, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6, 1, 7, 1}));
}

struct RefusedArt {
    const char* name;
    const char* art;
    int line;  // the line the message names
};

void PrintTo(const RefusedArt& c, std::ostream* os) { *os << c.name; }

class MakeFontRefuses : public MakeFont, public ::testing::WithParamInterface<RefusedArt> {};

TEST_P(MakeFontRefuses, MalformedArtWithItsLineAndNoOutput) {
    EXPECT_EQ(make(GetParam().art), 1);
    EXPECT_EQ(error_.rfind(art_path().string() + ":" + std::to_string(GetParam().line) + ": ", 0), 0u) << error_;
    EXPECT_FALSE(fs::exists(out_path()));
}

INSTANTIATE_TEST_SUITE_P(
    Art, MakeFontRefuses,
    ::testing::Values(RefusedArt{"RaggedRows", "height 2\nglyph 32 3\n..\n.\n", 4},
                      RefusedArt{"RowWiderThanWidth", "height 1\nglyph 32 1\n..\n", 3},
                      RefusedArt{"UnknownCharacter", "height 1\nglyph 32 2\n.x\n", 3},
                      RefusedArt{"DuplicateCode", "height 1\nglyph 32 1\n.\n\nglyph ' ' 1\n.\n", 5},
                      RefusedArt{"TooFewRows", "height 2\nglyph 32 1\n.\n\nglyph 'A' 1\n#\n#\n", 4},
                      RefusedArt{"TooManyRows", "height 1\nglyph 32 1\n.\n.\n", 4},
                      RefusedArt{"NoSpace", "height 1\nglyph 'A' 1\n#\n", 3},
                      RefusedArt{"GlyphBeforeHeight", "glyph 32 1\n.\n", 1},
                      RefusedArt{"HeightTwice", "height 1\nheight 1\n", 2},
                      RefusedArt{"WidthBeyondNineBytes", "height 1\nglyph 32 73\n.\n", 2},
                      RefusedArt{"CodeBeyond127", "height 1\nglyph 128 1\n.\n", 2},
                      RefusedArt{"UnknownLine", "height 1\nwidth 3\n", 2}),
    [](const auto& info) { return string(info.param.name); });

}  // namespace

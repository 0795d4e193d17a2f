// The text menu end to end: typing onto the picture in the ROM font and in the fonts we
// ship, Backspace and Enter, choosing and keeping fonts, refused font files, and presses
// that must act only once. The picture is read back by opening Type Text again, which
// shows it before the press that would start typing.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/editor_run.h"
#include "tests/support/hand_drawn_bdf.h"
#include "tests/support/test_platform.h"
#include "toolkit/text.h"
#include "toolkit/video.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using std::string;
using testing_support::RgbImage;

// --- Script pieces -------------------------------------------------------------------

const string open_menu = "key t\n";
const string load_font_button = "click 150 95\n";
const string default_font_button = "click 150 110\n";
const string type_text_button = "click 150 125\n";
const string exit_button = "click 150 140\n";
const string failure_beep = "200 200\n";

string load_font(const string& name) { return load_font_button + "click 100 5\ntype " + name + "\nkey Enter\n"; }

// Type Text, a press at (x, y), the keys, Escape.
string type_at(int x, int y, const string& keys) {
    return type_text_button + "click " + std::to_string(x) + " " + std::to_string(y) + "\n" + keys + "key Esc\n";
}

// Opens the menu afresh and snapshots the picture that Type Text shows, then leaves
// without typing.
string snapshot_picture(const string& file) {
    return open_menu + type_text_button + "wait 10\nsnapshot " + file + "\nclick right 10 10\n" + exit_button;
}


string repeat(const string& s, int n) {
    string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// --- Expected pictures -------------------------------------------------------------------

struct Piece {
    int x;
    int y;
    const char* text;
};

fs::path shipped(const string& font) { return fs::path(BRIMLO_BUILD_DIR) / font; }

// A black picture with the pieces drawn in `color`, as the toolkit draws them: typing uses
// the same text_char.
std::vector<std::uint8_t> expected_picture(const string& font_file, const std::vector<Piece>& pieces,
                                           std::uint8_t color = 1) {
    testing_support::use_test_platform();
    toolkit::clear_surface(0);
    toolkit::FontPtr font;
    if (!font_file.empty()) {
        font = toolkit::load_font(shipped(font_file).string());
        EXPECT_TRUE(font) << font_file;
    }
    toolkit::set_text_fg(color);
    toolkit::set_text_style(0);
    for (const Piece& p : pieces)
        toolkit::text_out(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), p.text, font.get());
    const std::uint8_t* screen = toolkit::screen_pixels();
    return std::vector<std::uint8_t>(screen, screen + toolkit::screen_bytes);
}

// Compares a snapshot with the expected palette indices; names the first pixels that differ.
void expect_picture(const RgbImage& shot, const std::vector<std::uint8_t>& expected) {
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int index = expected[std::size_t(y * 320 + x)];
            if (shot.at(x, y) == start_color(index)) continue;
            if (++wrong <= 5) first << " (" << x << ", " << y << ") wants colour " << index;
        }
    EXPECT_EQ(wrong, 0) << "pixels differ, first at" << first.str();
}

void copy_shipped_font(const EditorRun& run, const string& font, const string& as) {
    std::error_code ec;
    fs::copy_file(shipped(font), run.file(as), ec);
    ASSERT_FALSE(ec) << font << ": " << ec.message();
}

// --- Typing ------------------------------------------------------------------------------

struct TypingCase {
    const char* name;
    const char* font;  // a shipped font, or "" for the ROM font
    string keys;
    std::vector<Piece> typed;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public ::testing::TestWithParam<TypingCase> {};

TEST_P(Typing, TextLandsInThePicture) {
    const TypingCase& c = GetParam();
    // The fonts converted from Debian's packages are left out when a package is missing.
    if (*c.font && !fs::exists(shipped(c.font))) GTEST_SKIP() << c.font << " was not built";
    EditorRun run;
    string body = open_menu;
    if (*c.font) {
        copy_shipped_font(run, c.font, c.font);
        body += load_font(c.font);
    }
    body += type_at(100, 50, c.keys) + exit_button + snapshot_picture("picture.png");
    const RunResult r = run.run(session(body));
    ASSERT_EQ(r.status, 0) << r.error;
    expect_picture(run.snapshot("picture.png"), expected_picture(c.font, c.typed));
}

const string line_beyond_the_record = "type " + string(165, 'a') + "\n" + repeat("key Backspace\n", 160);

INSTANTIATE_TEST_SUITE_P(
    TextMenu, Typing,
    ::testing::Values(
        // Letters are typed as capitals, eight pixels apart in the ROM font.
        TypingCase{"RomLetters", "", "type ab\n", {{100, 50, "AB"}}},
        TypingCase{"BackspaceErasesTheLastCharacter", "", "type abc\nkey Backspace\n", {{100, 50, "AB"}}},
        TypingCase{"BackspaceStopsAtTheLineStart", "", "type ab\n" + repeat("key Backspace\n", 3) + "type c\n",
                   {{100, 50, "C"}}},
        TypingCase{"EnterGoesDownByTheFirstCharactersHeight", "", "type a\nkey Enter\ntype b\n",
                   {{100, 50, "A"}, {100, 58, "B"}}},
        TypingCase{"EnterOnAnEmptyLineGoesDownEight", "", "key Enter\nkey Enter\ntype a\n", {{100, 66, "A"}}},
        TypingCase{"BackspaceRightAfterEnterDoesNothing", "", "type a\nkey Enter\nkey Backspace\ntype b\n",
                   {{100, 50, "A"}, {100, 58, "B"}}},
        // An extended key types the character of its scan code: Left is 75, "K".
        TypingCase{"ExtendedKeyTypesItsScanCode", "", "key Left\n", {{100, 50, "K"}}},
        TypingCase{"ControlCodesAreIgnored", "", "key Tab\ntype a\n", {{100, 50, "A"}}},
        // Only 160 characters of a line are typed, so 160 Backspaces take all of them back.
        TypingCase{"CharactersBeyond160AreIgnored", "", line_beyond_the_record + "type b\n", {{100, 50, "B"}}},
        TypingCase{"SansLetters", "sans.zft", "type ab\n", {{100, 50, "AB"}}},
        TypingCase{"SansBackspace", "sans.zft", "type awm\nkey Backspace\n", {{100, 50, "AW"}}},
        TypingCase{"SansEnter", "sans.zft", "type a\nkey Enter\ntype b\n", {{100, 50, "A"}, {100, 60, "B"}}},
        TypingCase{"LargeLetters", "large.zft", "type ab\nkey Enter\ntype c\n", {{100, 50, "AB"}, {100, 70, "C"}}},
        // Fonts converted at build time by brimlo-tool from xfonts-base and xfonts-75dpi.
        TypingCase{"Fixed13Letters", "fixed13.zft", "type ab\nkey Enter\ntype c{\n", {{100, 50, "AB"}, {100, 63, "C{"}}},
        TypingCase{"Helv10Backspace", "helv10.zft", "type wim\nkey Backspace\nkey Enter\ntype q\n",
                   {{100, 50, "WI"}, {100, 62, "Q"}}}),
    [](const auto& info) { return string(info.param.name); });

TEST(TextMenu, TypesInTheLeftColour) {
    EditorRun run;
    // The palette grid's cell of colour 4.
    const RunResult r = run.run(session("click 19 134\n" + open_menu + type_at(30, 20, "type hi\n") + exit_button +
                                        snapshot_picture("picture.png")));
    ASSERT_EQ(r.status, 0) << r.error;
    expect_picture(run.snapshot("picture.png"), expected_picture("", {{30, 20, "HI"}}, 4));
}

TEST(TextMenu, RightPressAfterTypeTextTypesNothing) {
    EditorRun run;
    const string refused_press = "click right 100 50\nwait 10\nsnapshot menu.png\n";
    const RunResult r =
        run.run(session(open_menu + type_text_button + refused_press + exit_button + snapshot_picture("picture.png")));
    ASSERT_EQ(r.status, 0) << r.error;
    expect_picture(run.snapshot("picture.png"), expected_picture("", {}));
    // The menu is back over the editor screen.
    EXPECT_EQ(run.snapshot("menu.png").at(75, 70), start_color(253));
}

TEST(TextMenu, MenuShowsItsPanelButtonsAndLabels) {
    EditorRun run;
    const RunResult r = run.run(session(open_menu + "wait 10\nsnapshot menu.png\n" + exit_button));
    ASSERT_EQ(r.status, 0) << r.error;
    const RgbImage shot = run.snapshot("menu.png");
    // Bevelled boxes: light top-left, dark bottom-right, a black outline.
    for (auto [x1, y1, x2, y2] : {std::array{75, 70, 245, 150}, std::array{90, 90, 230, 100},
                                  std::array{90, 105, 230, 115}, std::array{90, 120, 230, 130},
                                  std::array{90, 135, 230, 145}}) {
        EXPECT_EQ(shot.at(x1, y1), start_color(253));
        EXPECT_EQ(shot.at(x2, y2), start_color(255));
        EXPECT_EQ(shot.at(x1 - 1, y1 - 1), start_color(0));
    }
    // Each label in colour 253 on the box's 254, in the ROM font.
    const std::vector<Piece> labels{{110, 76, "  Text Menu"}, {110, 92, "  Load Font"}, {115, 107, "Default Font"},
                                    {119, 122, " Type Text"}, {119, 137, "   Exit"}};
    const std::vector<std::uint8_t> glyphs = expected_picture("", labels);
    for (const Piece& p : labels)
        for (int y = p.y; y < p.y + 8; ++y)
            for (int x = p.x; x < p.x + 8 * int(string(p.text).size()); ++x)
                ASSERT_EQ(shot.at(x, y), start_color(glyphs[std::size_t(y * 320 + x)] ? 253 : 254))
                    << p.text << " at " << x << ", " << y;
}

// --- Fonts -------------------------------------------------------------------------------

TEST(TextMenu, FontIsKeptBetweenOpenings) {
    EditorRun run;
    copy_shipped_font(run, "sans.zft", "sans.zft");
    const RunResult r = run.run(session(open_menu + load_font("sans.zft") + exit_button + open_menu +
                                        type_at(100, 50, "type ab\n") + exit_button + snapshot_picture("picture.png")));
    ASSERT_EQ(r.status, 0) << r.error;
    expect_picture(run.snapshot("picture.png"), expected_picture("sans.zft", {{100, 50, "AB"}}));
}

TEST(TextMenu, DefaultFontGoesBackToTheRomFont) {
    EditorRun run;
    copy_shipped_font(run, "sans.zft", "sans.zft");
    const RunResult r = run.run(session(open_menu + load_font("sans.zft") + default_font_button +
                                        type_at(100, 50, "type ab\n") + exit_button + snapshot_picture("picture.png")));
    ASSERT_EQ(r.status, 0) << r.error;
    expect_picture(run.snapshot("picture.png"), expected_picture("", {{100, 50, "AB"}}));
}

// A file that cannot be a font beeps and leaves the loaded font in place.
struct RefusedFontCase {
    const char* name;
    std::vector<char> bytes;  // written as bad.zft unless empty
};

void PrintTo(const RefusedFontCase& c, std::ostream* os) { *os << c.name; }

class RefusedFont : public ::testing::TestWithParam<RefusedFontCase> {};

TEST_P(RefusedFont, BeepsAndKeepsTheCurrentFont) {
    EditorRun run;
    copy_shipped_font(run, "sans.zft", "sans.zft");
    const std::vector<char>& bytes = GetParam().bytes;
    if (!bytes.empty())
        std::ofstream(run.file("bad.zft"), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    const RunResult r = run.run(session(open_menu + load_font("sans.zft") + load_font("bad.zft") +
                                        type_at(100, 50, "type ab\n") + exit_button + snapshot_picture("picture.png")));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_NE(r.tones.find(failure_beep), string::npos) << r.tones;
    expect_picture(run.snapshot("picture.png"), expected_picture("sans.zft", {{100, 50, "AB"}}));
}

INSTANTIATE_TEST_SUITE_P(TextMenu, RefusedFont,
                         ::testing::Values(RefusedFontCase{"Missing", {}},
                                           // Every offset is 0: every glyph is 0 x 0.
                                           RefusedFontCase{"NoGlyphs", std::vector<char>(300, 0)},
                                           RefusedFontCase{"TooShortForATable", {'a', 'b', 'c'}}),
                         [](const auto& info) { return string(info.param.name); });

// A BDF font drawn by hand, converted by brimlo-tool, draws exactly its own bits: every
// glyph at its advance, placed by its offsets in the cell; a code it lacks is a blank of
// its average width.
TEST(TextMenu, BdfConvertedByBrimloToolDrawsItsOwnBits) {
    EditorRun run;
    const testing_support::HandFont hand = testing_support::hand_font();
    std::ofstream(run.file("hand.bdf")) << testing_support::bdf_text(hand);
    const string convert = string(BRIMLO_TOOL_BINARY) + " font " + run.file("hand.bdf").string() + " " +
                           run.file("hand.zft").string();
    ASSERT_EQ(std::system(convert.c_str()), 0) << convert;
    const string typed = "AQ.MJ B";
    const RunResult r = run.run(session(open_menu + load_font("hand.zft") + type_at(100, 50, "type " + typed + "\n") +
                                        exit_button + snapshot_picture("picture.png")));
    ASSERT_EQ(r.status, 0) << r.error;

    std::vector<std::uint8_t> expected(toolkit::screen_bytes, 0);
    int x = 100;
    for (char c : typed) {
        int advance = hand.average_width;
        for (const testing_support::HandGlyph& g : hand.glyphs) {
            if (g.code != c) continue;
            advance = g.advance;
            for (const auto& [cx, cy] : testing_support::cell_pixels(hand, g)) expected[std::size_t((50 + cy) * 320 + x + cx)] = 1;
        }
        x += advance;
    }
    expect_picture(run.snapshot("picture.png"), expected);
}

// --- Presses that act once -----------------------------------------------------------------

// Twelve copies of the font fill the selector's rows 2..13, so the row under the Exit
// button (y 136) is a font whatever order the directory lists them in. The press is held
// while the menu comes back under it.
TEST(TextMenu, HeldPressThatChoseAFileDoesNotReachTheButtonUnderIt) {
    EditorRun run;
    for (int i = 0; i < 12; ++i) copy_shipped_font(run, "sans.zft", "font" + std::to_string(10 + i) + ".zft");
    const RunResult r = run.run(session(open_menu + load_font_button + "move 150 136\ndown\nwait 50\nup\n" +
                                        type_at(100, 50, "type ab\n") + exit_button + snapshot_picture("picture.png")));
    ASSERT_EQ(r.status, 0) << r.error;
    expect_picture(run.snapshot("picture.png"), expected_picture("sans.zft", {{100, 50, "AB"}}));
}

// The press that starts typing lies on the Exit button and is still held when typing ends.
TEST(TextMenu, HeldPressThatStartedTypingDoesNotExit) {
    EditorRun run;
    const string held_while_typing = "move 150 140\ndown\ntype ab\nkey Esc\nwait 50\nup\n";
    const RunResult r = run.run(session(open_menu + type_text_button + held_while_typing + type_at(100, 50, "type c\n") +
                                        exit_button + snapshot_picture("picture.png")));
    ASSERT_EQ(r.status, 0) << r.error;
    expect_picture(run.snapshot("picture.png"), expected_picture("", {{150, 140, "AB"}, {100, 50, "C"}}));
}

// --- Without a picture screen ------------------------------------------------------------

// The text is typed on the screen as it is, Backspace cannot erase it, and it is gone once
// the editor screen comes back.
TEST(TextMenu, WithoutPictureScreenTextShowsButIsNotKept) {
    EditorRun run;
    const RunResult r = run.run(session(open_menu + type_text_button + "click 60 50\ntype ab\nkey Backspace\nwait 10\n" +
                                        "snapshot typing.png\nkey Esc\n" + exit_button + "wait 10\nsnapshot after.png\n"),
                                {"1", "0", "1"});
    ASSERT_EQ(r.status, 0) << r.error;
    const std::vector<std::uint8_t> ab = expected_picture("", {{60, 50, "AB"}});
    const RgbImage typing = run.snapshot("typing.png");
    const RgbImage after = run.snapshot("after.png");
    // Row 50 may hold the blinking cursor; the rows below show both letters.
    for (int y = 51; y < 58; ++y)
        for (int x = 60; x < 76; ++x) {
            const bool set = ab[std::size_t(y * 320 + x)] != 0;
            EXPECT_EQ(typing.at(x, y), start_color(set ? 1 : 0)) << x << ", " << y;
            EXPECT_EQ(after.at(x, y), start_color(0)) << x << ", " << y;
        }
}

}  // namespace
}  // namespace e2e

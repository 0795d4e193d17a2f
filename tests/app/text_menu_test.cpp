// Typing with a font whose glyphs differ in height: Enter moves by the line's first
// character, and Backspace puts back the picture under the character's own box.
#include "app/text_menu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/editor.h"
#include "tests/support/test_platform.h"
#include "toolkit/input.h"
#include "toolkit/video.h"

namespace app {
namespace {

struct Glyph {
    char code;
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t row;  // every row alike, one byte wide
};

// A font file: the space 2 x 1 and blank, A a solid 3 x 2 block, B a solid 5 x 6 block.
toolkit::FontPtr blocks_font() {
    std::vector<std::uint8_t> bytes(15, ' ');
    const auto word = [&bytes](std::size_t at, std::size_t value) {
        bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    bytes.resize(17 + 256);
    word(15, 17);
    for (const Glyph& g : {Glyph{' ', 2, 1, 0x00}, Glyph{'A', 3, 2, 0xE0}, Glyph{'B', 5, 6, 0xF8}}) {
        const std::size_t record = bytes.size();
        for (int code = 0; code < 128; ++code)
            if (code == g.code || (g.code == ' ' && code != 'A' && code != 'B')) word(17 + 2 * std::size_t(code), record);
        bytes.resize(record + 4);
        word(record, g.width);
        word(record + 2, g.height);
        bytes.insert(bytes.end(), g.height, g.row);
    }
    return std::make_unique<toolkit::Font>(toolkit::Font{bytes});
}

class TypeText : public ::testing::Test {
protected:
    // Types `keys` with the pen at (10, 10) in colour 1 over a screen of colour 0 and a
    // picture of colour `picture_color`.
    void type(const char* keys, std::uint8_t picture_color) {
        testing_support::use_test_platform(keys);
        reset_editor();
        reset_text_menu();
        text_menu_state().current_font = blocks_font();
        editor().picture_screen = toolkit::make_block(320, 200);
        std::memset(editor().picture_screen->pixels(), picture_color, toolkit::screen_bytes);
        toolkit::clear_surface(0);
        toolkit::set_text_fg(1);
        toolkit::set_text_style(0);
        toolkit::mouse().mouse_x = 10;
        toolkit::mouse().mouse_y = 10;
        type_text();
        expected_.assign(toolkit::screen_bytes, 0);
    }

    // Inclusive corners, as copy_region takes them.
    void expect_box(int x1, int y1, int x2, int y2, std::uint8_t color) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) expected_[std::size_t(y * 320 + x)] = color;
    }

    void check_screen() const {
        const std::uint8_t* screen = toolkit::screen_pixels();
        std::ostringstream first;
        int wrong = 0;
        for (std::size_t i = 0; i < expected_.size(); ++i)
            if (screen[i] != expected_[i] && ++wrong <= 5)
                first << " (" << i % 320 << ", " << i / 320 << ") is " << int(screen[i]) << " not " << int(expected_[i]);
        EXPECT_EQ(wrong, 0) << first.str();
    }

    std::vector<std::uint8_t> expected_;
};

TEST_F(TypeText, EnterMovesDownByTheFirstCharactersHeightNotTheTallest) {
    type("type ab\nkey Enter\ntype b\nkey Esc\n", 0);
    expect_box(10, 10, 12, 11, 1);  // A
    expect_box(13, 10, 17, 15, 1);  // B beside it, taller
    expect_box(10, 12, 14, 17, 1);  // B on the next line, two rows down
    check_screen();
}

TEST_F(TypeText, BackspaceRestoresThePictureFromThePenToAdvanceAndHeight) {
    type("type ab\nkey Backspace\nkey Esc\n", 9);
    expect_box(10, 10, 12, 11, 1);
    expect_box(13, 10, 18, 16, 9);
    check_screen();
}

TEST_F(TypeText, TypingResumesWhereBackspaceLeftThePen) {
    type("type ab\nkey Backspace\ntype a\nkey Esc\n", 0);
    expect_box(10, 10, 15, 11, 1);
    check_screen();
}

}  // namespace
}  // namespace app

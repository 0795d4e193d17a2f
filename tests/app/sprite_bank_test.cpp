// Trim with the frame's corner inside or beyond the sprite, and the thumbnails, slot number
// and knob position around the ends of the bank.
#include "app/sprite_bank.h"

#include <gtest/gtest.h>

#include <string>

#include "app/bank.h"
#include "app/editor.h"
#include "app/work_sprite.h"
#include "tests/support/test_platform.h"
#include "toolkit/rom_font.h"
#include "toolkit/video.h"

namespace {

using toolkit::BlockPtr;

class SpriteBank : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::use_test_platform();
        app::reset_bank();
        app::reset_work_sprite();
        app::reset_editor();
    }
    void TearDown() override { formats::free_sprites(app::bank().sprites); }
};

std::uint8_t screen_at(int x, int y) { return toolkit::screen_pixels()[y * toolkit::screen_width + x]; }

// A sprite of colour 0 with `color` at the given pixels.
BlockPtr sprite(int width, int height, std::initializer_list<std::pair<int, int>> pixels, std::uint8_t color = 1) {
    BlockPtr b = toolkit::make_block(width, height);
    for (const auto& [x, y] : pixels) b->pixels()[y * width + x] = color;
    return b;
}

void set_frame(int left, int top) {
    app::work_sprite().frame_left = static_cast<std::int16_t>(left);
    app::work_sprite().frame_top = static_cast<std::int16_t>(top);
}

TEST_F(SpriteBank, TrimKeepsThePartFromTheFramesTopLeftToTheLastNonEmptyRowAndColumn) {
    const struct {
        int frame_left, frame_top;
        int width, height;  // of the trimmed sprite
        int x, y;           // where the pixel at (4, 9) lands in it
    } cases[] = {
        {1, 1, 5, 10, 4, 9},
        // The frame's corner at (3, 3) also cuts the first two rows and columns.
        {3, 3, 3, 8, 2, 7},
        // A corner beyond the last non-empty column is taken corner-ordered: columns 5..20.
        {20, 1, 16, 10, 0, 9},
    };
    for (const auto& c : cases) {
        app::bank().sprites[7] = sprite(64, 64, {{4, 9}, {0, 0}});
        set_frame(c.frame_left, c.frame_top);
        app::trim_slot(7);
        app::order_frame_corners();
        const toolkit::Block* t = app::bank().sprites[7].get();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width(), c.width) << c.frame_left;
        EXPECT_EQ(t->height(), c.height) << c.frame_left;
        EXPECT_EQ(t->pixels()[c.y * c.width + c.x], 1) << c.frame_left;
        // The frame holds the trimmed sprite, its corners in order.
        EXPECT_EQ(app::frame_width(), c.width);
        EXPECT_EQ(app::frame_height(), c.height);
    }
}

TEST_F(SpriteBank, EverySlotOfATrimAllIsCutFromTheSameFrameCorner) {
    // The first sprite's trimmed right edge (5) lies left of the corner at column 20; the
    // second must still be cut from column 20, not from 5.
    app::bank().sprites[1] = sprite(64, 64, {{4, 9}});
    app::bank().sprites[2] = sprite(64, 64, {{30, 30}});
    set_frame(20, 1);
    app::trim_slot(1);
    app::trim_slot(2);
    EXPECT_EQ(app::bank().sprites[1]->width(), 16);
    EXPECT_EQ(app::bank().sprites[2]->width(), 12);
    EXPECT_EQ(app::bank().sprites[2]->height(), 31);
    EXPECT_EQ(app::bank().sprites[2]->pixels()[30 * 12 + 11], 1);
    app::order_frame_corners();
    EXPECT_EQ(app::work_sprite().frame_left, 20);
    EXPECT_EQ(app::work_sprite().frame_right, 31);
}

TEST_F(SpriteBank, TrimLeavesBlankAndOversizedSpritesAndTheWorkSpriteAlone) {
    app::bank().sprites[1] = sprite(10, 10, {});
    app::bank().sprites[2] = sprite(65, 10, {{1, 1}});
    app::bank().sprites[3] = sprite(10, 80, {{1, 1}});
    set_frame(2, 2);
    for (std::int16_t s = 1; s <= 4; ++s) app::trim_slot(s);
    EXPECT_EQ(app::bank().sprites[1]->width(), 10);
    EXPECT_EQ(app::bank().sprites[2]->width(), 65);
    EXPECT_EQ(app::bank().sprites[3]->height(), 80);
    EXPECT_EQ(app::bank().sprites[4], nullptr);
    EXPECT_EQ(app::work_sprite().frame_left, 2);
    EXPECT_EQ(app::work_sprite().frame_right, 64);
}

// The four cells of the slot number, as the digits and spaces they show.
std::string slot_number_shown() {
    std::string s;
    for (int cell = 0; cell < 4; ++cell) {
        toolkit::RomGlyph seen{};
        for (int row = 0; row < 8; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (screen_at(282 + 8 * cell + bit, 101 + row) == 1) seen[row] |= std::uint8_t(0x80 >> bit);
        char found = '#';
        for (char c : std::string(" 0123456789"))
            if (toolkit::rom_font()[std::size_t(c)] == seen) found = c;
        s += found;
    }
    return s;
}

bool box_is_blank(int left) {
    for (int y = 133; y <= 197; ++y)
        for (int x = left; x <= left + 64; ++x)
            if (screen_at(x, y) != 0) return false;
    return true;
}

TEST_F(SpriteBank, ThumbnailsSlotNumberAndKnobAtTheEndsOfTheBank) {
    toolkit::clear_surface(9);
    for (int s : {1, 2, 99, 999, 1000}) app::bank().sprites[s] = sprite(2, 2, {{0, 0}}, 7);
    // In this order: 99 after 100 must leave no third digit behind.
    const struct {
        int slot;
        const char* number;
        int slider_x;
        bool left_blank, right_blank;
    } cases[] = {
        {100, "100 ", 210, false, true}, {99, "99  ", 209, true, true},  {1, "1   ", 200, true, false},
        {9, "9   ", 200, true, true},    {10, "10  ", 201, true, true},  {1000, "1000", 300, false, true},
    };
    for (const auto& c : cases) {
        app::bank().current_slot = static_cast<std::int16_t>(c.slot);
        app::move_knob();
        app::draw_thumbnails();
        EXPECT_EQ(slot_number_shown(), c.number) << c.slot;
        EXPECT_EQ(app::bank().slider_x, c.slider_x) << c.slot;
        EXPECT_EQ(box_is_blank(120), c.left_blank) << c.slot;
        EXPECT_EQ(box_is_blank(252), c.right_blank) << c.slot;
    }
}

}  // namespace

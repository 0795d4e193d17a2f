// Copying ranges of bank slots: whole copies of any size that belong to their new slot,
// refusal of meeting ranges, and the destinations that run past slot 500.
#include "app/copy_sprites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/bank.h"
#include "tests/support/test_platform.h"
#include "toolkit/block.h"

namespace {

using toolkit::Block;
using toolkit::BlockPtr;

class CopySprites : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::use_test_platform();
        app::reset_bank();
        app::reset_copy_settings();
    }
    void TearDown() override { formats::free_sprites(app::bank().sprites); }
};

// A sprite whose pixels count up from `seed`, so that no two sprites of a test are alike.
BlockPtr sprite(int width, int height, int seed) {
    BlockPtr b = toolkit::make_block(width, height);
    for (std::size_t i = 0; i < b->pixel_count(); ++i) b->pixels()[i] = std::uint8_t(seed + i);
    return b;
}

const Block* slot(int s) { return app::bank().sprites[std::size_t(s)].get(); }

std::vector<std::uint8_t> bytes_of(int s) {
    const Block* b = slot(s);
    return b ? std::vector<std::uint8_t>(b->bytes().begin(), b->bytes().end()) : std::vector<std::uint8_t>{};
}

TEST_F(CopySprites, CopiesAreWholeAndBelongToTheirNewSlot) {
    auto& sprites = app::bank().sprites;
    // Sizes no sprite drawn in the editor has, up to the largest a sprite file holds.
    sprites[1] = sprite(320, 200, 1);
    sprites[2] = sprite(1, 1, 2);
    sprites[4] = sprite(100, 3, 4);
    sprites[13] = sprite(5, 5, 13);  // under the empty source slot 3
    const std::vector<std::uint8_t> first = bytes_of(1);

    ASSERT_TRUE(app::copy_sprite_range(1, 4, 11));
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(bytes_of(s + 10), bytes_of(s)) << s;
    EXPECT_EQ(slot(13), nullptr);
    EXPECT_EQ(bytes_of(1), first);
    EXPECT_NE(slot(11), slot(1));

    sprites[11]->pixels()[0] = 99;
    sprites[2]->pixels()[0] = 98;
    EXPECT_EQ(bytes_of(1), first);
    EXPECT_EQ(slot(12)->pixels()[0], 2);
}

TEST_F(CopySprites, RangesThatMeetAreRefusedAndChangeNothing) {
    const struct {
        int from, to, dest;
    } cases[] = {{1, 1, 1}, {1, 10, 5}, {10, 20, 1}, {400, 500, 450}, {5, 10, 1}, {1, 10, 10}};
    auto& sprites = app::bank().sprites;
    for (int s = 1; s <= 500; ++s) sprites[std::size_t(s)] = sprite(2, 2, s);
    for (const auto& c : cases) {
        EXPECT_FALSE(app::copy_sprite_range(std::int16_t(c.from), std::int16_t(c.to), std::int16_t(c.dest)))
            << c.from << ".." << c.to << " to " << c.dest;
        for (int s = 1; s <= 500; ++s) ASSERT_EQ(slot(s)->pixels()[0], std::uint8_t(s)) << s;
    }
    // Ranges next to each other do not meet.
    EXPECT_TRUE(app::copy_sprite_range(5, 10, 11));
    EXPECT_TRUE(app::copy_sprite_range(400, 500, 1));
    EXPECT_EQ(bytes_of(101), bytes_of(500));
}

TEST_F(CopySprites, DestinationsPastSlot500KeepTheirSprites) {
    auto& sprites = app::bank().sprites;
    for (int s = 1; s <= 100; ++s) sprites[std::size_t(s)] = sprite(3, 3, s);
    for (int s = 449; s <= 1000; ++s) sprites[std::size_t(s)] = sprite(1, 2, 7);
    ASSERT_TRUE(app::copy_sprite_range(1, 100, 450));
    EXPECT_EQ(bytes_of(449), bytes_of(1000));
    for (int s = 450; s <= 500; ++s) EXPECT_EQ(bytes_of(s), bytes_of(s - 449)) << s;
    for (int s = 501; s <= 1000; ++s) EXPECT_EQ(bytes_of(s), bytes_of(1000)) << s;
}

TEST_F(CopySprites, RangesOutsideTheDialogsSlotsAreRefused) {
    const struct {
        int from, to, dest;
    } cases[] = {{0, 3, 10}, {3, 501, 600}, {10, 5, 20}, {1, 3, 0}, {1, 3, 501}, {-5, -1, 10}};
    app::bank().sprites[1000] = sprite(2, 2, 1);
    for (const auto& c : cases)
        EXPECT_FALSE(app::copy_sprite_range(std::int16_t(c.from), std::int16_t(c.to), std::int16_t(c.dest)))
            << c.from << ".." << c.to << " to " << c.dest;
    EXPECT_NE(slot(1000), nullptr);
}

}  // namespace

// The undo history's memory: each step holds only what it changed, and a long run of large
// steps stays within the bound while the newest steps can still be undone and redone.
#include "app/undo_history.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/bank.h"
#include "app/editor.h"
#include "app/picture_screen.h"
#include "app/work_sprite.h"
#include "tests/support/test_platform.h"

namespace {

using toolkit::BlockPtr;

class UndoHistory : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::use_test_platform();
        app::reset_bank();
        app::reset_work_sprite();
        app::reset_editor();
        app::reset_picture_screen_state();
        app::editor().picture_screen = toolkit::make_block(320, 200);
    }
    void TearDown() override {
        formats::free_sprites(app::bank().sprites);
        app::editor().picture_screen.reset();
        app::start_undo_history();  // lets go of the copies of this case's work
    }
};

BlockPtr filled(int width, int height, std::uint8_t value) {
    BlockPtr b = toolkit::make_block(width, height);
    std::ranges::fill(b->pixel_span(), value);
    return b;
}

std::span<std::uint8_t> picture() { return app::editor().picture_screen->pixel_span(); }

TEST_F(UndoHistory, AStepHoldsOnlyThePartsItChanged) {
    for (int s = 1; s <= 1000; ++s) app::bank().sprites[std::size_t(s)] = filled(64, 64, 7);
    std::ranges::fill(picture(), 3);
    app::start_undo_history();
    const struct {
        const char* change;
        void (*apply)();
        std::size_t at_most;  // bytes the step may hold
    } cases[] = {
        {"one slot of a full bank", [] { app::bank().sprites[500] = filled(64, 64, 9); }, 5000},
        {"two rows of the picture", [] { std::fill_n(picture().begin() + 320 * 40 + 5, 400, 1); }, 1000},
        {"one palette entry", [] { app::bank().palette[30] = 63; }, 1000},
        {"one pixel of the work sprite", [] { app::work_sprite().work_image[100] = 5; }, 5000},
    };
    for (const auto& c : cases) {
        const std::size_t before = app::undo_memory_held();
        c.apply();
        app::mark_undo_step();
        EXPECT_LE(app::undo_memory_held() - before, c.at_most) << c.change;
        EXPECT_GT(app::undo_memory_held(), before) << c.change;
    }
    EXPECT_EQ(app::undo_steps_available(), std::size(cases));
    // A mark with nothing changed is no step.
    app::mark_undo_step();
    EXPECT_EQ(app::undo_steps_available(), std::size(cases));
}

// Step i fills the picture and sixteen slots with value(i).
std::uint8_t value(int i) { return static_cast<std::uint8_t>(i % 250 + 1); }

void make_large_step(int i) {
    std::ranges::fill(picture(), value(i));
    for (int s = 1; s <= 16; ++s) app::bank().sprites[std::size_t(s * 50)] = filled(64, 64, value(i));
}

bool work_is_from_step(int i) {
    return std::ranges::all_of(picture(), [&](std::uint8_t p) { return p == value(i); }) &&
           app::bank().sprites[800]->pixels()[0] == value(i);
}

TEST_F(UndoHistory, AThousandLargeStepsStayWithinTheBoundAndTheNewestCanBeUndone) {
    make_large_step(0);
    app::start_undo_history();
    constexpr int steps = 1000;
    for (int i = 1; i <= steps; ++i) {
        make_large_step(i);
        app::mark_undo_step();
        ASSERT_LE(app::undo_memory_held(), app::undo_memory_limit) << "after step " << i;
    }
    const std::size_t kept = app::undo_steps_available();
    // Each step holds the whole picture and sixteen sprites, about 130 KB.
    EXPECT_GE(kept, 256u);
    EXPECT_LT(kept, std::size_t(steps));
    EXPECT_GT(app::undo_memory_held(), app::undo_memory_limit * 9 / 10);

    for (std::size_t n = 1; n <= kept; ++n) {
        ASSERT_TRUE(app::undo_step());
        ASSERT_TRUE(work_is_from_step(steps - int(n))) << "after undo " << n;
    }
    // The oldest steps were dropped: the work stays as the oldest kept step left it.
    EXPECT_FALSE(app::undo_step());
    EXPECT_TRUE(work_is_from_step(steps - int(kept)));
    EXPECT_LE(app::undo_memory_held(), app::undo_memory_limit);

    while (app::redo_step()) ASSERT_LE(app::undo_memory_held(), app::undo_memory_limit);
    EXPECT_TRUE(work_is_from_step(steps));
    EXPECT_EQ(app::undo_steps_available(), kept);
}

TEST_F(UndoHistory, ANewStepForgetsTheStepsThatCouldBeRedone) {
    app::start_undo_history();
    for (std::uint8_t v : {1, 2, 3}) {
        app::bank().palette[0] = v;
        app::mark_undo_step();
    }
    ASSERT_TRUE(app::undo_step());
    ASSERT_TRUE(app::undo_step());
    EXPECT_EQ(app::bank().palette[0], 1);
    EXPECT_EQ(app::redo_steps_available(), 2u);
    app::bank().palette[0] = 9;
    // Undo takes the pending change as a step first, then undoes it.
    ASSERT_TRUE(app::undo_step());
    EXPECT_EQ(app::bank().palette[0], 1);
    EXPECT_EQ(app::redo_steps_available(), 1u);
    EXPECT_TRUE(app::redo_step());
    EXPECT_EQ(app::bank().palette[0], 9);
    EXPECT_FALSE(app::redo_step());
}

}  // namespace

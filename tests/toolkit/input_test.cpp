/*
 * Checks the toolkit's mouse, keyboard and speaker functions over the scripted test platform,
 * which each test installs with use_test_platform and an optional script. The mouse functions
 * store their results, in pixels, in the shared state that mouse() returns, so the tests read
 * positions and buttons from there after each poll.
 */
#include "toolkit/input.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_platform.h"

namespace {

using toolkit::mouse;

TEST(Mouse, InitReportsTheButtonsOfTheDriver) {
    testing_support::use_test_platform();
    EXPECT_EQ(toolkit::mouse_init(), 3);
}

TEST(Mouse, PollHalvesTheDriverUnitsIntoPixels) {
    struct Case {
        const char* script;
        std::int16_t x, y, buttons;
    };
    const Case cases[] = {
        {"move 319 199", 319, 199, 0},
        {"move 0 0", 0, 0, 0},
        {"move 160 100\ndown both", 160, 100, 3},
        {"move 7 9\ndown right", 7, 9, 2},
    };
    for (const Case& c : cases) {
        testing_support::use_test_platform(c.script);
        toolkit::mouse_set_bounds(0, 0, 319, 199);
        // Two polls, so the two-command cases have both of their commands taken.
        toolkit::mouse_poll();
        toolkit::mouse_poll();
        EXPECT_EQ(mouse().mouse_x, c.x) << c.script;
        EXPECT_EQ(mouse().mouse_y, c.y) << c.script;
        EXPECT_EQ(mouse().mouse_buttons, c.buttons) << c.script;
    }
}

TEST(Mouse, BoundsAreGivenInPixelsAndHoldThePointer) {
    testing_support::use_test_platform("move 300 199\nmove 0 0\nmove 60 90");
    // Bounds are inclusive pixel coordinates: 300 and 199 are held at 100 and 150, and 0 and 0 at
    // 10 and 20.
    toolkit::mouse_set_bounds(10, 20, 100, 150);
    toolkit::mouse_poll();
    EXPECT_EQ(mouse().mouse_x, 100);
    EXPECT_EQ(mouse().mouse_y, 150);
    toolkit::mouse_poll();
    EXPECT_EQ(mouse().mouse_x, 10);
    EXPECT_EQ(mouse().mouse_y, 20);
    toolkit::mouse_poll();
    EXPECT_EQ(mouse().mouse_x, 60);
    EXPECT_EQ(mouse().mouse_y, 90);
}

TEST(Mouse, WaitReleaseReadsOnlyTheButtonsUntilTheyAreUp) {
    testing_support::use_test_platform("move 100 50\ndown\nmove 200 60\nup\nmove 30 40");
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    toolkit::mouse_poll();
    toolkit::mouse_poll();
    ASSERT_EQ(mouse().mouse_buttons, 1);
    // The move to 200 60 is read during the wait, but the stored position stays at 100 50; the
    // next poll takes the move after the release.
    toolkit::mouse_wait_release();
    EXPECT_EQ(mouse().mouse_buttons, 0);
    EXPECT_EQ(mouse().mouse_x, 100);
    EXPECT_EQ(mouse().mouse_y, 50);
    toolkit::mouse_poll();
    EXPECT_EQ(mouse().mouse_x, 30);
}

TEST(Mouse, WaitReleaseWithNoButtonHeldReadsOnce) {
    testing_support::use_test_platform("move 10 10\nmove 20 20\nmove 30 30");
    toolkit::mouse_set_bounds(0, 0, 319, 199);
    // With no button held the wait takes only the first move, so the poll gets the second.
    toolkit::mouse_wait_release();
    toolkit::mouse_poll();
    EXPECT_EQ(mouse().mouse_x, 20);
}

TEST(Keyboard, ExtendedKeysReadAsZeroThenTheScanCode) {
    testing_support::use_test_platform("key F1\nkey a\nkey Home\nkey b");
    EXPECT_EQ(toolkit::read_key(), 0);
    // F1 reads as 0 and then scan code 59; later, Home comes back from read_key_code as 71 in the
    // high byte.
    EXPECT_EQ(toolkit::read_key(), 59);
    EXPECT_TRUE(toolkit::key_pressed());
    EXPECT_EQ(toolkit::read_key(), 'a');
    EXPECT_EQ(toolkit::read_key_code(), 71 << 8);
    EXPECT_EQ(toolkit::read_key_code() & 0xFF, 'b');
    EXPECT_FALSE(toolkit::key_pressed());
}

TEST(Speaker, BeepSoundsForItsDurationAndLowTonesAreIgnored) {
    testing_support::use_test_platform();
    toolkit::beep(440, 100);
    toolkit::speaker_on(18);
    toolkit::delay_ms(50);
    toolkit::speaker_off();
    toolkit::beep(19, 5);
    // Both speaker_on(18) and its 50 ms are dropped from the log, while beep at 19 Hz is logged
    // with its length.
    EXPECT_EQ(std::string(testing_support::tone_log()), "440 100\n19 5\n");
}

}  // namespace

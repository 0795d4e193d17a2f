/*
 * Drives the scripted headless platform through its public calls and checks its virtual clock, the
 * timing of script commands, pointer and keyboard emulation, snapshot and palette dumps, the tone
 * log, and the exit codes that end a run. Each test builds its platform with platform_with, which
 * parses the script text, fails the test on a parse error and switches to graphics mode before
 * handing the platform over. Script commands are taken in step with input reads such as
 * mouse_read, key_waiting and read_key, and each such read also advances the clock by 1 ms. The
 * expected values below are therefore counted read by read.
 */
#include "toolkit/platform/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/png_reader.h"

namespace toolkit {
namespace {

// The options come by value, so a test can pass its own mouse or tone settings while the parsed
// commands replace any script in them.
std::unique_ptr<HeadlessPlatform> platform_with(std::string_view script, HeadlessOptions options = {}) {
    ParsedScript parsed = parse_script(script, "test script");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    options.script = std::move(parsed.commands);
    auto p = make_headless_platform(std::move(options));
    p->set_graphics_mode();
    return p;
}

// Adds the running test's name, so tests that use the same file name, such as shot.png, never
// share a file.
std::string temp_path(const std::string& name) {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "brimlo_" + test->name() + "_" + name;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Reads the whole file in binary, so palette bytes come back unaltered; a file that cannot be
// opened gives an empty string.
std::string contents_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HeadlessClock, EveryInputReadIsOneMillisecondAndDelaysAreInstant) {
    auto p = platform_with("wait 5\nkey F1");
    // Nothing has been read yet, so the clock is still at 0.
    EXPECT_EQ(p->now_ms(), 0u);
    p->mouse_read();
    EXPECT_EQ(p->now_ms(), 1u);
    p->key_waiting();
    EXPECT_EQ(p->now_ms(), 2u);
    p->delay_ms(40);
    // 40 ms on top of the two reads gives 42.
    EXPECT_EQ(p->now_ms(), 42u);
    // Both halves of an extended key are reads of their own.
    EXPECT_EQ(p->read_key(), 0);
    EXPECT_EQ(p->now_ms(), 43u);
    EXPECT_EQ(p->read_key(), scan_code::f1);
    EXPECT_EQ(p->now_ms(), 44u);
    // seconds_of_day counts whole seconds of the virtual clock: 44 ms gives 0, and 3000 ms later,
    // 3044 ms gives 3.
    EXPECT_EQ(p->seconds_of_day(), 0u);
    p->delay_ms(3000);
    EXPECT_EQ(p->seconds_of_day(), 3u);
}

TEST(HeadlessClock, ABlockingReadCountsEveryAttempt) {
    auto p = platform_with("wait 20\nkey x");
    // The wait starts at the first attempt (clock 1); the key comes with the read at 21.
    EXPECT_EQ(p->read_key(), 'x');
    EXPECT_EQ(p->now_ms(), 21u);
}

TEST(HeadlessScript, WaitHoldsTheNextCommandUntilItsTimeHasPassed) {
    auto p = platform_with("wait 50\nkey a");
    EXPECT_FALSE(p->key_waiting());  // clock 1: the wait starts
    p->delay_ms(45);                 // clock 46
    // Reads at 47, 48, 49 and 50 all come before the wait ends at 1 + 50.
    for (int read = 0; read < 4; ++read) EXPECT_FALSE(p->key_waiting());
    EXPECT_TRUE(p->key_waiting());  // clock 51
}

TEST(HeadlessScript, AClickGivesExactlyOnePointerReadWithTheButtonHeld) {
    auto p = platform_with("click 100 50");
    p->mouse_reset();
    const MouseReading moved = p->mouse_read();
    // Horizontal driver units are twice the script's pixels, so x 100 reads as 200 while y stays
    // 50.
    EXPECT_EQ(moved.x_units, 200);
    EXPECT_EQ(moved.y, 50);
    EXPECT_EQ(moved.buttons, 0);
    // Tests of the keyboard between the reads do not let the script run ahead.
    p->key_waiting();
    p->key_waiting();
    EXPECT_EQ(p->mouse_read().buttons, 1);
    EXPECT_EQ(p->mouse_read().buttons, 0);
    EXPECT_EQ(p->mouse_read().buttons, 0);
}

TEST(HeadlessScript, ButtonsAreHeldExactlyAsTheScriptSays) {
    auto p = platform_with("down both\ndown middle\ndown right\nup");
    // down both gives 3, middle 4 and right 2; each down replaces the held set rather than adding
    // to it, and up clears it.
    EXPECT_EQ(p->mouse_read().buttons, 3);
    EXPECT_EQ(p->mouse_read().buttons, 4);
    EXPECT_EQ(p->mouse_read().buttons, 2);
    EXPECT_EQ(p->mouse_read().buttons, 0);
}

TEST(HeadlessScript, KeysAfterAClickAreNotHeldBackByTheRelease) {
    auto p = platform_with("click 10 10\ntype ab\nkey Enter");
    p->mouse_read();
    EXPECT_EQ(p->mouse_read().buttons, 1);
    // A text field opened by the press reads keys only; the release stays unread.
    EXPECT_EQ(p->read_key_code(), 30 << 8 | 'a');
    EXPECT_EQ(p->read_key_code(), 48 << 8 | 'b');
    // Each code packs the scan code into the high byte and the character into the low byte; Enter
    // is 28 with 13.
    EXPECT_EQ(p->read_key_code(), 28 << 8 | 13);
    // The release left waiting behind the keys is taken by this pointer read.
    EXPECT_EQ(p->mouse_read().buttons, 0);
}

TEST(HeadlessScript, KeysHoldBackLaterCommandsUntilAllAreRead) {
    auto p = platform_with("type ab\nmove 5 5");
    p->mouse_reset();
    // 320 is the centre that mouse_reset sets; once both keys are read, the move to 5 5 gives 10
    // units.
    EXPECT_EQ(p->mouse_read().x_units, 320);  // the keys are queued; the move waits
    EXPECT_EQ(p->read_key(), 'a');
    EXPECT_EQ(p->mouse_read().x_units, 320);
    EXPECT_EQ(p->read_key(), 'b');
    EXPECT_EQ(p->mouse_read().x_units, 10);
}

TEST(HeadlessScript, ExtendedKeysReadAsZeroThenTheScanCode) {
    auto p = platform_with("key Delete\nkey Z\nkey PgDn\nkey F10");
    EXPECT_EQ(p->read_key(), 0);
    EXPECT_TRUE(p->key_waiting());  // the scan code is still to come
    EXPECT_EQ(p->read_key(), scan_code::del);
    // Z is not extended, so it comes as scan 44 with the character 'Z'; PgDn comes as its scan
    // code with a zero low byte.
    EXPECT_EQ(p->read_key_code(), 44 << 8 | 'Z');
    EXPECT_EQ(p->read_key_code(), scan_code::page_down << 8);
    // A code read after the first half of a key takes the rest of that key.
    EXPECT_EQ(p->read_key(), 0);
    EXPECT_EQ(p->read_key_code(), scan_code::f10 << 8);
    EXPECT_FALSE(p->key_waiting());
}

TEST(HeadlessScript, SnapshotWaitsForTheReadAfterTheCommandBeforeIt) {
    const std::string file = temp_path("shot.png");
    std::filesystem::remove(file);
    auto p = platform_with("key a\nsnapshot " + file);
    EXPECT_EQ(p->read_key(), 'a');
    EXPECT_FALSE(exists(file));
    // What the editor does with the key shows in the snapshot taken at its next read.
    const std::uint8_t color[3] = {63, 32, 1};
    p->set_dac(7, 1, color);
    p->frame_buffer()[5 * screen_width + 3] = 7;
    // This read runs the snapshot, one read after the key read for the command before it.
    p->key_waiting();
    const auto image = testing_support::read_png(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, screen_width);
    EXPECT_EQ(image->height, screen_height);
    // Entry 7 is set from six-bit components and the snapshot writes it as 8-bit RGB packed into
    // one number; pixel (0,0) still holds index 0, which is black at start-up.
    EXPECT_EQ(image->at(3, 5), 0xFF8204u);
    EXPECT_EQ(image->at(0, 0), 0x000000u);
}

TEST(HeadlessScript, SnapshotNeverRunsInTheReadThatMovedThePointer) {
    const std::string file = temp_path("shot.png");
    std::filesystem::remove(file);
    auto p = platform_with("move 5 5\nsnapshot " + file);
    p->key_waiting();
    // The first read performs the move, and the snapshot needs a read of its own.
    EXPECT_FALSE(exists(file));
    p->key_waiting();
    EXPECT_TRUE(exists(file));
}

TEST(HeadlessScript, DacWritesTheWholePaletteAsSixBitTriples) {
    const std::string file = temp_path("palette.dac");
    auto p = platform_with("dac " + file);
    const std::uint8_t color[3] = {1, 2, 0xFF};
    p->set_dac(255, 1, color);
    p->key_waiting();
    const std::string bytes = contents_of(file);
    // 256 entries of three bytes each.
    ASSERT_EQ(bytes.size(), 768u);
    // Entry 255 starts at byte 765, and its 0xFF blue is written as 0x3F.
    EXPECT_EQ(bytes.substr(765), std::string("\x01\x02\x3F", 3));
    // The start-up colours: white at 15, the brightest red of the first ring at 40.
    EXPECT_EQ(bytes.substr(45, 3), std::string("\x3F\x3F\x3F", 3));
    EXPECT_EQ(bytes.substr(40 * 3, 3), std::string("\x3F\x00\x00", 3));
}

TEST(HeadlessMouse, PositionsAreHeldInsideTheRangeSet) {
    auto p = platform_with("move 0 0\nmove 319 199\nmove 100 30");
    p->mouse_reset();
    p->mouse_set_horizontal_range(40, 200);
    p->mouse_set_vertical_range(60, 10);  // swapped, as the driver does
    MouseReading reading = p->mouse_read();
    // x 0 is raised to 40, and y 0 to 10, the lower bound of the swapped pair.
    EXPECT_EQ(reading.x_units, 40);
    EXPECT_EQ(reading.y, 10);
    reading = p->mouse_read();
    // 319 pixels are 638 units, held at 200; y 199 is held at 60.
    EXPECT_EQ(reading.x_units, 200);
    EXPECT_EQ(reading.y, 60);
    reading = p->mouse_read();
    // 100 pixels would be 200 units, which is exactly the upper bound.
    EXPECT_EQ(reading.x_units, 200);
    EXPECT_EQ(reading.y, 30);
    // Narrowing the range brings the pointer inside at once.
    p->mouse_set_horizontal_range(0, 100);
    EXPECT_EQ(p->mouse_read().x_units, 100);
    // A reset frees the whole screen and centres the pointer.
    p->mouse_reset();
    reading = p->mouse_read();
    EXPECT_EQ(reading.x_units, 320);
    EXPECT_EQ(reading.y, 100);
}

TEST(HeadlessMouse, ShowAndHideNestAsTheDriverCounts) {
    auto p = platform_with("");
    // With default options mouse_reset reports 3 buttons and leaves the pointer hidden at -1.
    EXPECT_EQ(p->mouse_reset(), 3);
    EXPECT_EQ(p->pointer_visibility(), -1);
    p->mouse_show();
    EXPECT_EQ(p->pointer_visibility(), 0);
    p->mouse_show();
    // Show never counts above 0, so a second show leaves the count there; the two hides that
    // follow bring it to -2 and one show back to -1.
    EXPECT_EQ(p->pointer_visibility(), 0);
    p->mouse_hide();
    p->mouse_hide();
    p->mouse_show();
    EXPECT_EQ(p->pointer_visibility(), -1);
    p->mouse_show();
    p->mouse_hide();
    // Reset puts the count back to -1 whatever it was.
    p->mouse_reset();
    EXPECT_EQ(p->pointer_visibility(), -1);
}

TEST(HeadlessMouse, ResetReportsTheButtonsAskedFor) {
    HeadlessOptions options;
    options.mouse_buttons = 0;
    EXPECT_EQ(platform_with("", options)->mouse_reset(), 0);
}

TEST(HeadlessTones, EachToneIsLoggedWithItsVirtualLength) {
    const std::string file = temp_path("tones.txt");
    {
        std::ofstream earlier(file);
        // Lines already in the log file are kept, and the new tones are added after them.
        earlier << "1000 5\n";
    }
    HeadlessOptions options;
    options.tone_log_path = file;
    auto p = platform_with("", options);
    p->tone_on(440);
    p->delay_ms(100);
    p->tone_off();
    // A second off with nothing sounding logs nothing.
    p->tone_off();
    p->tone_on(18);  // too low for the speaker: nothing sounds
    p->delay_ms(7);
    p->tone_off();
    p->tone_on(2000);
    // The 2000 Hz tone lasts only this one 1 ms read before 300 Hz replaces it.
    p->key_waiting();
    p->tone_on(300);  // a new tone ends the one sounding
    p->tone_off();
    // tone_log holds only this run's tones, while the file also keeps the earlier line.
    EXPECT_EQ(p->tone_log(), "440 100\n2000 1\n300 0\n");
    EXPECT_EQ(contents_of(file), "1000 5\n440 100\n2000 1\n300 0\n");
}

using HeadlessEndingDeathTest = testing::Test;

TEST_F(HeadlessEndingDeathTest, KeysNobodyReadsStallTheScript) {
    EXPECT_EXIT(
        {
            auto p = platform_with("key a\n\nmove 1 1");
            for (;;) p->mouse_read();
        },
        testing::ExitedWithCode(4), "^script stalled at line 3\n$");
}

TEST_F(HeadlessEndingDeathTest, AnEditorThatReadsOnAfterTheScriptIsStopped) {
    EXPECT_EXIT(
        {
            auto p = platform_with("# start\nclick 1 1\n# done");
            for (;;) {
                p->mouse_read();
                p->delay_ms(5);
            }
        },
        testing::ExitedWithCode(3), "^script ended at line 2 while the editor was still running\n$");
    EXPECT_EXIT(platform_with("")->read_key(), testing::ExitedWithCode(3), "^script ended at line 0 while");
}

TEST(HeadlessEnding, LongWaitsAndSteadyReadingAreNotStalls) {
    auto p = platform_with("wait 30000\nkey a");
    EXPECT_EQ(p->read_key(), 'a');
    // 30000 ms of waiting plus the one read that starts the wait.
    EXPECT_EQ(p->now_ms(), 30001u);
    // A long text read slowly: each key read is progress.
    p = platform_with(("type " + std::string(40, 'x') + "\nkey y").c_str());
    for (int key = 0; key < 40; ++key) {
        // A second between reads is never taken for a stall, because every read takes a key.
        p->delay_ms(1000);
        EXPECT_EQ(p->read_key(), 'x');
    }
    EXPECT_EQ(p->read_key(), 'y');
}

}  // namespace
}  // namespace toolkit

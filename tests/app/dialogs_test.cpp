// The yes/no question: the side of the press answers, and the screen comes back as it was.
#include "app/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/editor.h"
#include "tests/support/test_platform.h"
#include "toolkit/video.h"

namespace app {
namespace {

struct AskCase {
    const char* press;
    int answer;
};

class AskYesNo : public ::testing::TestWithParam<AskCase> {};

TEST_P(AskYesNo, PressSideAnswersAndTheScreenIsRestored) {
    testing_support::use_test_platform(GetParam().press);
    reset_editor();
    editor().back_screen = toolkit::make_block(320, 200);
    std::memset(toolkit::screen_pixels(), 7, toolkit::screen_bytes);

    EXPECT_EQ(ask_yes_no("Delete all sprites?"), GetParam().answer);
    const std::uint8_t* screen = toolkit::screen_pixels();
    EXPECT_EQ(std::count(screen, screen + toolkit::screen_bytes, 7), toolkit::screen_bytes);
    EXPECT_EQ(testing_support::tone_log(), "1300 100\n");
}

INSTANTIATE_TEST_SUITE_P(Sides, AskYesNo,
                         ::testing::Values(AskCase{"click 159 100\n", 1}, AskCase{"click 160 100\n", 0},
                                           AskCase{"click right 100 100\n", 1},
                                           // The pointer is held on the two buttons.
                                           AskCase{"click 0 0\n", 1}, AskCase{"click 319 199\n", 0}));

}  // namespace
}  // namespace app

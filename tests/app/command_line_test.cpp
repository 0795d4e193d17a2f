// The command line: the three numbers read as the editor always read them, and options
// that never change how the numbers are read.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

// Each row pins what read_number returns: leading spaces, tabs and newlines are skipped, one sign
// is taken, digits are read up to the first other character, text without digits gives 0, and the
// value wraps to 16 bits, so "70000" gives 70000 - 65536 = 4464 and "32768" gives -32768.
TEST(ReadNumber, ReadsAsTheEditorAlwaysHas) {
    const struct {
        const char* text;
        std::int16_t value;
    } cases[] = {
        {"5", 5},   {"25x", 25}, {"abc", 0},      {"", 0},         {"  7", 7},        {"-3", -3},
        {"+4", 4},  {"--4", 0},  {"x25", 0},      {"3 4", 3},      {"65536", 0},      {"32768", -32768},
        {"0010", 10}, {"-", 0},  {"70000", 4464}, {"\t\n12", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(read_number(c.text), c.value) << '"' << c.text << '"';
}

// The vector is taken by value so the program name can be put in front as the first argument
// without touching the caller's list; callers list only what follows it.
CommandLine parse(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "brimlo");
    return parse_command_line(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLine, NumbersKeepTheirOrderWhereverOptionsStand) {
    // With no arguments the poll delay is 1 and the two flags that the second and third numbers
    // set are 0.
    const CommandLine none = parse({});
    EXPECT_EQ(none.poll_delay, 1);
    EXPECT_EQ(none.keep_loaded_ui_colors, 0);
    EXPECT_EQ(none.no_picture_screen, 0);

    // Option values are not counted as numbers, so 0, 1 and 1 fill the poll delay and the two
    // flags in order; the fourth number, 9, still leaves the line without an error.
    const CommandLine line = parse({"--headless", "0", "--script", "s.txt", "1", "--tone-log", "t.txt", "1", "9"});
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_TRUE(line.headless);
    EXPECT_EQ(line.script, "s.txt");
    EXPECT_EQ(line.tone_log, "t.txt");
    EXPECT_EQ(line.poll_delay, 0);
    EXPECT_EQ(line.keep_loaded_ui_colors, 1);
    EXPECT_EQ(line.no_picture_screen, 1);

    // A number before the option and one after it still land in the first and second places.
    const CommandLine open = parse({"2", "--open", "bank.spr", "1"});
    EXPECT_EQ(open.open_file, "bank.spr");
    EXPECT_EQ(open.poll_delay, 2);
    EXPECT_EQ(open.keep_loaded_ui_colors, 1);
    // The menu entry's command without a file: the editor starts with nothing to open.
    const CommandLine launched = parse({"--open"});
    EXPECT_TRUE(launched.error.empty()) << launched.error;
    EXPECT_EQ(launched.open_file, "");
}

// The wrong lines cover a scale of 0, a scale that is not a number, a mouse-button count of 4, and
// --script and --colour given with nothing after them.
TEST(CommandLine, OptionValuesAndMistakes) {
    EXPECT_EQ(parse({"--scale", "3"}).scale, 3);
    EXPECT_EQ(parse({"--mouse-buttons", "1"}).mouse_buttons, 1);
    EXPECT_TRUE(parse({"--fullscreen"}).fullscreen);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    for (const auto& wrong : std::vector<std::vector<const char*>>{
             {"--scale", "0"}, {"--scale", "x"}, {"--mouse-buttons", "4"}, {"--script"}, {"--colour"}})
        EXPECT_FALSE(parse(wrong).error.empty()) << wrong[0];
}

}  // namespace
}  // namespace app

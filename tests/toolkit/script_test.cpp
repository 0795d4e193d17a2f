/*
 * Tests parse_script by turning each parsed ScriptCommand into a short text step, "line:action
 * args", so that expectations are plain lists of strings. steps_of parses under the file name
 * "s.txt", flags a failed parse with its error and maps the commands through describe. The table
 * test checks that every command form expands into its steps; compound commands such as click and
 * drag repeat their source line on each step. Other tests check drag's step count and end point,
 * and that the first bad line yields a message prefixed with file and line and leaves no commands
 * behind.
 */
#include "toolkit/platform/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toolkit {
namespace {

// A step in words, so that expectations read as the script does.
std::string describe(const ScriptCommand& command) {
    // Every step starts with its source line number, so the several steps one click or drag
    // produces all carry the same number.
    std::string text = std::to_string(command.line) + ":";
    // Each listed action returns from inside the switch; an action value not listed falls out and
    // gets only the line prefix.
    switch (command.action) {
        case ScriptAction::move: return text + "move " + std::to_string(command.x) + "," + std::to_string(command.y);
        case ScriptAction::buttons: return text + "buttons " + std::to_string(command.buttons);
        case ScriptAction::keys:
            text += "keys";
            // Each stroke prints as character/scan in decimal, so one type command shows up as a
            // single keys step listing every character it sends.
            for (const KeyStroke& key : command.keys)
                text += " " + std::to_string(key.character) + "/" + std::to_string(key.scan);
            return text;
        case ScriptAction::wait: return text + "wait " + std::to_string(command.ms);
        case ScriptAction::snapshot: return text + "snapshot [" + command.file + "]";
        case ScriptAction::dac: return text + "dac [" + command.file + "]";
    }
    return text;
}

// EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning void;
// after a failed parse the steps of whatever commands were parsed are still returned.
std::vector<std::string> steps_of(std::string_view script) {
    const ParsedScript parsed = parse_script(script, "s.txt");
    EXPECT_TRUE(parsed.ok()) << parsed.error;
    std::vector<std::string> steps;
    for (const ScriptCommand& command : parsed.commands) steps.push_back(describe(command));
    return steps;
}

using Steps = std::vector<std::string>;

struct ParseCase {
    const char* script;
    Steps steps;
};

TEST(ParseScript, EveryCommandBecomesItsSteps) {
    // In the drag cases the default path takes 8 moves after the start, rounded to the nearest
    // pixel: for 10,10 to 100,60 the second move is 10+90*2/8 = 32.5, giving 33, and 10+50*2/8 =
    // 22.5, giving 23. "drag right 30 0 0 0 3" asks for 3 moves, 20, 10 and 0, under button 2.
    // Blank and comment lines still count toward line numbers, a trailing # comment is cut off,
    // and "type" keeps every character after its single separating space.
    const ParseCase cases[] = {
        {"move 0 0\nmove 319 199", {"1:move 0,0", "2:move 319,199"}},
        {"down\ndown left\ndown right\ndown both\ndown middle\nup",
         {"1:buttons 1", "2:buttons 1", "3:buttons 2", "4:buttons 3", "5:buttons 4", "6:buttons 0"}},
        {"click 155 12", {"1:move 155,12", "1:buttons 1", "1:buttons 0"}},
        {"click right 1 2", {"1:move 1,2", "1:buttons 2", "1:buttons 0"}},
        {"drag 10 10 100 60",
         {"1:move 10,10", "1:buttons 1", "1:move 21,16", "1:move 33,23", "1:move 44,29", "1:move 55,35",
          "1:move 66,41", "1:move 78,48", "1:move 89,54", "1:move 100,60", "1:buttons 0"}},
        {"drag right 30 0 0 0 3",
         {"1:move 30,0", "1:buttons 2", "1:move 20,0", "1:move 10,0", "1:move 0,0", "1:buttons 0"}},
        {"key a\nkey C\nkey 5\nkey #\nkey Space",
         {"1:keys 97/30", "2:keys 67/46", "3:keys 53/6", "4:keys 35/4", "5:keys 32/57"}},
        {"key Enter\nkey Esc\nkey Backspace\nkey Tab",
         {"1:keys 13/28", "2:keys 27/1", "3:keys 8/14", "4:keys 9/15"}},
        {"key F1\nkey F10\nkey Home\nkey Up\nkey PgUp\nkey Left\nkey Right\nkey End\nkey Down\nkey PgDn\n"
         "key Insert\nkey Delete\nkey enter",
         {"1:keys 0/59", "2:keys 0/68", "3:keys 0/71", "4:keys 0/72", "5:keys 0/73", "6:keys 0/75", "7:keys 0/77",
          "8:keys 0/79", "9:keys 0/80", "10:keys 0/81", "11:keys 0/82", "12:keys 0/83", "13:keys 13/28"}},
        // Control letters give the control characters 1..26 with the letter's scan code.
        {"key Ctrl+A\nkey Ctrl+Z\nkey ctrl+y\nkey CTRL+m", {"1:keys 1/30", "2:keys 26/44", "3:keys 25/21", "4:keys 13/50"}},
        {"type a B#", {"1:keys 97/30 32/57 66/48 35/4"}},
        {"type  x ", {"1:keys 32/57 120/45 32/57"}},
        {"wait 0\nwait 4294967295", {"1:wait 0", "2:wait 4294967295"}},
        {"snapshot out/a b.png\ndac pal.dac", {"1:snapshot [out/a b.png]", "2:dac [pal.dac]"}},
        {"# a comment\n\n   \n  # indented comment\nup", {"5:buttons 0"}},
        {"click 155 12          # the line tool\nsnapshot a.png # after\nkey a # b\nwait 5 #",
         {"1:move 155,12", "1:buttons 1", "1:buttons 0", "2:snapshot [a.png]", "3:keys 97/30", "4:wait 5"}},
        {"move 1 2\r\nup\r\n", {"1:move 1,2", "2:buttons 0"}},
        {"  \tmove 3 4", {"1:move 3,4"}},
    };
    // Streaming the script into the expectation names the failing case in the test output.
    for (const ParseCase& c : cases) EXPECT_EQ(steps_of(c.script), c.steps) << c.script;
}

// With 7 steps the expansion is the start move, the press, the 7 moves and the release, so 10
// steps, and the last move sits at index 8.
TEST(ParseScript, DragStepsEndAtTheTarget) {
    const Steps steps = steps_of("drag 0 0 319 199 7");
    // ASSERT stops the test before steps[8] is read from a vector that is too short.
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[8], "1:move 319,199");
}

struct ErrorCase {
    const char* script;
    const char* error;
};

TEST(ParseScript, ReportsTheFirstBadLineWithFileAndLine) {
    // Commands are case sensitive ('Move' is unknown), the reported line counts the blank and
    // comment lines before it, out-of-range numbers are echoed back, and a trailing comment is
    // removed before "dac" checks for its file name.
    const ErrorCase cases[] = {
        {"jump 1 2", "s.txt:1: unknown command 'jump'"},
        {"up\n\n# c\nMove 1 2", "s.txt:4: unknown command 'Move'"},
        {"move 1", "s.txt:1: move needs X Y"},
        {"move 1 2 3", "s.txt:1: move needs X Y"},
        {"move a 2", "s.txt:1: expected X and Y as numbers, got 'a 2'"},
        {"move 320 0", "s.txt:1: X must be 0..319, got 320"},
        {"move 0 200", "s.txt:1: Y must be 0..199, got 200"},
        {"move -1 0", "s.txt:1: X must be 0..319, got -1"},
        {"down sideways", "s.txt:1: unknown button 'sideways' (left, right, both, middle)"},
        {"up now", "s.txt:1: up takes no arguments"},
        {"click left 5", "s.txt:1: click needs [left|right] X Y"},
        {"drag 1 2 3", "s.txt:1: drag needs [left|right] X1 Y1 X2 Y2 [STEPS]"},
        {"drag 1 2 3 4 0", "s.txt:1: STEPS must be 1..10000, got '0'"},
        {"key", "s.txt:1: key needs a key name"},
        {"key Foo", "s.txt:1: unknown key 'Foo'"},
        {"key F11", "s.txt:1: unknown key 'F11'"},
        {"key Ctrl+1", "s.txt:1: unknown key 'Ctrl+1'"},
        {"key Ctrl+", "s.txt:1: unknown key 'Ctrl+'"},
        {"key Ctrl+AB", "s.txt:1: unknown key 'Ctrl+AB'"},
        {"key a b", "s.txt:1: key takes one key name"},
        {"type", "s.txt:1: type needs text"},
        {"type \xc3\xa9", "s.txt:1: type cannot type the byte 195"},
        {"wait", "s.txt:1: wait needs a number of milliseconds"},
        {"wait -5", "s.txt:1: wait needs a number of milliseconds"},
        {"wait 10ms", "s.txt:1: wait needs a number of milliseconds"},
        {"snapshot", "s.txt:1: snapshot needs a file name"},
        {"dac   # nothing", "s.txt:1: dac needs a file name"},
    };
    for (const ErrorCase& c : cases) {
        const ParsedScript parsed = parse_script(c.script, "s.txt");
        EXPECT_EQ(parsed.error, c.error) << c.script;
        // A failed parse must leave no commands, so none of a bad script can run.
        EXPECT_TRUE(parsed.commands.empty()) << c.script;
    }
}

}  // namespace
}  // namespace toolkit

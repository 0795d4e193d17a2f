// Undo and redo of many steps end to end: Ctrl+Z brings back what a change took, Ctrl+Y
// takes it again, and a long session of random edits undone step by step passes back
// through every earlier state. States are compared through the files and snapshots the
// editor writes: the bank with its palette, the picture, the hardware palette and the
// screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/editor_run.h"

namespace e2e {
namespace {

using std::string;
using testing_support::RgbImage;

constexpr std::size_t empty_bank_bytes = 2785;

string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y) + "\n"; }

// A left press on canvas cell (x, y) with the pencil, while the frame is 64 x 64.
string paint(int x, int y) { return "click " + at(2 + 2 * x, 2 + 2 * y); }
const string store = "click 170 124\n";
const string next_slot = "click 310 124\n";
const string previous_slot = "click 192 124\n";
// The question and the command behind it each wait for the release; the pause keeps the
// next press from being taken as that release.
const string answer_ok = "click 100 104\nwait 10\n";
const string undo = "key Ctrl+Z\n";
const string redo = "key Ctrl+Y\n";

string save_bank(const string& name) { return tool(22) + typed(name); }
// The picture menu's Save PIC, then BLK, then CANCEL to close the menu.
string save_picture(const string& name) {
    return tool(25) + "click 60 26\nwait 10\nclick 60 11\nwait 10\n" + typed(name) + "click 60 101\nwait 10\n";
}

// The palette editor, opened on the left colour: one press on red's increase button.
string palette_editor_press(const string& press) { return "click 58 193\n" + press + "click 60 117\n"; }
string increase(int s) { return "click " + at(104, 10 * s + 10); }
string decrease(int s) { return "click " + at(25, 10 * s + 10); }
string grid(int c) { return "click " + at(3 + 4 * (c % 28), 134 + 4 * (c / 28)); }

// --- States of the work, as the editor writes them ---------------------------------

string checkpoint(const string& name) {
    return "snapshot " + name + ".png\ndac " + name + ".dac\n" + save_bank(name + ".spr") + save_picture(name + ".blk");
}

struct State {
    RgbImage screen;
    Bytes dac, bank, picture;
};

State state_of(const EditorRun& run, const string& name) {
    return {run.snapshot(name + ".png"), read_bytes(run.file(name + ".dac")), read_bytes(run.file(name + ".spr")),
            read_bytes(run.file(name + ".blk"))};
}

// Every part of the screen that shows the user's work; the tool panel and the colour boxes
// show choices, which undo leaves as they are.
bool shows_work(int x, int y) {
    const bool tool_panel = x >= 131 && x <= 232 && y <= 102;
    const bool color_boxes = y >= 170 && x <= 115;
    return !tool_panel && !color_boxes;
}

// The canvas, the preview and the frame size: what moving between slots leaves alone.
bool shows_work_sprite(int x, int y) { return (x <= 131 && y <= 131) || (x >= 234 && y <= 97); }

// The pencil paints the preview pixels under the frame outline too, while the outline stays
// in the work sprite's own state; a restored work sprite is shown with a whole outline.
bool on_outline(const State& s, int x, int y) {
    if (x < 236 || x > 299 || y < 2 || y > 65) return false;
    auto level = [&](int k) { return std::uint32_t(s.dac[std::size_t(3 * 253 + k)] << 2 | s.dac[std::size_t(3 * 253 + k)] >> 4); };
    return s.screen.at(x, y) == (level(0) << 16 | level(1) << 8 | level(2));
}

// The first pixel of `area` where the two screens differ, or "" when they agree.
string screen_difference(const State& a, const State& b, bool (*area)(int, int)) {
    if (a.screen.width != b.screen.width || a.screen.height != b.screen.height) return "sizes differ";
    for (int y = 0; y < a.screen.height; ++y)
        for (int x = 0; x < a.screen.width; ++x)
            if (area(x, y) && a.screen.at(x, y) != b.screen.at(x, y) && !on_outline(a, x, y) && !on_outline(b, x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

// An edit that changed nothing is no step. Moving between slots shows another slot number,
// thumbnails and knob, so the screens are compared where they show the work sprite.
bool same_work(const State& a, const State& b) {
    return a.dac == b.dac && a.bank == b.bank && a.picture == b.picture && screen_difference(a, b, shows_work_sprite).empty();
}

string differences(const State& a, const State& b) {
    string out;
    if (a.dac != b.dac) out += " palette";
    if (a.bank != b.bank) out += " bank";
    if (a.picture != b.picture) out += " picture";
    const string screen = screen_difference(a, b, shows_work);
    if (!screen.empty()) out += " screen at " + screen;
    return out;
}

TEST(Undo, CtrlZBringsBackEverySlotAfterDeleteAllAndCtrlYDeletesThemAgain) {
    EditorRun run;
    const RunResult r = run.run(session(                                              //
        paint(1, 1) + paint(5, 9) + store + next_slot + paint(20, 3) + store +         //
        next_slot + paint(40, 40) + store + save_bank("before.spr") + "snapshot before.png\n" +
        tool(17) + answer_ok + save_bank("deleted.spr") +                              //
        undo + "snapshot undone.png\n" + save_bank("undone.spr") +                     //
        redo + "snapshot redone.png\n" + save_bank("redone.spr")));
    ASSERT_EQ(r.status, 0) << r.error;
    const Bytes before = read_bytes(run.file("before.spr"));
    EXPECT_GT(before.size(), empty_bank_bytes);
    EXPECT_EQ(read_bytes(run.file("deleted.spr")).size(), empty_bank_bytes);
    EXPECT_EQ(read_bytes(run.file("undone.spr")), before);
    EXPECT_EQ(read_bytes(run.file("redone.spr")), read_bytes(run.file("deleted.spr")));
    // The thumbnails and the slot number come back with the sprites.
    EXPECT_EQ(run.snapshot("undone.png").rgb, run.snapshot("before.png").rgb);
    EXPECT_NE(run.snapshot("redone.png").rgb, run.snapshot("before.png").rgb);
}

// The picture menu's Load PIC, then BLK, then CANCEL to close the menu.
string load_picture(const string& name) {
    return tool(25) + "click 60 11\nwait 10\nclick 60 11\nwait 10\n" + typed(name) + "click 60 101\nwait 10\n";
}

TEST(Undo, OneUndoTakesBackEachKindOfChangeAndOneRedoMakesItAgain) {
    const string sprite = paint(3, 3) + paint(20, 30) + tool(3) + "drag 60 60 90 80\n" + tool(0);
    const struct {
        const char* name;
        string setup;
        string change;
    } cases[] = {
        {"copy sprites", sprite + store, "key C\nclick 159 117\nclick 117 137\nwait 10\n"},
        {"load a bank", sprite + store + save_bank("one.spr") + tool(17) + answer_ok + paint(9, 9) + next_slot + store,
         tool(21) + typed("one.spr")},
        {"insert slot", sprite + store + next_slot + paint(40, 40) + store + previous_slot, tool(20)},
        {"brush stamp", sprite, tool(8) + "drag 6 6 42 62\n" + tool(9) + "click 100 100\n"},
        {"trim", sprite + store, tool(15) + answer_ok},
        {"clear picture", "", tool(29)},
        {"load a picture", tool(29) + save_picture("one.blk") + "click right 215 92\n", load_picture("one.blk")},
        {"stamp on the picture", sprite, tool(27) + "click 100 50\nclick 200 100\nclick right 300 190\n"},
        {"text on the picture", "", "key T\nclick 150 125\nclick 100 50\ntype undo\nkey Esc\nclick 150 140\n"},
    };
    for (const auto& c : cases) {
        EditorRun run;
        // The first slot step widens the slot number's field, as every later one leaves it.
        const RunResult r = run.run(session(tool(0) + next_slot + previous_slot + c.setup + checkpoint("before") + c.change + checkpoint("after") +
                                            undo + checkpoint("undone") + redo + checkpoint("redone")));
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.error;
        const State before = state_of(run, "before");
        const State after = state_of(run, "after");
        EXPECT_NE(differences(after, before), "") << c.name << " changed nothing";
        EXPECT_EQ(differences(state_of(run, "undone"), before), "") << c.name;
        EXPECT_EQ(differences(state_of(run, "redone"), after), "") << c.name;
    }
}

TEST(Undo, EachPaletteEditorChangeIsOneStep) {
    EditorRun run;
    // Entry 40 of the start-up palette is (0, 13, 25).
    const string changes[] = {
        "click 30 65\n" + grid(40),           // Set only chooses the entry: no step
        decrease(2),                          // one arrow press
        "move 25 30\ndown\nwait 2000\nup\n",  // a held arrow down to 0: one step
        "drag 32 30 60 30 4\n",                // the green knob dragged from 0
        increase(3),                          //
        "click 48 67\n" + grid(7) + grid(40),  // Copy
        "click 66 67\n" + grid(2) + grid(60),  // Blend
    };
    const int n = int(std::size(changes));
    string body = "click 58 193\ndac d0.bin\n";
    for (int k = 1; k <= n; ++k) body += changes[k - 1] + "dac d" + std::to_string(k) + ".bin\n";
    body += "click 60 117\n";
    for (int k = 1; k <= n; ++k) body += undo + "dac u" + std::to_string(k) + ".bin\n";
    body += redo + "dac r1.bin\n";
    const RunResult r = run.run(session(body));
    ASSERT_EQ(r.status, 0) << r.error;
    auto dac = [&](const string& name, int k) { return read_bytes(run.file(name + std::to_string(k) + ".bin")); };
    EXPECT_TRUE(dac("d", 1) == dac("d", 0));
    for (int k = 2; k <= n; ++k) EXPECT_FALSE(dac("d", k) == dac("d", k - 1)) << "change " << k << " changed nothing";
    // The n - 1 changes that are steps come back one undo each; one more finds none left.
    for (int k = 1; k < n; ++k) EXPECT_TRUE(dac("u", k) == dac("d", n - k)) << "undo " << k;
    EXPECT_TRUE(dac("u", n) == dac("d", 0));
    EXPECT_TRUE(dac("r", 1) == dac("d", 2));
}

// --- A long random session -----------------------------------------------------------

// Edits of every kind the history records, with random places and sizes.
class RandomEdits {
public:
    explicit RandomEdits(unsigned seed) : random_(seed) {}

    // Moves between slots first, so that the state before the edit shows the slot it acts on.
    string navigation() {
        string s;
        for (int i = number(0, 2); i > 0; --i) s += number(0, 3) == 0 ? previous_slot : next_slot;
        return s;
    }

    string edit() {
        switch (number(0, 15)) {
        case 0: return tool(0) + drag_on_canvas();
        case 1: return tool(number(1, 5)) + drag_on_canvas();
        case 2: return tool(7) + "click " + canvas_point();
        case 3: return tool(number(0, 1) == 0 ? 12 : number(13, 14));
        case 4: return tool(18);
        case 5: return shift();
        case 6: return store;
        case 7: return "click 145 124\n";  // fetch
        case 8: return tool(number(19, 20));
        case 9: return tool(15) + answer_ok;
        case 10: return frame_drag();
        case 11: return palette_editor_press(number(0, 1) == 0 ? increase(number(1, 3)) : decrease(number(1, 3)));
        case 12: return tool(29);
        case 13: return tool(27) + "click " + point(0, 0, 250, 150) + "\nclick right 300 190\n";
        case 14: return grid(number(2, 252)) + tool(0) + "click " + canvas_point();
        default: return number(0, 5) == 0 ? tool(17) + answer_ok : store;
        }
    }

private:
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    string point(int x1, int y1, int x2, int y2) {
        return std::to_string(number(x1, x2)) + " " + std::to_string(number(y1, y2));
    }
    string canvas_point() { return point(2, 2, 129, 129) + "\n"; }
    string drag_on_canvas() {
        const char* button = number(0, 2) == 0 ? "right " : "";
        return string("drag ") + button + point(2, 2, 129, 129) + " " + point(2, 2, 129, 129) + " 4\n";
    }
    // Held on one arrow for a few polls: several pixels, one step.
    string shift() {
        const int arrows[][2] = {{309, 10}, {309, 56}, {305, 33}, {313, 33}};
        const auto& a = arrows[number(0, 3)];
        return "move " + at(a[0], a[1]) + "down\nwait " + std::to_string(number(1, 6)) + "\nup\n";
    }
    // The frame's bottom-right corner to a new place.
    string frame_drag() { return "drag " + point(240, 6, 299, 65) + " " + point(240, 6, 299, 65) + " 3\n"; }

    std::mt19937 random_;
};

TEST(Undo, ARandomSessionUndoneStepByStepPassesBackThroughEveryEarlierState) {
    constexpr int edits = 100;
    RandomEdits random(20261212);
    // The first tool press draws the frame outline, which the start-up screen lacks.
    string body = tool(0);
    for (int k = 0; k < edits; ++k) body += random.navigation() + checkpoint("s" + std::to_string(k)) + random.edit();
    body += checkpoint("s" + std::to_string(edits));
    for (int k = 0; k < edits; ++k) body += undo + checkpoint("u" + std::to_string(k));
    for (int k = 0; k < edits; ++k) body += redo;
    body += checkpoint("r");
    EditorRun run;
    const RunResult r = run.run(session(body));
    ASSERT_EQ(r.status, 0) << r.error;

    std::vector<State> states;
    for (int k = 0; k <= edits; ++k) states.push_back(state_of(run, "s" + std::to_string(k)));
    int undone = 0;
    int steps = 0;
    for (int k = edits - 1; k >= 0; --k) {
        if (same_work(states[std::size_t(k)], states[std::size_t(k + 1)])) continue;
        ++steps;
        const State after_undo = state_of(run, "u" + std::to_string(undone++));
        EXPECT_EQ(differences(after_undo, states[std::size_t(k)]), "") << "undo " << undone << " to the state before edit " << k;
    }
    EXPECT_GT(steps, edits / 3);
    EXPECT_EQ(differences(state_of(run, "r"), states[edits]), "");
}

}  // namespace
}  // namespace e2e

// The copy dialog of key C and the animation dialog of tool 16, run end to end. Banks are
// loaded from sprite files the tests write and read back from the files the editor saves;
// the dialogs' numbers and the animation's frames are read from snapshots.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/editor_run.h"
#include "toolkit/rom_font.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using std::string;
using testing_support::RgbImage;

constexpr const char* refusal_tone = "200 200\n";

// --- Script pieces -----------------------------------------------------------------------

string repeat(const string& s, int n) {
    string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}
string save_as(const string& name) { return tool(22) + typed(name); }
string load(const string& name) { return tool(21) + typed(name); }
const string store = "click 170 124\n";
const string fetch = "click 145 124\n";
const string next_slot = "click 310 124\n";

// The copy dialog's buttons; a right click steps by 10.
const string open_copy = "key C\n";
string copy_button(const char* button, int x, int y) { return string("click ") + button + " " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
string from_down(const char* b = "left") { return copy_button(b, 117, 67); }
string from_up(const char* b = "left") { return copy_button(b, 117, 85); }
string to_down(const char* b = "left") { return copy_button(b, 202, 67); }
string to_up(const char* b = "left") { return copy_button(b, 202, 85); }
string dest_down(const char* b = "left") { return copy_button(b, 159, 100); }
string dest_up(const char* b = "left") { return copy_button(b, 159, 117); }
const string press_copy = "click 117 137\n";
const string press_abort = "click 200 137\n";

// The animation dialog: rows 1 (entry), 2 (sprite), 3 (delay).
const string open_animation = tool(16);
string step(int row, bool up, const char* b = "left") {
    return string("click ") + b + " " + (up ? "109 " : "74 ") + std::to_string(10 * row + 10) + "\n";
}
string increase(int row, int times, const char* b = "left") { return repeat(step(row, true, b), times); }
string decrease(int row, int times, const char* b = "left") { return repeat(step(row, false, b), times); }
const string clear_all = "click 60 6\n";
const string close_animation = "click 115 117\n";
const string hold_animate = "move 50 117\ndown\n";

// --- Sprite files --------------------------------------------------------------------------

struct Sprite {
    int width = 0;
    int height = 0;
    Bytes pixels;
    bool operator==(const Sprite&) const = default;
};
using Slots = std::map<int, Sprite>;

// Pixels counting up from `seed`, so that sprites of different seeds differ.
Sprite patterned(int width, int height, int seed) {
    Sprite s{width, height, {}};
    for (int i = 0; i < width * height; ++i) s.pixels.push_back(std::uint8_t(seed + i));
    return s;
}
Sprite solid(int width, int height, int color) { return {width, height, Bytes(std::size_t(width * height), std::uint8_t(color))}; }

void put_word(Bytes& b, int v) {
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t((v >> 8) & 0xFF));
}

// A bank with the start-up palette, so snapshots show the start-up colours.
void write_bank(const fs::path& p, const Slots& slots) {
    Bytes b;
    put_word(b, 3);
    for (char c : string(" Sprite File ")) b.push_back(std::uint8_t(c));
    const Bytes palette = read_bytes(fs::path(BRIMLO_BUILD_DIR) / "default.pal");
    b.insert(b.end(), palette.begin(), palette.end());
    put_word(b, 1000);
    for (int slot = 1; slot <= 1000; ++slot) {
        const auto found = slots.find(slot);
        put_word(b, found == slots.end() ? 0 : 1);
        if (found == slots.end()) continue;
        put_word(b, found->second.width);
        put_word(b, found->second.height);
        b.insert(b.end(), found->second.pixels.begin(), found->second.pixels.end());
    }
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

int word(const Bytes& b, std::size_t at) { return std::int16_t(b[at] | b[at + 1] << 8); }

// The slots of a sprite file the editor saved; none unless the file is whole.
std::optional<Slots> read_slots(const fs::path& p) {
    const Bytes b = read_bytes(p);
    if (b.size() < 785 || word(b, 783) != 1000) return std::nullopt;
    Slots slots;
    std::size_t at = 785;
    for (int slot = 1; slot <= 1000; ++slot) {
        if (at + 2 > b.size()) return std::nullopt;
        const bool held = word(b, at) == 1;
        at += 2;
        if (!held) continue;
        if (at + 4 > b.size()) return std::nullopt;
        Sprite s{word(b, at), word(b, at + 2), {}};
        at += 4;
        const std::size_t n = std::size_t(s.width) * std::size_t(s.height);
        if (at + n > b.size()) return std::nullopt;
        s.pixels.assign(b.begin() + long(at), b.begin() + long(at + n));
        at += n;
        slots[slot] = std::move(s);
    }
    if (at != b.size()) return std::nullopt;
    return slots;
}

Slots saved(const EditorRun& run, const string& name) {
    auto slots = read_slots(run.file(name));
    if (!slots) ADD_FAILURE() << name << " is not a whole sprite file";
    return slots.value_or(Slots{});
}

int count(const string& text, const string& part) {
    int n = 0;
    for (auto at = text.find(part); at != string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// --- Reading the screen --------------------------------------------------------------------

// The copy dialog's two lines, drawn on the face colour.
string range_line(const RgbImage& image) { return read_text(image, 102, 73, 14, start_color(254)); }
string dest_line(const RgbImage& image) { return read_text(image, 100, 105, 13, start_color(254)); }

// The animation dialog's three values, drawn in white on black.
std::vector<string> values(const RgbImage& image) {
    std::vector<string> v;
    for (int row = 1; row <= 3; ++row) v.push_back(read_text(image, 80, 10 * row + 7, 3, start_color(0)));
    return v;
}

bool same_area(const RgbImage& a, const RgbImage& b, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

// The colour a solid sprite shows in the animation's frame area; -1 for anything else.
int frame_color(const RgbImage& image) {
    const int x = 40;
    const int y = 65;
    for (int c : {0, 2, 3, 4})
        if (image.at(x, y) == start_color(c)) return c;
    return -1;
}

// --- Copy sprites ----------------------------------------------------------------------------

TEST(CopyDialog, CopiesARangeAsSpritesOfTheirOwnAndRestoresTheScreen) {
    EditorRun run;
    Slots bank;
    for (int s = 1; s <= 10; ++s)
        if (s != 4) bank[s] = patterned(8 + s, 5 + s, s);
    bank[2] = patterned(320, 200, 2);  // larger than the screen can grab
    bank[14] = patterned(3, 3, 99);    // under the empty source slot 4
    bank[21] = patterned(4, 4, 77);    // just past the destination
    write_bank(run.file("in.spr"), bank);

    const RunResult r = run.run(session(
        load("in.spr") + "wait 10\nsnapshot before.png\n" + open_copy + to_up("right") + to_down() + dest_up("right") +
        "wait 10\nsnapshot dialog.png\n" + press_copy + "wait 10\nsnapshot after.png\n" + save_as("copied.spr") +
        // Slot 11 changes; its source stays as it was.
        repeat(next_slot, 10) + fetch + "click 20 20\n" + store + save_as("changed.spr")));
    ASSERT_EQ(r.status, 0) << r.error;

    const RgbImage dialog = run.snapshot("dialog.png");
    EXPECT_EQ(range_line(dialog), "  1   to    10");
    EXPECT_EQ(dest_line(dialog), "Dest: 11-20");
    EXPECT_TRUE(same_area(run.snapshot("before.png"), run.snapshot("after.png"), 0, 0, 319, 199));

    Slots copied = bank;
    for (int s = 1; s <= 10; ++s) {
        copied.erase(s + 10);
        if (bank.count(s)) copied[s + 10] = bank[s];
    }
    EXPECT_EQ(saved(run, "copied.spr"), copied);

    const Slots changed = saved(run, "changed.spr");
    EXPECT_EQ(changed.at(1), bank[1]);
    ASSERT_EQ(changed.count(11), 1u);
    EXPECT_NE(changed.at(11), bank[1]);
    EXPECT_EQ(count(r.tones, refusal_tone), 0) << r.tones;
}

TEST(CopyDialog, MeetingRangesAreRefusedWithALowToneAndTheSettingsAreKept) {
    EditorRun run;
    Slots bank;
    for (int s = 1; s <= 20; ++s) bank[s] = patterned(4, 4, s);
    write_bank(run.file("in.spr"), bank);

    const RunResult r = run.run(session(
        load("in.spr") +
        // At first the dialog copies slot 1 onto itself; nothing goes below 1.
        open_copy + from_down() + dest_down("right") + "wait 10\nsnapshot first.png\n" + press_copy +
        // 1..10 onto 5..14.
        open_copy + to_up("right") + to_down() + repeat(dest_up(), 4) + press_copy +
        // Reopened with the last settings, which Abort leaves alone.
        open_copy + "wait 10\nsnapshot kept.png\n" + press_abort +
        // "from" cannot pass "to", nor "to" fall below "from".
        open_copy + from_up("right") + from_up("right") + "wait 10\nsnapshot from.png\n" + to_down("right") +
        "wait 10\nsnapshot to.png\n" + press_abort + save_as("after.spr")));
    ASSERT_EQ(r.status, 0) << r.error;

    const RgbImage first = run.snapshot("first.png");
    EXPECT_EQ(range_line(first), "  1   to     1");
    EXPECT_EQ(dest_line(first), "Dest: 1-1");
    const RgbImage kept = run.snapshot("kept.png");
    EXPECT_EQ(range_line(kept), "  1   to    10");
    EXPECT_EQ(dest_line(kept), "Dest: 5-14");
    EXPECT_EQ(range_line(run.snapshot("from.png")), " 10   to    10");
    EXPECT_EQ(dest_line(run.snapshot("from.png")), "Dest: 5-5");
    EXPECT_EQ(range_line(run.snapshot("to.png")), " 10   to    10");

    EXPECT_EQ(saved(run, "after.spr"), bank);
    EXPECT_EQ(count(r.tones, refusal_tone), 2) << r.tones;
}

TEST(CopyDialog, DestinationsPastSlot500KeepTheirSprites) {
    EditorRun run;
    Slots bank;
    for (int s = 1; s <= 100; ++s) bank[s] = patterned(2, 3, s);
    for (int s = 440; s <= 560; ++s) bank[s] = solid(1, 1, s % 200);
    write_bank(run.file("in.spr"), bank);

    const RunResult r = run.run(session(
        load("in.spr") + open_copy + repeat(to_up("right"), 10) + to_down() + repeat(dest_up("right"), 44) +
        repeat(dest_up(), 9) + "wait 10\nsnapshot dialog.png\n" + press_copy + save_as("copied.spr")));
    ASSERT_EQ(r.status, 0) << r.error;

    const RgbImage dialog = run.snapshot("dialog.png");
    EXPECT_EQ(range_line(dialog), "  1   to   100");
    EXPECT_EQ(dest_line(dialog), "Dest: 450-549");

    Slots copied = bank;
    for (int d = 450; d <= 500; ++d) copied[d] = bank[d - 449];
    EXPECT_EQ(saved(run, "copied.spr"), copied);
    EXPECT_EQ(count(r.tones, refusal_tone), 0) << r.tones;
}

// --- Animation -------------------------------------------------------------------------------

// Slots 5, 6 and 7 hold solid sprites of colours 2, 3 and 4.
void write_frames(const EditorRun& run) { write_bank(run.file("frames.spr"), {{5, solid(10, 10, 2)}, {6, solid(10, 10, 3)}, {7, solid(10, 10, 4)}}); }

// Entries 1..3 show slots 5, 6 and 7; entry 4 ends the sequence.
const string three_entries =
    open_animation + increase(2, 5) + increase(1, 1) + increase(2, 6) + increase(1, 1) + increase(2, 7);

TEST(AnimationDialog, PlaysTheEntriesInTurnWithABlankPassBeforeEachRound) {
    EditorRun run;
    write_frames(run);
    // While "Animate" is held each snapshot is taken at the next poll, one pass later.
    string held;
    for (int pass = 0; pass < 8; ++pass) held += "snapshot pass" + std::to_string(pass) + ".png\n";
    const RunResult r = run.run(session(load("frames.spr") + three_entries + "wait 10\nsnapshot idle.png\n" +
                                        hold_animate + held + "up\nwait 10\nsnapshot released.png\n" +
                                        close_animation));
    ASSERT_EQ(r.status, 0) << r.error;

    // The area is cleared, the first pass shows nothing, then 5, 6, 7; the pass after
    // entry 3 leaves 7 showing, then the round starts again with 5.
    const int expected[] = {0, 0, 2, 3, 4, 4, 2, 3};
    for (int pass = 0; pass < 8; ++pass)
        EXPECT_EQ(frame_color(run.snapshot("pass" + std::to_string(pass) + ".png")), expected[pass]) << pass;
    // Each sprite is shown at actual size with its top-left at (35, 60).
    const RgbImage five = run.snapshot("pass2.png");
    EXPECT_EQ(five.at(35, 60), start_color(2));
    EXPECT_EQ(five.at(44, 69), start_color(2));
    EXPECT_EQ(five.at(45, 69), start_color(0));
    EXPECT_EQ(five.at(44, 70), start_color(0));

    // After the release the frame is gone and the bottom bar is back: the dialog is as it was.
    const RgbImage idle = run.snapshot("idle.png");
    const RgbImage released = run.snapshot("released.png");
    EXPECT_EQ(frame_color(released), 0);
    EXPECT_TRUE(same_area(idle, released, 0, 0, 319, 199));
}

TEST(AnimationDialog, EachFrameStaysForItsDelay) {
    EditorRun run;
    write_frames(run);
    // Entries 1..3 stay 250 ms each; the snapshots come 240 ms apart, each at the next poll.
    const string delay_25 = increase(3, 2, "right") + increase(3, 5);
    const string delays = decrease(1, 1, "right") + delay_25 + increase(1, 1) + delay_25 + increase(1, 1) + delay_25;
    string held;
    for (int frame = 0; frame < 4; ++frame) held += "wait 240\nsnapshot frame" + std::to_string(frame) + ".png\n";
    const RunResult r = run.run(session(load("frames.spr") + three_entries + delays + hold_animate + held + "up\n" +
                                        close_animation));
    ASSERT_EQ(r.status, 0) << r.error;
    const int expected[] = {2, 3, 4, 2};
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(frame_color(run.snapshot("frame" + std::to_string(frame) + ".png")), expected[frame]) << frame;
}

TEST(AnimationDialog, StepButtonsKeepTheirRangesAndTheTableOutlivesTheDialog) {
    EditorRun run;
    const RunResult r = run.run(session(
        "click 20 20\nwait 10\nsnapshot before.png\n" + open_animation + "wait 10\nsnapshot open.png\n" +
        // Entry: not below 1; from 35 a right click gives 40, and 40 stays 40.
        decrease(1, 1) + decrease(1, 1, "right") + "wait 10\nsnapshot low.png\n" + increase(1, 3, "right") +
        increase(1, 4) + "wait 10\nsnapshot e35.png\n" + increase(1, 1, "right") + increase(1, 1) +
        // Entry 40: sprite not below 0, then 3; delay not above 255, then 245.
        decrease(2, 1, "right") + increase(2, 3) + increase(3, 26, "right") + increase(3, 1) +
        "wait 10\nsnapshot high.png\n" + decrease(3, 1, "right") + "wait 10\nsnapshot e40.png\n" +
        // Entry 40 back to 1: 30, 20, 10, then 0 gives 1.
        decrease(1, 4, "right") + "wait 10\nsnapshot back.png\n" + close_animation + "wait 10\nsnapshot closed.png\n" +
        // The table survives closing; the dialog opens at entry 1 again.
        open_animation + "wait 10\nsnapshot reopened.png\n" + increase(1, 4, "right") +
        "wait 10\nsnapshot kept.png\n" + clear_all + "wait 10\nsnapshot cleared.png\n" + increase(1, 4, "right") +
        "wait 10\nsnapshot empty.png\n" + close_animation));
    ASSERT_EQ(r.status, 0) << r.error;

    using V = std::vector<string>;
    const RgbImage open = run.snapshot("open.png");
    EXPECT_EQ(values(open), (V{"1", "0", "0"}));
    EXPECT_EQ(read_text(open, 10, 17, 7, start_color(0)), "  Slot:");
    EXPECT_EQ(values(run.snapshot("low.png")), (V{"1", "0", "0"}));
    EXPECT_EQ(values(run.snapshot("e35.png")), (V{"35", "0", "0"}));
    EXPECT_EQ(values(run.snapshot("high.png")), (V{"40", "3", "255"}));
    EXPECT_EQ(values(run.snapshot("e40.png")), (V{"40", "3", "245"}));
    EXPECT_EQ(values(run.snapshot("back.png")), (V{"1", "0", "0"}));
    EXPECT_EQ(values(run.snapshot("reopened.png")), (V{"1", "0", "0"}));
    EXPECT_EQ(values(run.snapshot("kept.png")), (V{"40", "3", "245"}));
    EXPECT_EQ(values(run.snapshot("cleared.png")), (V{"1", "0", "0"}));
    EXPECT_EQ(values(run.snapshot("empty.png")), (V{"40", "0", "0"}));

    // Closing puts the canvas back as it was (the tool-panel press has drawn the frame
    // outline in the preview meanwhile).
    const RgbImage before = run.snapshot("before.png");
    EXPECT_TRUE(same_area(before, run.snapshot("closed.png"), 0, 0, 233, 199));
    EXPECT_EQ(before.at(20, 20), start_color(1));
}

TEST(AnimationDialog, ClearAllEmptiesEveryEntrySoNothingPlays) {
    EditorRun run;
    write_frames(run);
    const RunResult r = run.run(session(load("frames.spr") + three_entries + clear_all + hold_animate +
                                        repeat("snapshot held.png\n", 6) + "up\n" + close_animation));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(frame_color(run.snapshot("held.png")), 0);
}

}  // namespace
}  // namespace e2e

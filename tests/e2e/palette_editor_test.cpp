// The palette editor end to end: sliders and their arrows, Set, Copy and Blend through the
// colour picker, loading and saving palette files through the file selector, and Done.
// What the editor did is read from the hardware palette (`dac`) and the files it writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/e2e/editor_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using std::string;
using RGB = std::vector<int>;

constexpr const char* failure_beep = "200 200\n";

// --- Script pieces -------------------------------------------------------------------

string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y) + "\n"; }

// The palette button opens the editor on the colour of the button that pressed it.
const string open_on_left_color = "click " + at(58, 193);
const string open_on_right_color = "click right " + at(58, 193);
const string done = "click " + at(60, 117);

// Slider s: 1 red, 2 green, 3 blue.
string decrease(int s) { return "click " + at(25, 10 * s + 10); }
string increase(int s) { return "click " + at(104, 10 * s + 10); }
string repeat(const string& s, int n) {
    string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A left press on colour c of the palette grid, inside the colour picker.
string grid(int c) { return "click " + at(3 + 4 * (c % 28), 134 + 4 * (c / 28)); }
string set_entry(int c) { return "click " + at(30, 65) + grid(c); }
string copy(int from, int to) { return "click " + at(48, 67) + grid(from) + grid(to); }
string blend(int first, int last) { return "click " + at(66, 67) + grid(first) + grid(last); }

string load(const string& name) { return "click " + at(86, 67) + typed(name); }
string save(const string& name) { return "click " + at(100, 67) + typed(name); }
const string selector_cancel = "click 160 180\n";


// --- Palettes ------------------------------------------------------------------------

const Bytes& start_palette() {
    static const Bytes palette = read_bytes(fs::path(BRIMLO_BUILD_DIR) / "default.pal");
    return palette;
}

RGB entry(const Bytes& palette, int i) {
    if (palette.size() != 768) return {};
    return {palette[std::size_t(3 * i)], palette[std::size_t(3 * i + 1)], palette[std::size_t(3 * i + 2)]};
}

Bytes with_entry(Bytes palette, int i, const RGB& rgb) {
    for (int k = 0; k < 3; ++k) palette[std::size_t(3 * i + k)] = std::uint8_t(rgb[std::size_t(k)]);
    return palette;
}

// Every entry different from the start-up palette's, the interface entries included.
Bytes file_palette() {
    Bytes p(768);
    for (int i = 0; i < 256; ++i) p = with_entry(p, i, {i % 64, (i / 4) % 64, 63 - i % 64});
    return with_entry(with_entry(with_entry(p, 253, {1, 2, 3}), 254, {4, 5, 6}), 255, {7, 8, 9});
}

Bytes with_ui_greys(Bytes p) { return with_entry(with_entry(with_entry(p, 253, {60, 60, 60}), 254, {45, 45, 45}), 255, {30, 30, 30}); }

int count(const string& log, const string& tone) {
    int n = 0;
    for (auto at = log.find(tone); at != string::npos; at = log.find(tone, at + 1)) ++n;
    return n;
}

// --- Sliders -------------------------------------------------------------------------

TEST(PaletteEditor, ArrowsStepTheEntryOfThePressingButtonAndStopAtTheEnds) {
    ASSERT_EQ(start_palette().size(), 768u);
    ASSERT_EQ(entry(start_palette(), 0), (RGB{0, 0, 0}));
    ASSERT_EQ(entry(start_palette(), 1), (RGB{63, 63, 63}));
    EditorRun run;
    const RunResult r = run.run(session(
        // The right button's colour is 0: blue stays at 0, red climbs to 2.
        open_on_right_color + decrease(3) + repeat(increase(1), 2) + "dac right.bin\n" + done +
        // The left button's colour is 1: red stays at 63, green falls to 60.
        open_on_left_color + increase(1) + repeat(decrease(2), 3) + done + "dac left.bin\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    // Each step reaches the hardware palette at once, before Done.
    EXPECT_EQ(read_bytes(run.file("right.bin")), with_entry(start_palette(), 0, {2, 0, 0}));
    EXPECT_EQ(read_bytes(run.file("left.bin")), with_entry(with_entry(start_palette(), 0, {2, 0, 0}), 1, {63, 60, 63}));
}

TEST(PaletteEditor, AHeldArrowRepeatsFasterAndFasterAndStartsSlowAgainAfterARelease) {
    EditorRun run;
    const string hold_increase = "move " + at(104, 20) + "down\nwait 120\ndac early.bin\nwait 1400\nup\ndac top.bin\n";
    const string hold_decrease = "move " + at(25, 20) + "down\nwait 120\ndac again.bin\nup\n";
    const RunResult r = run.run(session(open_on_right_color + hold_increase + hold_decrease + done));
    ASSERT_EQ(r.status, 0) << r.error;
    // A 40 ms pause after the first step: a few steps in the first 120 ms.
    const int early = entry(read_bytes(run.file("early.bin")), 0).at(0);
    EXPECT_GE(early, 2);
    EXPECT_LE(early, 4);
    // Forty steps take about a second; then the pauses are gone and red stops at 63. A
    // pause that did not shrink would have reached about 36.
    EXPECT_EQ(entry(read_bytes(run.file("top.bin")), 0), (RGB{63, 0, 0}));
    const int again = entry(read_bytes(run.file("again.bin")), 0).at(0);
    EXPECT_GE(again, 59);
    EXPECT_LE(again, 61);
}

TEST(PaletteEditor, KnobFollowsThePointerAndColoursTheScreenOnRelease) {
    EditorRun run;
    // Red's knob sits at x 30 + 0 on entry 0; dragged to x 70 it gives 40, beyond the
    // track's end it stops at 63 on green's.
    const RunResult r = run.run(session(open_on_right_color + "move " + at(32, 20) + "down\nmove " + at(70, 20) +
                                        "wait 5\ndac dragging.bin\nup\ndac red.bin\n" + "drag left 32 30 200 30\n" +
                                        "dac green.bin\n" + done));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(read_bytes(run.file("dragging.bin")), start_palette());
    EXPECT_EQ(entry(read_bytes(run.file("red.bin")), 0), (RGB{40, 0, 0}));
    EXPECT_EQ(entry(read_bytes(run.file("green.bin")), 0), (RGB{40, 63, 0}));
}

// --- Set, Copy, Blend ----------------------------------------------------------------

TEST(PaletteEditor, CopyMovesTheEditorToTheDestinationWithTheSourceValues) {
    ASSERT_EQ(entry(start_palette(), 5), (RGB{63, 63, 0}));
    EditorRun run;
    // After the copy the editor is on 9 with 5's values: green's decrease gives (63, 62, 0).
    const RunResult r = run.run(session(open_on_left_color + copy(5, 9) + decrease(2) + done + "dac after.bin\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(read_bytes(run.file("after.bin")), with_entry(start_palette(), 9, {63, 62, 0}));
}

TEST(PaletteEditor, BlendRampsBetweenTheTwoPicksAndStopsShortOfTheLast) {
    EditorRun run;
    // White is copied into 3, then 0 (black) is blended to 3; the editor stays on 3, whose
    // red step proves it.
    const RunResult r = run.run(session(open_on_left_color + copy(1, 3) + "dac copied.bin\n" + blend(0, 3) +
                                        "dac blended.bin\n" + decrease(1) + done + "dac after.bin\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    const Bytes copied = with_entry(start_palette(), 3, {63, 63, 63});
    EXPECT_EQ(read_bytes(run.file("copied.bin")), copied);
    const Bytes blended = with_entry(with_entry(copied, 1, {15, 15, 15}), 2, {31, 31, 31});
    EXPECT_EQ(read_bytes(run.file("blended.bin")), blended);
    EXPECT_EQ(read_bytes(run.file("after.bin")), with_entry(blended, 3, {62, 63, 63}));
}

TEST(PaletteEditor, ARightButtonPickChangesNothingAndSetMovesTheEditor) {
    EditorRun run;
    const RunResult r = run.run(session(open_on_left_color +
                                        // Set cancelled: still on 1, red 63 -> 62.
                                        "click " + at(30, 65) + "click right " + at(40, 140) + decrease(1) +
                                        // Copy and Blend cancelled at either pick.
                                        "click " + at(48, 67) + "click right " + at(40, 140) + "click " + at(66, 67) +
                                        grid(0) + "click right " + at(40, 140) +
                                        // Set to 11 (0, 0, 63): blue 63 -> 62.
                                        set_entry(11) + decrease(3) + done + "dac after.bin\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    ASSERT_EQ(entry(start_palette(), 11), (RGB{0, 0, 63}));
    EXPECT_EQ(read_bytes(run.file("after.bin")), with_entry(with_entry(start_palette(), 1, {62, 63, 63}), 11, {0, 0, 62}));
}

// --- Palette files -------------------------------------------------------------------

TEST(PaletteEditor, LoadingResetsTheInterfaceGreysUnlessTheSecondNumberIsSet) {
    const Bytes file = file_palette();
    struct Case {
        std::vector<string> arguments;
        Bytes expected;
    };
    const Case cases[] = {{{}, with_ui_greys(file)}, {{"1", "1"}, file}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        EditorRun run;
        write_bytes(run.file("test.pal"), file);
        const RunResult r = run.run(session(open_on_left_color + load("test.pal") + "dac loaded.bin\n" + done), c.arguments);
        ASSERT_EQ(r.status, 0) << r.error;
        EXPECT_EQ(read_bytes(run.file("loaded.bin")), c.expected);
        EXPECT_EQ(count(r.tones, failure_beep), 0) << r.tones;
    }
}

TEST(PaletteEditor, AFileThatCannotBeReadLeavesThePaletteAndBeeps) {
    EditorRun run;
    fs::create_directory(run.file("folder.pal"));
    const RunResult r = run.run(session(open_on_left_color + decrease(1) + "dac before.bin\n" + load("missing.pal") +
                                        load("folder.pal") + load("") + "dac after.bin\n" +
                                        // The editor goes on: red 62 -> 61.
                                        decrease(1) + done + "dac end.bin\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    const Bytes before = read_bytes(run.file("before.bin"));
    EXPECT_EQ(before, with_entry(start_palette(), 1, {62, 63, 63}));
    EXPECT_EQ(read_bytes(run.file("after.bin")), before);
    EXPECT_EQ(count(r.tones, failure_beep), 3) << r.tones;
    EXPECT_EQ(read_bytes(run.file("end.bin")), with_entry(start_palette(), 1, {61, 63, 63}));
}

TEST(PaletteEditor, SaveWritesThePaletteAndAFailedSaveBeeps) {
    EditorRun run;
    fs::create_directory(run.file("taken.pal"));
    const RunResult r = run.run(session(open_on_left_color + decrease(2) + save("out.pal") + "dac saved.bin\n" +
                                        save("taken.pal") + "click " + at(100, 67) + selector_cancel + done));
    ASSERT_EQ(r.status, 0) << r.error;
    const Bytes saved = read_bytes(run.file("out.pal"));
    EXPECT_EQ(saved.size(), 768u);
    EXPECT_EQ(saved, with_entry(start_palette(), 1, {63, 62, 63}));
    EXPECT_EQ(read_bytes(run.file("saved.bin")), saved);
    EXPECT_TRUE(fs::is_directory(run.file("taken.pal")));
    // Only the save into a directory beeps; Cancel writes nothing and is silent.
    EXPECT_EQ(count(r.tones, failure_beep), 1) << r.tones;
}

TEST(PaletteEditor, SavedFileLoadsBackAfterFurtherChanges) {
    EditorRun run;
    const RunResult r = run.run(session(open_on_left_color + repeat(decrease(3), 5) + save("keep.pal") +
                                        repeat(decrease(1), 7) + load("keep.pal") + "dac loaded.bin\n" + done),
                                {"1", "1"});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(read_bytes(run.file("loaded.bin")), with_entry(start_palette(), 1, {63, 63, 58}));
}

// --- The screen ----------------------------------------------------------------------

TEST(PaletteEditor, DoneBringsTheCanvasBackAndTheSelectorLeavesTheRestOfTheScreen) {
    EditorRun run;
    // A dot on the canvas (pencil, cell 10, 10) must come back after the editor closed.
    const RunResult r = run.run(session("click 22 22\nwait 10\nsnapshot before.png\n" + open_on_left_color +
                                        "wait 10\nsnapshot editor.png\n" + "click " + at(86, 67) + selector_cancel +
                                        "wait 10\nsnapshot cancelled.png\n" + done + "wait 10\nsnapshot after.png\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    const auto before = run.snapshot("before.png");
    const auto editor = run.snapshot("editor.png");
    const auto cancelled = run.snapshot("cancelled.png");
    const auto after = run.snapshot("after.png");
    EXPECT_EQ(before.at(22, 22), start_color(1));
    // The sample bar shows entry 1 where the canvas was black.
    EXPECT_EQ(editor.at(60, 8), start_color(1));
    EXPECT_EQ(before.at(60, 8), start_color(0));
    EXPECT_TRUE(cancelled.rgb == editor.rgb);
    EXPECT_TRUE(after.rgb == before.rgb);
}

}  // namespace
}  // namespace e2e

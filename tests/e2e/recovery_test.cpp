// Unsaved work is kept: the recovery folder written at an ending (the quit tool, an ending
// signal), the autosave folder, and --recover. The editor keeps its work under the run's
// own XDG_STATE_HOME; the kept files are decoded and compared with what the session did.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "formats/pcx.h"
#include "formats/sprite_file.h"
#include "tests/e2e/editor_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::string;

// --- Script pieces -------------------------------------------------------------------

// A left press with the pencil on canvas cell (x, y) of the 64 x 64 frame, in colour 1.
string paint(int x, int y) { return "click " + std::to_string(2 + 2 * x) + " " + std::to_string(2 + 2 * y) + "\n"; }
const string store = "click 170 124\n";
const string fetch = "click 145 124\n";
const string undo = tool(24);
const string clear_picture = tool(29);  // in the left colour, 1
// The palette editor on the left colour (entry 1), one step less red, Done.
const string open_palette = "click 58 193\n";
const string palette_done = "click 60 117\n";
const string less_red = open_palette + "click 25 20\n" + palette_done;
string save_palette(const string& name) { return open_palette + "click 100 67\n" + typed(name) + palette_done; }
string save_bank(const string& name) { return tool(22) + typed(name); }
string load_bank(const string& name) { return tool(21) + typed(name); }

// Every part changed: a stored sprite, a work sprite unlike it, the palette, the picture.
// The hardware palette at the end goes to end.dac.
const string every_change = paint(3, 4) + store + paint(10, 20) + less_red + clear_picture + "dac end.dac\n";

// --- Kept folders ----------------------------------------------------------------------

fs::path recovery_root(const EditorRun& run) { return run.state_dir() / "brimlo" / "recovery"; }
fs::path autosave_root(const EditorRun& run) { return run.state_dir() / "brimlo" / "autosave"; }

std::set<string> file_names(const fs::path& folder) {
    std::set<string> names;
    for (const fs::path& p : folder_entries(folder)) names.insert(p.filename().string());
    return names;
}

Bytes palette_bytes(const toolkit::Palette& p) { return Bytes(p.begin(), p.end()); }

formats::SpriteBank decode_bank(const fs::path& file) {
    formats::SpriteBank bank;
    EXPECT_EQ(formats::decode_sprite_file(read_bytes(file), bank), formats::ReadStatus::ok) << file;
    return bank;
}

int pixel(const toolkit::Block& b, int x, int y) { return b.pixels()[y * b.width() + x]; }

int nonzero_pixels(const toolkit::Block& b) {
    const auto pixels = b.pixel_span();
    return int(std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p != 0; }));
}

int filled_slots(const formats::SpriteBank& bank) {
    return int(std::count_if(bank.sprites.begin(), bank.sprites.end(), [](const auto& s) { return s != nullptr; }));
}

// The folder holds what `every_change` left: the bank with the stored sprite, the picture
// all in colour 1, the work sprite with both strokes, each with the palette of `dac`.
void expect_every_change_kept(const fs::path& folder, const fs::path& dac) {
    ASSERT_EQ(file_names(folder), (std::set<string>{"bank.spr", "picture.pcx", "work.spr"})) << folder;
    const Bytes palette = read_bytes(dac);

    const formats::SpriteBank bank = decode_bank(folder / "bank.spr");
    EXPECT_EQ(palette_bytes(bank.palette), palette);
    ASSERT_EQ(filled_slots(bank), 1);
    ASSERT_TRUE(bank.sprites[1]);
    EXPECT_EQ(bank.sprites[1]->width(), 64);
    EXPECT_EQ(pixel(*bank.sprites[1], 3, 4), 1);
    EXPECT_EQ(nonzero_pixels(*bank.sprites[1]), 1);

    toolkit::Palette picture_palette{};
    formats::PcxHeader header = formats::default_pcx_header();
    const formats::ReadResult picture = formats::decode_pcx(read_bytes(folder / "picture.pcx"), picture_palette, header);
    EXPECT_EQ(picture.status, formats::ReadStatus::ok);
    ASSERT_TRUE(picture.block);
    EXPECT_EQ(picture.block->width(), 320);
    EXPECT_EQ(picture.block->height(), 200);
    const auto pixels = picture.block->pixel_span();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 1; }));
    EXPECT_EQ(palette_bytes(picture_palette), palette);

    const formats::SpriteBank work = decode_bank(folder / "work.spr");
    EXPECT_EQ(palette_bytes(work.palette), palette);
    ASSERT_EQ(filled_slots(work), 1);
    ASSERT_TRUE(work.sprites[1]);
    EXPECT_EQ(work.sprites[1]->width(), 64);
    EXPECT_EQ(work.sprites[1]->height(), 64);
    EXPECT_EQ(pixel(*work.sprites[1], 3, 4), 1);
    EXPECT_EQ(pixel(*work.sprites[1], 10, 20), 1);
    EXPECT_EQ(nonzero_pixels(*work.sprites[1]), 2);
}

void expect_same_files(const fs::path& a, const fs::path& b) {
    ASSERT_EQ(file_names(a), file_names(b));
    for (const string& name : file_names(a)) EXPECT_EQ(read_bytes(a / name), read_bytes(b / name)) << name;
}

string kept_line(const fs::path& folder) { return "brimlo: unsaved work kept in " + folder.string() + "\n"; }

// A sprite file of `slot` holding a 4 x 4 sprite of colour 9, with a palette unlike the
// start-up one.
void write_bank_fixture(const fs::path& file, int slot) {
    toolkit::Palette palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(i % 64);
    formats::SpriteTable table;
    table[std::size_t(slot)] = toolkit::make_block(4, 4);
    std::fill_n(table[std::size_t(slot)]->pixels(), 16, 9);
    write_bytes(file, formats::encode_sprite_file(palette, table));
}

// --- The quit tool -------------------------------------------------------------------

TEST(UnsavedWork, QuitKeepsEveryChangedPartAndRecoverLoadsItBack) {
    EditorRun run;
    const RunResult first = run.run(session(every_change + "wait 10\nsnapshot end.png\n"));
    ASSERT_EQ(first.status, 0) << first.error;
    const std::vector<fs::path> kept = folder_entries(recovery_root(run));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(first.error, kept_line(kept[0]));
    EXPECT_EQ(kept[0].filename().string().size(), string("YYYYMMDD-HHMMSS").size());
    expect_every_change_kept(kept[0], run.file("end.dac"));

    const RunResult second =
        run.run(string(close_title) + "wait 10\nsnapshot recovered.png\ndac recovered.dac\n" + quit, {"--recover"});
    ASSERT_EQ(second.status, 0) << second.error;
    EXPECT_NE(second.error.find("brimlo: recovered the work kept in " + kept[0].string() + "\n"), string::npos)
        << second.error;
    EXPECT_EQ(read_bytes(run.file("recovered.dac")), read_bytes(run.file("end.dac")));
    // The canvas, the preview, the thumbnails and the colours show what they showed; the slot
    // number is drawn in its wider field, as after loading a bank.
    const auto before = run.snapshot("end.png");
    const auto after = run.snapshot("recovered.png");
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (!(x >= 280 && y >= 100 && y <= 110) && after.at(x, y) != before.at(x, y)) ++differing;
    EXPECT_EQ(differing, 0);

    // Recovered work is still unsaved: this ending keeps it again, in a folder of its own.
    const std::vector<fs::path> both = folder_entries(recovery_root(run));
    ASSERT_EQ(both.size(), 2u);
    const fs::path again = both[0] == kept[0] ? both[1] : both[0];
    EXPECT_NE(second.error.find(kept_line(again)), string::npos) << second.error;
    expect_same_files(kept[0], again);
}

struct KeptCase {
    const char* name;
    string body;
    std::set<string> files;  // none: nothing is written and nothing said
};

TEST(UnsavedWork, OnlyThePartsThatDifferFromWhatWasLoadedOrSavedAreKept) {
    const KeptCase cases[] = {
        {"nothing done", "", {}},
        {"a bank loaded and a sprite fetched", load_bank("in.spr") + fetch, {}},
        {"a stroke undone", tool(0) + paint(5, 5) + undo, {}},
        {"a stroke stored and the bank saved", paint(5, 5) + store + save_bank("out.spr"), {}},
        {"a palette change saved to a palette file", less_red + save_palette("mine.pal"), {}},
        {"a stroke", paint(5, 5), {"work.spr"}},
        {"a stroke stored", paint(5, 5) + store, {"bank.spr"}},
        {"a loaded bank changed", load_bank("in.spr") + "click 310 124\n" + paint(5, 5) + store, {"bank.spr"}},
        {"the palette", less_red, {"bank.spr"}},
        {"the picture", clear_picture, {"picture.pcx"}},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditorRun run;
        write_bank_fixture(run.file("in.spr"), 1);
        const RunResult r = run.run(session(c.body));
        ASSERT_EQ(r.status, 0) << r.error;
        const std::vector<fs::path> kept = folder_entries(recovery_root(run));
        if (c.files.empty()) {
            EXPECT_TRUE(kept.empty());
            EXPECT_EQ(r.error, "");
            continue;
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(file_names(kept[0]), c.files);
        EXPECT_EQ(r.error, kept_line(kept[0]));
    }
}

TEST(UnsavedWork, RecoverWithNothingKeptSaysSoAndStartsAsUsual) {
    EditorRun run;
    const RunResult r = run.run(session(""), {"--recover"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("brimlo: no kept work to recover in " + recovery_root(run).string()), string::npos)
        << r.error;
    EXPECT_TRUE(folder_entries(recovery_root(run)).empty());
}

TEST(UnsavedWork, TheTwentyNewestRecoveryFoldersAreKept) {
    EditorRun run;
    // Older folders of an earlier day, one of them not a recovery folder at all.
    for (int i = 0; i < 22; ++i)
        fs::create_directories(recovery_root(run) / ("20200101-0000" + std::to_string(10 + i)));
    fs::create_directories(recovery_root(run) / "notes");
    ASSERT_EQ(run.run(session(paint(1, 1))).status, 0);
    const std::vector<fs::path> kept = folder_entries(recovery_root(run));
    ASSERT_EQ(kept.size(), 21u);
    EXPECT_EQ(kept.front().filename(), "20200101-000013");
    EXPECT_EQ(kept.back().filename(), "notes");
    EXPECT_EQ(file_names(kept[kept.size() - 2]), std::set<string>{"work.spr"});
}

// --- Signals and the autosave --------------------------------------------------------

// Makes every change, writes `marker` once it has (and, with `autosave`, a virtual minute
// later), then waits far longer than any test runs.
string changes_then_wait(const string& marker, bool autosave) {
    return string(close_title) + every_change + (autosave ? "wait 61000\n" : "") + "snapshot " + marker +
           "\nwait 4000000000\n";
}

TEST(UnsavedWork, AnEndingSignalEndsAHeadlessRunWithItsWorkKept) {
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        EditorRun run;
        BackgroundRun editor(run.start(changes_then_wait("ready.png", false), {}));
        ASSERT_TRUE(editor.wait_for_file(run.file("ready.png"), 60s));
        ::kill(editor.pid(), signal_number);
        const std::optional<int> status = editor.finish(30s);
        ASSERT_TRUE(status) << "the editor did not end";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal_number) << *status;
        const std::vector<fs::path> kept = folder_entries(recovery_root(run));
        ASSERT_EQ(kept.size(), 1u);
        const Bytes said = read_bytes(run.file("stderr.txt"));
        EXPECT_EQ(string(said.begin(), said.end()), kept_line(kept[0]));
        expect_every_change_kept(kept[0], run.file("end.dac"));
    }
}

TEST(UnsavedWork, AutosaveHoldsTheChangesAfterAMinuteAndSurvivesAPowerCut) {
    EditorRun run;
    {
        BackgroundRun editor(run.start(changes_then_wait("autosaved.png", true), {}));
        ASSERT_TRUE(editor.wait_for_file(run.file("autosaved.png"), 60s));
        // Written whole under a hidden name and renamed into place: nothing else is there.
        const std::vector<fs::path> autosaved = folder_entries(autosave_root(run));
        ASSERT_EQ(autosaved.size(), 1u);
        EXPECT_NE(autosaved[0].filename().string().find('-' + std::to_string(editor.pid())), string::npos);
        expect_every_change_kept(autosaved[0], run.file("end.dac"));
        ::kill(editor.pid(), SIGKILL);
        editor.finish(30s);
    }
    const std::vector<fs::path> autosaved = folder_entries(autosave_root(run));
    ASSERT_EQ(autosaved.size(), 1u);
    EXPECT_TRUE(folder_entries(recovery_root(run)).empty());

    const RunResult r = run.run(session(""), {"--recover"});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_NE(r.error.find("brimlo: recovered the work kept in " + autosaved[0].string() + "\n"), string::npos)
        << r.error;
    const std::vector<fs::path> kept = folder_entries(recovery_root(run));
    ASSERT_EQ(kept.size(), 1u);
    expect_same_files(autosaved[0], kept[0]);
}

TEST(UnsavedWork, AnEndingRemovesTheRunsOwnAutosave) {
    EditorRun run;
    const RunResult r = run.run(session(every_change + "wait 61000\n"));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_TRUE(fs::exists(autosave_root(run)));
    EXPECT_TRUE(folder_entries(autosave_root(run)).empty());
    const std::vector<fs::path> kept = folder_entries(recovery_root(run));
    ASSERT_EQ(kept.size(), 1u);
    expect_every_change_kept(kept[0], run.file("end.dac"));
}

}  // namespace
}  // namespace e2e

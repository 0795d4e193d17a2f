// The file selector on a prepared directory: what it lists and in which order, scrolling,
// choosing, entering directories, typed names and Cancel, driven by scripted input.
#include "toolkit/file_selector.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_platform.h"
#include "toolkit/rom_font.h"
#include "toolkit/video.h"

namespace {

namespace fs = std::filesystem;
using toolkit::file_selector;

// Screen places of the dialog.
constexpr int name_x = 83;
// Left x of each row's size column; list_face is the background colour the list's text is drawn
// on.
constexpr int size_x = 181;
constexpr int list_face = 254;
// Each of these is a script line that clicks one control of the dialog: Cancel and the four scroll
// buttons.
constexpr const char* cancel = "click 160 180\n";
constexpr const char* go_to_top = "click 250 20\n";
constexpr const char* page_up = "click 250 60\n";
constexpr const char* page_down = "click 250 130\n";
constexpr const char* go_to_end = "click 250 180\n";

// Rows are 10 pixels apart; the click lands 4 pixels below the row's text top, e.g. row 2 is
// clicked at y 56 and drawn from y 52.
std::string click_row(int row) { return "click 120 " + std::to_string(36 + 10 * row) + "\n"; }
int row_y(int row) { return 32 + 10 * row; }

// The screen is one byte per pixel, stored row after row.
std::uint8_t screen_at(int x, int y) { return toolkit::screen_pixels()[y * toolkit::screen_width + x]; }

// Reads `cells` characters of ROM-font text at (x, y): every pixel that differs from
// `paper` is ink. A cell that is no character of the font reads as '#'.
std::string read_text(int x, int y, int cells, int paper) {
    std::string s;
    for (int c = 0; c < cells; ++c) {
        toolkit::RomGlyph seen{};
        for (int row = 0; row < 8; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (screen_at(x + 8 * c + bit, y + row) != paper) seen[row] |= std::uint8_t(0x80 >> bit);
        char found = '#';
        for (int code = 32; code < 127; ++code)
            if (toolkit::rom_font()[code] == seen) {
                found = static_cast<char>(code);
                break;
            }
        s += found;
    }
    // Trailing spaces are dropped; for a blank cell run find_last_not_of gives npos, and npos + 1
    // wraps to 0, so the result is "".
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The path line has room for 33 characters before the screen's edge.
std::string path_line() { return read_text(50, 192, 33, 0); }
std::string shown_path(const fs::path& dir) { return (dir.string() + "/*.*").substr(0, 33); }

std::string row_name(int row) { return read_text(name_x, row_y(row), 12, list_face); }
std::string row_size(int row) { return read_text(size_x, row_y(row), 7, list_face); }

// The entries of `dir` in the order the system gives them.
std::vector<std::string> directory_order(const fs::path& dir) {
    // readdir's order is the file system's own, which the selector is expected to keep instead of
    // sorting.
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (const dirent* e = readdir(d)) names.emplace_back(e->d_name);
    closedir(d);
    return names;
}

std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    const auto& entries = file_selector().entries;
    // Starts at 1 because the listed entries begin at index 1; entry 0 is not one of them.
    for (std::size_t i = 1; i < entries.size(); ++i) names.push_back(entries[i].name);
    return names;
}

class FileSelector : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "brimlo-selector-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // canonical resolves any symlink in the temporary path, so comparisons with
        // fs::current_path and the displayed path line agree.
        dir_ = fs::canonical(pattern);
        fs::current_path(dir_);
        // The selector state is reset only here, so several run calls in one test share the
        // current directory and the last listing.
        toolkit::reset_file_selector();
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }

    void make_file(const std::string& name, std::size_t bytes = 0) const {
        std::ofstream(dir_ / name, std::ios::binary) << std::string(bytes, 'x');
    }
    void make_dir(const std::string& name) const { fs::create_directory(dir_ / name); }

    // Plain files f00.spr, f01.spr, ...
    void make_numbered_files(int count) const {
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "f%03d.spr", i);
            make_file(name);
        }
    }

    std::optional<std::string> run(const std::string& script, const char* pattern = "*.spr") {
        // Each run gets a fresh platform with its own script, while the selector's state from
        // earlier runs in the test stays.
        testing_support::use_test_platform(script);
        return toolkit::file_select("Load sprite file", pattern);
    }

    fs::path previous_;
    fs::path dir_;
};

TEST(Wildcard, MatchesLikeDosWithoutRegardToCase) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.spr", "demo.spr", true},  {"*.spr", "DEMO.SPR", true},    {"*.SPR", "Demo.Spr", true},
        {"*.spr", "demo.spr.bak", false}, {"*.spr", "demospr", false}, {"*.spr", "a.b.spr", true},
        {"*.*", "README", true},      {"*.*", "a.b", true},          {"?.pcx", "a.PCX", true},
        {"?.pcx", "ab.pcx", false},   {"?.pcx", ".pcx", false},      {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbY", false},     {"a*b*c", "abcbc", true},       {"*", "", true},
        {"pic.*", "PIC", true},       {"pic.*", "picture", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toolkit::wildcard_match(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// Directories, "." and ".." included, come before the matching files, and each group keeps the
// order readdir gives.
TEST_F(FileSelector, ListsDirectoriesFirstThenMatchesInDirectoryOrder) {
    make_dir("sub");
    make_dir("Zeta");
    make_file("a.spr", 5);
    make_file("B.SPR", 1234);
    make_file("c.Spr");
    make_file("d.txt");
    make_file("e.spr.bak");

    const auto chosen = run(cancel);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(file_selector().file_select_cancelled, 1);

    const std::set<std::string> directories{".", "..", "sub", "Zeta"};
    const std::set<std::string> matches{"a.spr", "B.SPR", "c.Spr"};
    std::vector<std::string> expected;
    for (const auto& name : directory_order(dir_))
        if (directories.count(name)) expected.push_back(name);
    for (const auto& name : directory_order(dir_))
        if (matches.count(name)) expected.push_back(name);
    EXPECT_EQ(listed_names(), expected);
    // Seven names are listed, yet the count is 8: entry_count includes the unlisted entry 0.
    EXPECT_EQ(file_selector().entry_count, 8);

    // Every row on screen: the name, then "<DIR>" or the size as decimal text.
    for (int row = 0; row < 7; ++row) {
        const std::string& name = expected[std::size_t(row)];
        EXPECT_EQ(row_name(row), name);
        // A directory shows "<DIR>"; a file shows its byte count, e.g. "1234" for B.SPR.
        const std::string size = directories.count(name) ? "<DIR>" : name == "a.spr" ? "5" : name == "B.SPR" ? "1234" : "0";
        EXPECT_EQ(row_size(row), size) << name;
    }
    EXPECT_EQ(row_name(7), "");
    EXPECT_EQ(read_text(0, 0, 14, 0), "Type filename:");
    EXPECT_EQ(path_line(), shown_path(dir_));
    EXPECT_EQ(read_text(90, 21, 16, list_face), "Load sprite file");
}

TEST_F(FileSelector, ADirectoryMatchingThePatternIsListedAgainAsAnEntryOfItsOwn) {
    make_dir("old.spr");
    run(cancel);
    const auto& entries = file_selector().entries;
    // ".", ".." and "old.spr" as a directory are entries 1 to 3, and "old.spr" again as a pattern
    // match is entry 4, which makes the count 5.
    ASSERT_EQ(file_selector().entry_count, 5);
    EXPECT_EQ(entries[4].name, "old.spr");
    EXPECT_EQ(entries[4].size, "0");
    // With list_top 1, screen row 3 shows entry 4, the match listing of the directory, whose size
    // reads "0".
    EXPECT_EQ(row_size(3), "0");
}

TEST_F(FileSelector, KeepsAtMost599Entries) {
    make_numbered_files(650);
    run(std::string(go_to_end) + cancel);
    // 650 files plus "." and ".." make 652, but only entries 1 to 599 are kept; with 14 rows on
    // screen the end shows 599 - 14 + 1 = 586 at the top.
    EXPECT_EQ(file_selector().entry_count, 600);
    EXPECT_EQ(file_selector().entries.size(), 600u);
    EXPECT_EQ(file_selector().list_top, 586);
    EXPECT_EQ(row_name(13), file_selector().entries[599].name);
}

// With 33 entries and 14 rows the last top is 33 - 14 + 1 = 20; a page moves 14, so 1 goes to 15
// and a second page clamps at 20, 20 goes up to 6, and going up from 15 twice gives 1 and then
// stays at 1.
TEST_F(FileSelector, ScrollsByPagesAndStopsAtBothEnds) {
    // ".", "..", "sub" and 30 files: entries 1..33.
    make_dir("sub");
    make_numbered_files(30);
    const struct {
        std::string clicks;
        int list_top;
    } cases[] = {
        {go_to_end, 20},
        {page_down, 15},
        {std::string(page_down) + page_down, 20},
        {std::string(go_to_end) + page_up, 6},
        {std::string(page_down) + page_up + page_up, 1},
        {std::string(go_to_end) + go_to_top, 1},
    };
    for (const auto& c : cases) {
        run(c.clicks + cancel);
        EXPECT_EQ(file_selector().list_top, c.list_top) << c.clicks;
        EXPECT_EQ(row_name(0), file_selector().entries[std::size_t(c.list_top)].name) << c.clicks;
    }
}

TEST_F(FileSelector, ShortListDoesNotScrollAndItsEmptyRowsChooseNothing) {
    // Ten entries fit in the 14 rows, so neither scroll button moves list_top, and row 12 holds no
    // entry to choose.
    make_numbered_files(8);  // with "." and "..": entries 1..10
    const auto chosen = run(std::string(page_down) + go_to_end + click_row(12) + cancel);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(file_selector().list_top, 1);
    EXPECT_EQ(file_selector().file_select_cancelled, 1);
}

TEST_F(FileSelector, ChoosingARowReturnsTheWholeName) {
    make_file("a_rather_long_name.spr");
    run(cancel);
    const auto& entries = file_selector().entries;
    ASSERT_EQ(entries.size(), 4u);
    // The row shows only the first 12 characters, yet choosing the row returns the full name.
    EXPECT_EQ(row_name(2), "a_rather_lon");

    const auto chosen = run(click_row(2));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, "a_rather_long_name.spr");
    EXPECT_EQ(file_selector().file_select_cancelled, 0);
}

TEST_F(FileSelector, EnteringDirectoriesChangesTheCurrentDirectory) {
    make_dir("sub");
    std::ofstream(dir_ / "sub" / "inner.spr") << "x";
    // Reads the listing directly to find which row "sub" lands on; with list_top 1, the index in
    // listed_names is also the screen row.
    toolkit::read_directory("*.spr");
    const auto names = listed_names();
    const int sub_row = int(std::find(names.begin(), names.end(), "sub") - names.begin());

    // Into "sub", then snapshot its listing by cancelling there.
    run(click_row(sub_row) + cancel);
    EXPECT_EQ(fs::current_path(), dir_ / "sub");
    const auto inner = listed_names();
    EXPECT_NE(std::find(inner.begin(), inner.end(), "inner.spr"), inner.end());
    EXPECT_EQ(path_line(), shown_path(dir_ / "sub"));

    // "..", from inside, then the file back in "sub" chosen by its row.
    const int up_row = int(std::find(inner.begin(), inner.end(), "..") - inner.begin());
    const int inner_row = int(std::find(inner.begin(), inner.end(), "inner.spr") - inner.begin());
    run(click_row(up_row) + cancel);
    EXPECT_EQ(fs::current_path(), dir_);

    // Both clicks run in one dialog: the first enters "sub" and the second picks the file from the
    // new listing.
    const auto chosen = run(click_row(sub_row) + click_row(inner_row));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, "inner.spr");
    EXPECT_EQ(fs::current_path(), dir_ / "sub");
}

TEST_F(FileSelector, TypedNames) {
    make_file("Pic.SPR");
    const struct {
        std::string keys;
        std::string name;
    } cases[] = {
        {"type new.spr\nkey Enter\n", "new.spr"},
        // As typed, also where a name differing in case exists: only opening looks for it.
        {"type pic.spr\nkey Enter\n", "pic.spr"},
        {"type Pic.SPR\nkey Enter\n", "Pic.SPR"},
        // "-" and "/" are not taken; at most 12 characters are.
        {"type a-b/c.spr\nkey Enter\n", "abc.spr"},
        {"type abcdefghijklmnop\nkey Enter\n", "abcdefghijkl"},
        // Escape gives back the field's blank: an empty name.
        {"type xyz\nkey Esc\n", ""},
        {"key Enter\n", ""},
    };
    for (const auto& c : cases) {
        // The click at the top of the screen puts the typing focus in the name field before the
        // keys are sent.
        const auto chosen = run("click 100 5\n" + c.keys);
        ASSERT_TRUE(chosen) << c.keys;
        EXPECT_EQ(*chosen, c.name) << c.keys;
        EXPECT_EQ(file_selector().file_select_cancelled, 0);
    }
}

TEST_F(FileSelector, HoverHighlightsTheRowUnderThePointer) {
    make_numbered_files(3);
    // y 46 falls within row 1, which spans y 42 to 49.
    run("move 120 46\n" + std::string(cancel));  // row 1
    const auto row_has = [](int row, std::uint8_t color) {
        for (int y = row_y(row); y < row_y(row) + 8; ++y)
            for (int x = name_x; x < name_x + 12 * 8; ++x)
                if (screen_at(x, y) == color) return true;
        return false;
    };
    // The hovered row's name area holds colour 40 and no pixel of 255, while its neighbours hold
    // no 40.
    EXPECT_TRUE(row_has(1, 40));
    EXPECT_FALSE(row_has(1, 255));
    EXPECT_FALSE(row_has(0, 40));
    EXPECT_FALSE(row_has(2, 40));
    EXPECT_EQ(file_selector().highlight_row, 1);
}

}  // namespace

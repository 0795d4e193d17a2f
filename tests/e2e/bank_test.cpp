// The sprite bank end to end: the slot row, store and fetch, trim, delete and insert,
// delete all, and loading and saving sprite files through the file selector. The bank is
// read back from the files the editor writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/editor_run.h"
#include "toolkit/rom_font.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using std::string;

// An empty bank is 2 (version word) + 13 (title) + 768 (palette) + 2 (count) + 1000 x 2 (empty
// flags) = 2785 bytes.
constexpr std::size_t empty_bank_bytes = 2785;
// The tone line searched for in RunResult::tones when a load or save fails.
constexpr const char* failure_beep = "200 200\n";

// --- Script pieces -------------------------------------------------------------------

// A left press on canvas cell (x, y) with the pencil, while the frame is 64 x 64.
string paint(int x, int y) { return "click " + std::to_string(2 + 2 * x) + " " + std::to_string(2 + 2 * y) + "\n"; }
// Clicks on the bank buttons. store copies the work sprite into the current slot, and fetch copies
// the slot back into the work sprite.
const string store = "click 170 124\n";
const string fetch = "click 145 124\n";
const string next_slot = "click 310 124\n";
const string previous_slot = "click 192 124\n";
// The question and the command behind it each wait for the release before the editor
// polls again; the pause keeps the next press from being taken as that release.
const string answer_ok = "click 100 104\nwait 10\n";
// Same as answer_ok, but refuses the question, so the command does nothing.
const string answer_cancel = "click 220 104\nwait 10\n";
const string trim_current = tool(15);
// Trimming every slot is a right click. Unlike trim_current, it also cuts slot 1 in the trim test.
const string trim_all = "click right 185 52\n";
const string delete_all = tool(17);
const string delete_slot = tool(19);
const string insert_slot = tool(20);
// Closes the file selector without a name. It must neither write a file nor beep.
const string selector_cancel = "click 160 180\n";

string repeat(const string& s, int n) {
    string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// save_as("") is the blank-name case that must fail with a beep.
string save_as(const string& name) { return tool(22) + typed(name); }
string load(const string& name) { return tool(21) + typed(name); }
// Listing rows are 10 pixels apart, starting at y 36, so row 2 is at y 56.
string selector_row(int row) { return "click 120 " + std::to_string(36 + 10 * row) + "\n"; }


// --- Sprite files ------------------------------------------------------------------

struct Sprite {
    int width = 0;
    int height = 0;
    Bytes pixels;

    int at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    // Equal only when width, height and every pixel match.
    bool operator==(const Sprite&) const = default;
};

struct BankFile {
    Bytes palette;
    std::map<int, Sprite> slots;  // the slots that hold a sprite
};

// Reads a signed little-endian 16-bit value. For example, bytes E8 03 give 1000.
int word(const Bytes& b, std::size_t at) { return std::int16_t(b[at] | b[at + 1] << 8); }

// The whole file must be one sprite file of 1000 records and nothing after them.
std::optional<BankFile> read_bank(const fs::path& p) {
    const Bytes b = read_bytes(p);
    // The version word 3 comes first, then the 13-byte title, the palette from byte 15 to 782, and
    // a count of 1000 at byte 783.
    if (b.size() < empty_bank_bytes || word(b, 0) != 3 || string(b.begin() + 2, b.begin() + 15) != " Sprite File " ||
        word(b, 783) != 1000)
        return std::nullopt;
    BankFile bank;
    bank.palette.assign(b.begin() + 15, b.begin() + 783);
    std::size_t at = 785;
    // Each slot starts with a flag word. Only flag 1 is followed by width, height and w x h pixel
    // bytes; any other value is an empty slot with nothing after the flag.
    for (int slot = 1; slot <= 1000; ++slot) {
        if (at + 2 > b.size()) return std::nullopt;
        const int flag = word(b, at);
        at += 2;
        if (flag != 1) continue;
        Sprite s{word(b, at), word(b, at + 2), {}};
        at += 4;
        const std::size_t n = std::size_t(s.width) * std::size_t(s.height);
        // Checks the pixel bytes fit before copying, so a short file gives nullopt rather than a
        // read past the end.
        if (at + n > b.size()) return std::nullopt;
        s.pixels.assign(b.begin() + long(at), b.begin() + long(at + n));
        at += n;
        bank.slots[slot] = std::move(s);
    }
    // Bytes after the last record make the file fail.
    if (at != b.size()) return std::nullopt;
    return bank;
}

// Records a failure but returns an empty BankFile so the test goes on. An .at() on its slots then
// throws, which gtest reports as a failure of that test.
BankFile read_bank_or_fail(const EditorRun& run, const string& name) {
    auto bank = read_bank(run.file(name));
    if (!bank) ADD_FAILURE() << name << " is not a whole sprite file";
    return bank.value_or(BankFile{});
}

void put_word(Bytes& b, int v) {
    b.push_back(std::uint8_t(v & 0xFF));
    b.push_back(std::uint8_t((v >> 8) & 0xFF));
}

// The inverse of read_bank. A palette of other than 768 bytes gives a file that read_bank refuses.
Bytes sprite_file_bytes(const Bytes& palette, const std::map<int, Sprite>& slots) {
    Bytes b;
    put_word(b, 3);
    for (char c : string(" Sprite File ")) b.push_back(std::uint8_t(c));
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
    return b;
}

// A 64 x 64 sprite of colour 0 with colour 1 at the given cells.
Sprite drawn(std::initializer_list<std::pair<int, int>> cells, int width = 64, int height = 64) {
    // The sprite is colour 0 everywhere except the listed cells, indexed in row order.
    Sprite s{width, height, Bytes(std::size_t(width * height), 0)};
    for (const auto& [x, y] : cells) s.pixels[std::size_t(y * width + x)] = 1;
    return s;
}

// --- Reading the screen -----------------------------------------------------------------

// Drawn in colour 1 on colour 0, black in the start-up palette.
string slot_number(const testing_support::RgbImage& image) { return read_text(image, 282, 101, 4, 0x000000); }

// Widens a 6-bit component to 8 bits as c << 2 | c >> 4, so 63 gives 255 and 32 gives 130. The
// result is packed as 0xRRGGBB to match snapshot pixels.
std::uint32_t snapshot_color(const Bytes& palette, int index) {
    const auto c = [&](int k) { return std::uint32_t((palette[std::size_t(3 * index + k)] << 2) | (palette[std::size_t(3 * index + k)] >> 4)); };
    return c(0) << 16 | c(1) << 8 | c(2);
}

// --- Tests -------------------------------------------------------------------------------

TEST(Bank, StoreKeepsTheFramedSpriteAndSavingWritesTheBank) {
    EditorRun run;
    // Slot 3 gets both cells, because the work sprite still holds (4, 9) when (6, 2) is painted.
    // The palette the dac command writes must equal the saved palette.
    const RunResult r = run.run(session(paint(4, 9) + store + next_slot + next_slot + paint(6, 2) + store +
                                        "dac palette.bin\n" + save_as("bank.spr")));
    ASSERT_EQ(r.status, 0) << r.error;
    const BankFile bank = read_bank_or_fail(run, "bank.spr");
    EXPECT_EQ(bank.palette, read_bytes(run.file("palette.bin")));
    ASSERT_EQ(bank.slots.size(), 2u);
    EXPECT_EQ(bank.slots.at(1), drawn({{4, 9}}));
    EXPECT_EQ(bank.slots.at(3), drawn({{4, 9}, {6, 2}}));
    EXPECT_EQ(r.tones.find(failure_beep), string::npos);
}

TEST(Bank, TrimCutsEmptyRowsAndColumnsBelowAndRight) {
    EditorRun run;
    const RunResult r =
        run.run(session(paint(4, 9) + store + next_slot + next_slot + paint(6, 2) + store +
                        trim_current + answer_cancel + save_as("cancel.spr") +  //
                        trim_current + answer_ok + save_as("current.spr") +        //
                        trim_all + answer_ok + save_as("all.spr")));
    ASSERT_EQ(r.status, 0) << r.error;

    const BankFile cancelled = read_bank_or_fail(run, "cancel.spr");
    EXPECT_EQ(cancelled.slots.at(3), drawn({{4, 9}, {6, 2}}));

    const BankFile current = read_bank_or_fail(run, "current.spr");
    EXPECT_EQ(current.slots.at(1), drawn({{4, 9}}));
    EXPECT_EQ(current.slots.at(3), drawn({{4, 9}, {6, 2}}, 7, 10));

    const BankFile all = read_bank_or_fail(run, "all.spr");
    ASSERT_EQ(all.slots.size(), 2u);
    EXPECT_EQ(all.slots.at(1), drawn({{4, 9}}, 5, 10));
    EXPECT_EQ(all.slots.at(3), drawn({{4, 9}, {6, 2}}, 7, 10));
}

TEST(Bank, DeleteAndInsertMoveTheLaterSprites) {
    // Slots 5..8 hold S0..S3; S_k has colour 1 in cells (0..k, 0).
    string fill;
    // The work sprite is not cleared between passes, so each pass adds one cell to what the
    // previous slot got.
    for (int k = 0; k < 4; ++k) fill += paint(k, 0) + store + next_slot;
    EditorRun run;
    // Four steps from slot 1 reach slot 5, and four steps back return there after the fill. Insert
    // at 5 shifts 5..8 to 6..9. Deleting the now-empty slot 5 restores a.spr byte for byte. A
    // second delete removes S0 and shifts the rest down.
    const RunResult r = run.run(session(repeat(next_slot, 4) + fill + repeat(previous_slot, 4) + save_as("a.spr") +
                                        insert_slot + save_as("inserted.spr") + delete_slot + save_as("back.spr") +
                                        delete_slot + save_as("deleted.spr")));
    ASSERT_EQ(r.status, 0) << r.error;

    std::vector<Sprite> s;
    for (int k = 0; k < 4; ++k) {
        Sprite sprite = drawn({});
        // Row 0 comes first, so cell (x, 0) is pixel x.
        for (int x = 0; x <= k; ++x) sprite.pixels[std::size_t(x)] = 1;
        s.push_back(sprite);
    }
    const std::map<int, Sprite> original{{5, s[0]}, {6, s[1]}, {7, s[2]}, {8, s[3]}};
    EXPECT_EQ(read_bank_or_fail(run, "a.spr").slots, original);
    EXPECT_EQ(read_bank_or_fail(run, "inserted.spr").slots,
              (std::map<int, Sprite>{{6, s[0]}, {7, s[1]}, {8, s[2]}, {9, s[3]}}));
    EXPECT_EQ(read_bytes(run.file("back.spr")), read_bytes(run.file("a.spr")));
    EXPECT_EQ(read_bank_or_fail(run, "deleted.spr").slots, (std::map<int, Sprite>{{5, s[1]}, {6, s[2]}, {7, s[3]}}));
}

TEST(Bank, SlotRowKnobAndArrowsAndAFullEndRefusesInsert) {
    EditorRun run;
    // The knob's press area is slider_x + 1 .. + 2: x 201 at slot 1, 301 at 999, 202 at 10.
    const RunResult r = run.run(session(
        "drag left 201 123 300 123 4\n" "wait 10\n" "snapshot s1000.png\n" + paint(1, 1) + store + next_slot +
        "wait 10\n" "snapshot next.png\n" + previous_slot + "wait 10\n" "snapshot s999.png\n" +
        "drag left 301 123 201 123 4\n" "wait 10\n" "snapshot s10.png\n" + "drag left 202 123 200 123 2\n" +
        paint(2, 2) + store + insert_slot + save_as("full.spr") +
        "move 310 124\n" "down right\n" "wait 40\n" "up\n" "wait 10\n" "snapshot held.png\n"));
    // Slot 1000 is stored first, so no slot after 1000 is reached and the insert at slot 1 must be
    // refused. The bank then holds only slots 1 and 1000.
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(slot_number(run.snapshot("s1000.png")), "1000");
    EXPECT_EQ(slot_number(run.snapshot("next.png")), "1000");
    EXPECT_EQ(slot_number(run.snapshot("s999.png")), "999");
    EXPECT_EQ(slot_number(run.snapshot("s10.png")), "10");
    // The right button steps once per poll while it is held.
    EXPECT_GT(std::stoi(slot_number(run.snapshot("held.png"))), 2);

    const BankFile full = read_bank_or_fail(run, "full.spr");
    ASSERT_EQ(full.slots.size(), 2u);
    // Slot 1 holds both cells, since (1, 1) was still on the work sprite when (2, 2) was painted.
    EXPECT_EQ(full.slots.at(1), drawn({{1, 1}, {2, 2}}));
    EXPECT_EQ(full.slots.at(1000), drawn({{1, 1}}));
}

TEST(Bank, DeleteAllEmptiesTheBankAndTheEmptyFileLoadsBack) {
    EditorRun run;
    // Storing at slot 1 and slot 3 gives kept.spr its two sprites. After delete all, store writes
    // to slot 1 again. Loading empty.spr then drops that stored sprite, so empty2.spr must equal
    // empty.spr.
    const RunResult r = run.run(session(
        paint(3, 3) + store + next_slot + next_slot + store + delete_all + answer_cancel + save_as("kept.spr") +
        delete_all + answer_ok + save_as("empty.spr") +
        // Slot 1 again after delete all; then the empty file replaces a stored sprite.
        store + save_as("one.spr") + load("empty.spr") + save_as("empty2.spr") +
        // A bank loads back as it was saved, and loading goes back to slot 1.
        repeat(next_slot, 4) + load("kept.spr") + "wait 10\nsnapshot loaded.png\n" + save_as("kept2.spr")));
    ASSERT_EQ(r.status, 0) << r.error;

    EXPECT_EQ(read_bank_or_fail(run, "kept.spr").slots.size(), 2u);
    const Bytes empty = read_bytes(run.file("empty.spr"));
    // A bank with every slot empty is exactly the header plus 1000 empty flags.
    EXPECT_EQ(empty.size(), empty_bank_bytes);
    EXPECT_TRUE(read_bank_or_fail(run, "empty.spr").slots.empty());
    EXPECT_EQ(read_bank_or_fail(run, "one.spr").slots.count(1), 1u);
    EXPECT_EQ(read_bytes(run.file("empty2.spr")), empty);
    EXPECT_EQ(read_bytes(run.file("kept2.spr")), read_bytes(run.file("kept.spr")));
    EXPECT_EQ(slot_number(run.snapshot("loaded.png")), "1");
    EXPECT_EQ(r.tones.find(failure_beep), string::npos);
}

TEST(Bank, ANonSpriteFileLeavesTheBankAsItWasAndBeeps) {
    EditorRun run;
    // One load reads a text file and the other names a file that does not exist. Both loads must
    // fail and change nothing.
    std::ofstream(run.file("junk.spr")) << "This is not a sprite file at all, only some text.\n";
    const RunResult r = run.run(session(paint(5, 5) + store + "dac before.bin\n" + save_as("before.spr") +
                                        load("junk.spr") + load("missing.spr") + "dac after.bin\n" +
                                        save_as("after.spr")));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(read_bytes(run.file("after.spr")), read_bytes(run.file("before.spr")));
    // The palette, dumped before and after the loads, must also be unchanged.
    EXPECT_EQ(read_bytes(run.file("after.bin")), read_bytes(run.file("before.bin")));
    EXPECT_EQ(read_bank_or_fail(run, "after.spr").slots.at(1), drawn({{5, 5}}));
    // One failure beep for each of the two loads.
    const auto first = r.tones.find(failure_beep);
    ASSERT_NE(first, string::npos) << r.tones;
    EXPECT_NE(r.tones.find(failure_beep, first + 1), string::npos) << r.tones;
}

TEST(Bank, AFailedSaveBeepsAndCancelWritesNothing) {
    EditorRun run;
    // A directory named taken.spr makes saving under that name fail.
    fs::create_directory(run.file("taken.spr"));
    const RunResult r = run.run(session(paint(5, 5) + store + save_as("taken.spr") + tool(22) + selector_cancel +
                                        save_as("")));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_TRUE(fs::is_directory(run.file("taken.spr")));
    // The directory and the blank name each fail once; Cancel is silent.
    const auto first = r.tones.find(failure_beep);
    ASSERT_NE(first, string::npos) << r.tones;
    const auto second = r.tones.find(failure_beep, first + 1);
    ASSERT_NE(second, string::npos) << r.tones;
    EXPECT_EQ(r.tones.find(failure_beep, second + 1), string::npos) << r.tones;
    // Only regular .spr files count. The taken.spr directory is expected to remain.
    for (const auto& e : fs::directory_iterator(run.dir()))
        EXPECT_FALSE(e.is_regular_file() && e.path().extension() == ".spr") << e.path() << " was written";
}

TEST(Bank, SelectorListsEntersTypesAndStaysInTheDirectory) {
    EditorRun run;
    fs::create_directory(run.file("art"));
    std::ofstream(run.file("one.spr")) << "0123456789";
    // Expected: one.spr listed with size 10, TWO.SPR with size 0, and notes.txt not listed.
    std::ofstream(run.file("TWO.SPR")) << "";
    std::ofstream(run.file("notes.txt")) << "text";

    // The rows the listing must show, from the directory's own order.
    std::vector<string> top_rows;
    // Directories come first, then the sprite files, each group in the order directory_order
    // gives.
    for (const auto& name : directory_order(run.dir()))
        if (name == "." || name == ".." || name == "art") top_rows.push_back(name + " <DIR>");
    for (const auto& name : directory_order(run.dir()))
        if (name == "one.spr") top_rows.push_back("one.spr 10");
        else if (name == "TWO.SPR") top_rows.push_back("TWO.SPR 0");
    // Finds the row that shows "art", so the script clicks that row.
    int art_row = 0;
    while (top_rows[std::size_t(art_row)] != "art <DIR>") ++art_row;

    const RunResult r = run.run(session(
        paint(7, 7) + store + tool(22) + "wait 10\n" "snapshot top.png\n" + selector_row(art_row) +
        "wait 10\n" "snapshot art.png\n" + typed("inner.spr") +
        // The next selector opens in "art", where the bank was written.
        tool(21) + "wait 10\n" "snapshot again.png\n" + selector_cancel));
    // The editor writes its snapshots into its current directory, "art" after the first.
    ASSERT_EQ(r.status, 0) << r.error;

    EXPECT_EQ(listed_rows(run.snapshot("top.png")), top_rows);
    std::vector<string> art_rows;
    // The snapshot is taken before inner.spr exists, so only . and .. are listed in art.
    for (const auto& name : {".", ".."}) art_rows.push_back(string(name) + " <DIR>");
    EXPECT_EQ(listed_rows(run.snapshot("art/art.png")), art_rows);
    const BankFile inner = read_bank_or_fail(run, "art/inner.spr");
    EXPECT_EQ(inner.slots.at(1), drawn({{7, 7}}));
    const std::vector<string> again = listed_rows(run.snapshot("art/again.png"));
    // The later selector lists inner.spr with its size on disk.
    EXPECT_NE(std::find(again.begin(), again.end(), "inner.spr " + std::to_string(fs::file_size(run.file("art/inner.spr")))),
              again.end());
    EXPECT_EQ(r.tones.find(failure_beep), string::npos);
}

TEST(Bank, SpritesLargerThanTheWorkSpriteAreClippedFetchedInPartAndNotTrimmed) {
    EditorRun run;
    Bytes palette(768);
    // Palette components are (7i) mod 64, all 0..63, so snapshot_color can predict snapshot
    // pixels.
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t((i * 7) % 64);
    Sprite large{100, 80, {}};
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) large.pixels.push_back(std::uint8_t(x < 64 && y < 64 ? 2 + (x + y) % 5 : 9));
    // An all-zero 10 x 10 sprite in slot 2.
    const Sprite blank{10, 10, Bytes(100, 0)};
    write_bytes(run.file("large.spr"), sprite_file_bytes(palette, {{1, large}, {2, blank}}));

    const RunResult r = run.run(session(load("large.spr") + "wait 10\n" "snapshot thumbs.png\n" + trim_all + answer_ok +
                                        save_as("trimmed.spr") + fetch + store + save_as("fetched.spr")));
    ASSERT_EQ(r.status, 0) << r.error;

    const auto thumbs = run.snapshot("thumbs.png");
    // Colour 9, the colour of the part of the large sprite outside its top-left 64 x 64, as it
    // appears in a snapshot.
    const std::uint32_t outside = snapshot_color(palette, 9);
    EXPECT_EQ(thumbs.at(186, 133), snapshot_color(palette, 2));
    EXPECT_EQ(thumbs.at(250, 197), outside);  // the box's last pixel still shows the sprite
    EXPECT_NE(thumbs.at(252, 140), outside);  // the next box holds slot 2's blank sprite
    EXPECT_NE(thumbs.at(200, 198), outside);  // nothing below the box
    EXPECT_NE(thumbs.at(200, 199), outside);

    const BankFile trimmed = read_bank_or_fail(run, "trimmed.spr");
    // Trim-all must leave both the oversized sprite and the blank sprite exactly as loaded.
    EXPECT_EQ(trimmed.slots.at(1), large);
    EXPECT_EQ(trimmed.slots.at(2), blank);

    // Fetch takes only the top-left 64 x 64 of the large sprite, and storing it writes that part
    // back to slot 1 at 64 x 64.
    Sprite top_left{64, 64, {}};
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) top_left.pixels.push_back(std::uint8_t(large.at(x, y)));
    EXPECT_EQ(read_bank_or_fail(run, "fetched.spr").slots.at(1), top_left);
}

}  // namespace
}  // namespace e2e

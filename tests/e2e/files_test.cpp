// Files end to end, through the editor's own menus: saves that must not replace what they
// find (write-protected files, full disks), saves that keep what the old file was (mode,
// links, hard links, long names, names differing in case), opens that must not wait (FIFOs),
// the GIF import's temporary folder, a folder that can be entered but not read, and a
// signal that arrives during a save.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "formats/blk_pak.h"
#include "tests/e2e/editor_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using std::string;

constexpr const char* failure_beep = "200 200\n";

// --- Script pieces -------------------------------------------------------------------

string paint(int x, int y) { return "click " + std::to_string(2 + 2 * x) + " " + std::to_string(2 + 2 * y) + "\n"; }
const string store = "click 170 124\n";
const string next_slot = "click 310 124\n";
string save_bank(const string& name) { return tool(22) + typed(name); }
string load_bank(const string& name) { return tool(21) + typed(name); }
string selector_row(int row) { return "click 120 " + std::to_string(36 + 10 * row) + "\n"; }

// The palette editor, opened and closed around its Load or Save.
const string palette_editor = "click 58 193\n";
const string palette_done = "click 60 117\n";
string save_palette(const string& name) { return palette_editor + "click 100 67\n" + typed(name) + palette_done; }
string load_palette(const string& name) { return palette_editor + "click 86 67\n" + typed(name) + palette_done; }

// The picture menu (tool 25): rows 15 pixels apart, CANCEL below them.
enum PictureRow { blk_row, pak_row, pcx_row, cel_row, gif_row };
string menu_row(int row) { return "click 60 " + std::to_string(11 + 15 * row) + "\nwait 10\n"; }
const string menu_cancel = "click 60 101\nwait 10\n";
string save_picture(int row, const string& name) {
    return tool(25) + menu_row(1) + menu_row(row) + typed(name) + menu_cancel;
}
string load_picture(int row, const string& name) {
    return tool(25) + menu_row(0) + menu_row(row) + typed(name) + menu_cancel;
}
// Colour 37 from the palette grid, then the clear tool with it.
const string clear_picture_to_37 = "click 39 138\n" + tool(29);

int beeps(const RunResult& r) {
    int n = 0;
    for (auto at = r.tones.find(failure_beep); at != string::npos; at = r.tones.find(failure_beep, at + 1)) ++n;
    return n;
}

// --- The disk --------------------------------------------------------------------------

bool root() { return geteuid() == 0; }

// Runs as nobody where the test is root, so that permissions apply as to any user.
RunOptions ordinary_user() { return RunOptions{{}, {}, root()}; }

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

ino_t inode_of(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_ino;
}

// What a scripted run leaves in its directory besides the files it saves.
const std::set<string> run_files = {"script.txt", "stdout.txt", "stderr.txt", "tones.txt"};

std::set<string> names_in(const fs::path& dir) {
    std::set<string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::set<string> with(std::set<string> names, std::initializer_list<string> more) {
    names.insert(more.begin(), more.end());
    return names;
}

void put(const fs::path& p, const string& text) { std::ofstream(p, std::ios::binary) << text; }

Bytes bytes_of(const string& text) { return Bytes(text.begin(), text.end()); }

// A tmpfs of `size` over `dir`, filled to its last block; false where the test may not
// mount one. Files written into the folder before it is full stay.
class FullDisk {
public:
    explicit FullDisk(const fs::path& dir) : dir_(dir) {
        fs::create_directories(dir_);
        mounted_ = root() && mount("brimlo-test", dir_.c_str(), "tmpfs", 0, "size=256k,mode=0777") == 0;
    }
    ~FullDisk() {
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    void fill() const {
        std::ofstream filler(dir_ / "filler", std::ios::binary);
        const string block(4096, 'f');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }

private:
    fs::path dir_;
    bool mounted_ = false;
};

// --- Saves that must not replace ----------------------------------------------------------

TEST(Files, AWriteProtectedFileIsRefusedWithABeepAndKeptWhole) {
    EditorRun run;
    const std::vector<string> protected_files = {"keep.spr", "keep.pal", "keep.blk", "keep.pak",
                                                 "keep.pcx", "keep.cel", "linked.spr"};
    for (const string& name : protected_files) put(run.file(name), "old " + name);
    fs::create_hard_link(run.file("linked.spr"), run.file("other.spr"));
    fs::create_symlink("keep.pal", run.file("link.pal"));
    for (const string& name : protected_files) chmod(run.file(name).c_str(), 0444);
    const std::set<string> before = names_in(run.dir());

    const RunResult r = run.run_with(
        session(paint(5, 5) + store + save_bank("keep.spr") + save_bank("linked.spr") + save_bank("other.spr") +
                save_palette("keep.pal") + save_palette("link.pal") + save_picture(blk_row, "keep.blk") +
                save_picture(pak_row, "keep.pak") + save_picture(pcx_row, "keep.pcx") +
                save_picture(cel_row, "keep.cel") +
                // The editor goes on: a new file is saved.
                save_bank("fresh.spr")),
        ordinary_user());
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(beeps(r), 9) << r.tones;
    for (const string& name : protected_files) {
        EXPECT_EQ(read_bytes(run.file(name)), bytes_of("old " + name)) << name;
        EXPECT_EQ(mode_of(run.file(name)), 0444u) << name;
    }
    EXPECT_EQ(read_bytes(run.file("other.spr")), bytes_of("old linked.spr"));
    EXPECT_EQ(inode_of(run.file("other.spr")), inode_of(run.file("linked.spr")));
    EXPECT_EQ(fs::read_symlink(run.file("link.pal")), "keep.pal");
    EXPECT_GT(fs::file_size(run.file("fresh.spr")), 2785u);
    EXPECT_EQ(names_in(run.dir()), with(before, {"fresh.spr", "script.txt", "stdout.txt", "stderr.txt", "tones.txt"}));
}

TEST(Files, AFullDiskRefusesTheSaveWithABeepAndKeepsTheOldFileWhole) {
    EditorRun run;
    FullDisk disk(run.file("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "a small tmpfs needs root and the right to mount";
    put(run.file("disk/keep.spr"), "old bank");
    put(run.file("disk/keep.pal"), "old palette");
    fs::create_hard_link(run.file("disk/keep.pal"), run.file("disk/also.pal"));
    put(run.file("disk/keep.blk"), "old picture");
    disk.fill();
    const std::set<string> before = names_in(run.file("disk"));

    // "disk" is the third directory row after "." and ".."; the selector stays there.
    std::vector<string> dirs;
    for (const string& name : directory_order(run.dir()))
        if (name == "." || name == ".." || name == "disk") dirs.push_back(name);
    const int disk_row = int(std::find(dirs.begin(), dirs.end(), "disk") - dirs.begin());
    const RunResult r = run.run(session(paint(5, 5) + store + tool(22) + selector_row(disk_row) + typed("keep.spr") +
                                        save_palette("also.pal") + save_picture(blk_row, "keep.blk")));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(beeps(r), 3) << r.tones;
    EXPECT_EQ(read_bytes(run.file("disk/keep.spr")), bytes_of("old bank"));
    EXPECT_EQ(read_bytes(run.file("disk/keep.pal")), bytes_of("old palette"));
    EXPECT_EQ(read_bytes(run.file("disk/also.pal")), bytes_of("old palette"));
    EXPECT_EQ(read_bytes(run.file("disk/keep.blk")), bytes_of("old picture"));
    EXPECT_EQ(names_in(run.file("disk")), before);
}

// --- Saves that keep what the old file was ------------------------------------------------

TEST(Files, ASaveKeepsTheModeTheLinkAndEveryHardLinkedName) {
    EditorRun run;
    put(run.file("private.spr"), "old");
    chmod(run.file("private.spr").c_str(), 0640);
    fs::create_directory(run.file("real"));
    put(run.file("real/target.pal"), "old");
    chmod(run.file("real/target.pal").c_str(), 0604);
    fs::create_symlink("real/target.pal", run.file("link.pal"));
    put(run.file("one.pcx"), "old");
    fs::create_hard_link(run.file("one.pcx"), run.file("two.pcx"));
    const ino_t linked = inode_of(run.file("one.pcx"));
    const std::set<string> before = names_in(run.dir());

    const RunResult r = run.run(session(paint(5, 5) + store + save_bank("private.spr") + save_palette("link.pal") +
                                        save_picture(pcx_row, "two.pcx")));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(beeps(r), 0) << r.tones;
    EXPECT_GT(fs::file_size(run.file("private.spr")), 2785u);
    EXPECT_EQ(mode_of(run.file("private.spr")), 0640u);
    EXPECT_EQ(fs::read_symlink(run.file("link.pal")), "real/target.pal");
    EXPECT_EQ(fs::file_size(run.file("real/target.pal")), 768u);
    EXPECT_EQ(mode_of(run.file("real/target.pal")), 0604u);
    const Bytes pcx = read_bytes(run.file("one.pcx"));
    ASSERT_GT(pcx.size(), 128u + 769u);
    EXPECT_EQ(pcx[0], 0x0A);
    EXPECT_EQ(read_bytes(run.file("two.pcx")), pcx);
    EXPECT_EQ(inode_of(run.file("one.pcx")), linked);
    EXPECT_EQ(inode_of(run.file("two.pcx")), linked);
    EXPECT_EQ(names_in(run.dir()), with(before, {"script.txt", "stdout.txt", "stderr.txt", "tones.txt"}));
    EXPECT_EQ(names_in(run.file("real")), std::set<string>{"target.pal"});
}

TEST(Files, ANameOfTheLongestLengthIsSavedOverWhenChosenFromTheList) {
    EditorRun run;
    const string long_name = string(251, 'n') + ".spr";
    put(run.file(long_name), "old");
    // Rows 0 and 1 are "." and "..", then the one sprite file.
    const RunResult r = run.run(session(paint(5, 5) + store + tool(22) + selector_row(2)));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(beeps(r), 0) << r.tones;
    EXPECT_GT(fs::file_size(run.file(long_name)), 2785u);
    EXPECT_EQ(names_in(run.dir()), with(run_files, {long_name}));
}

TEST(Files, ATypedNameIsSavedAsTypedAndOpenedWhateverItsCase) {
    EditorRun run;
    const Bytes kept(768, 5);
    write_bytes(run.file("keep.pal"), kept);
    Bytes other(768, 0);
    for (std::size_t i = 0; i < other.size(); ++i) other[i] = std::uint8_t(i % 64);
    write_bytes(run.file("other.pal"), other);
    const RunResult r = run.run(session(save_palette("KEEP.PAL") + load_palette("OTHER.PAL") + "dac loaded.bin\n"), {"1", "1"});
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(beeps(r), 0) << r.tones;
    EXPECT_EQ(read_bytes(run.file("keep.pal")), kept);
    EXPECT_EQ(read_bytes(run.file("KEEP.PAL")), read_bytes(fs::path(BRIMLO_BUILD_DIR) / "default.pal"));
    EXPECT_EQ(read_bytes(run.file("loaded.bin")), other);
}

// --- Opens that must not wait ------------------------------------------------------------

TEST(Files, AFifoOrADeviceIsRefusedWithABeepInsteadOfWaitedOn) {
    EditorRun run;
    for (const char* name : {"x.spr", "x.pal", "x.pcx", "X.GIF"}) ASSERT_EQ(mkfifo(run.file(name).c_str(), 0666), 0);
    fs::create_symlink("/dev/zero", run.file("zero.blk"));
    const RunResult r = run.run(session(paint(5, 5) + store + load_bank("x.spr") + load_palette("x.pal") +
                                        load_picture(pcx_row, "x.pcx") + load_picture(gif_row, "X.GIF") +
                                        load_picture(blk_row, "zero.blk") + save_bank("after.spr")));
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(beeps(r), 5) << r.tones;
    // The bank was left as it was.
    EXPECT_GT(fs::file_size(run.file("after.spr")), 2785u);
}

// --- The GIF import's temporary file --------------------------------------------------------

// Sixteen colours on a 640 x 480 picture, made by ImageMagick.
bool write_gif(const EditorRun& run, const string& name) {
    const string command = "/usr/bin/convert -size 640x480 plasma:fractal -colors 16 GIF87:" +
                           run.file(name).string() + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST(Files, AGifImportWhoseTemporaryFolderIsFullOrUnwritableFailsAsAFailedLoad) {
    if (!fs::exists("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick is not installed";
    struct Case {
        const char* name;
        bool full;
    };
    for (const Case c : {Case{"unwritable", false}, Case{"full", true}}) {
        SCOPED_TRACE(c.name);
        EditorRun run;
        ASSERT_TRUE(write_gif(run, "PIC.GIF"));
        std::optional<FullDisk> disk;
        if (c.full) {
            disk.emplace(run.file("tmp"));
            if (!disk->mounted()) {
                std::cout << "skipped: a small tmpfs needs root and the right to mount\n";
                continue;
            }
            disk->fill();
        } else {
            put(run.file("tmp"), "a file where the temporary folder should be");
        }
        RunOptions options{{}, {"TMPDIR=" + run.file("tmp").string()}};
        const RunResult r = run.run_with(
            session(clear_picture_to_37 + "dac before.bin\n" + load_picture(gif_row, "PIC.GIF") + "dac after.bin\n" + save_picture(blk_row, "out.blk")),
            options);
        ASSERT_EQ(r.status, 0) << r.error;
        EXPECT_EQ(beeps(r), 1) << r.tones;
        EXPECT_EQ(read_bytes(run.file("after.bin")), read_bytes(run.file("before.bin")));
        const formats::ReadResult picture = formats::decode_blk(read_bytes(run.file("out.blk")));
        ASSERT_TRUE(picture.block);
        const auto pixels = picture.block->pixel_span();
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 37; }));
    }
}

// --- A folder that can be entered but not read ----------------------------------------------

TEST(Files, AFolderThatCannotBeReadStillOffersDotAndDotDot) {
    EditorRun run;
    fs::create_directory(run.file("locked"));
    put(run.file("locked/hidden.spr"), "x");
    chmod(run.file("locked").c_str(), 0111);
    std::vector<string> dirs;
    for (const string& name : directory_order(run.dir()))
        if (name == "." || name == ".." || name == "locked") dirs.push_back(name);
    const int locked_row = int(std::find(dirs.begin(), dirs.end(), "locked") - dirs.begin());

    // Snapshots go to the editor's current directory, which cannot be written in "locked".
    const RunResult r = run.run_with(session(paint(5, 5) + store + tool(22) + selector_row(locked_row) +
                                             "wait 10\nsnapshot " + run.file("locked.png").string() + "\n" +
                                             selector_row(1) + typed("out.spr")),
                                     ordinary_user());
    chmod(run.file("locked").c_str(), 0755);
    ASSERT_EQ(r.status, 0) << r.error;
    EXPECT_EQ(listed_rows(run.snapshot("locked.png")), (std::vector<string>{". <DIR>", ".. <DIR>"}));
    // ".." led back out, where the bank was saved.
    EXPECT_GT(fs::file_size(run.file("out.spr")), 2785u);
    EXPECT_EQ(beeps(r), 0) << r.tones;
}

// --- A signal during a save ----------------------------------------------------------------

// A bank of 300 full 64 x 64 sprites takes a while to write; SIGTERM is sent as soon as the
// save's own file appears beside the target. However the editor then ends, the bank file is
// whole and nothing else is left beside it.
TEST(Files, ASignalDuringASaveLeavesAWholeFileAndNothingElse) {
    EditorRun run;
    string fill_bank;
    for (int i = 0; i < 300; ++i) fill_bank += store + next_slot;
    put(run.file("bank.spr"), "old");
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(watch, run.dir().c_str(), IN_CREATE), 0);
    RunOptions options{{}, {"XDG_STATE_HOME=" + run.file("state").string()}};
    const pid_t editor = run.start(session(paint(5, 5) + fill_bank + save_bank("bank.spr") + "wait 100000\n"), options);

    // The first file made that is none of the run's own is the save's. The time limit only
    // guards against an editor that never saves.
    bool seen = false;
    alignas(inotify_event) char events[4096];
    pollfd wanted{watch, POLLIN, 0};
    while (!seen) {
        ASSERT_EQ(poll(&wanted, 1, 60000), 1) << "the save never began";
        const ssize_t n = read(watch, events, sizeof events);
        ASSERT_GT(n, 0);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            seen = seen || (e->len > 0 && !run_files.contains(e->name) && string(e->name) != "state");
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    kill(editor, SIGTERM);
    const RunResult r = run.finish(editor);
    close(watch);

    EXPECT_TRUE(r.end_signal == SIGTERM || r.status == 0) << r.status << " " << r.error;
    const Bytes bank = read_bytes(run.file("bank.spr"));
    EXPECT_EQ(bank.size(), 2785u + 300u * (4u + 64u * 64u));
    std::set<string> left = names_in(run.dir());
    left.erase("state");
    EXPECT_EQ(left, with(run_files, {"bank.spr"}));
}

}  // namespace
}  // namespace e2e

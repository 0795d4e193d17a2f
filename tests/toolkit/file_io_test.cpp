// Opening and saving files on a real disk: what a read refuses without waiting, how a
// name is found without regard to case, and what a save keeps of the file it replaces,
// also when it must not replace it, when the disk is full and when a signal arrives.
#include "toolkit/file_io.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The user and group id that as_ordinary_user switches to when the tests run as root, and that
// SetUp gives the scratch folder to.
constexpr uid_t nobody = 65534;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the whole file as raw bytes; a file that cannot be opened reads as empty.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    // lstat does not follow a symlink, so this reports the link itself, and only the permission
    // bits are kept.
    lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

struct stat stat_of(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st;
}

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Saves through the toolkit's atomic write; `why`, when given, receives the reason a save fails.
bool save(const fs::path& p, const Bytes& b, std::error_code* why = nullptr) {
    return toolkit::write_file_atomically(p.string(), b, why);
}

// Runs `body` in a child process as a user who may not override permissions: as nobody
// when the tests run as root, else as the test's own user. The child's answer comes back
// as its exit status.
bool as_ordinary_user(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        // Supplementary groups and the group id are dropped before the user id, because once
        // setuid gives up root the other two calls would no longer be allowed; a failed drop exits
        // 2, which the parent reads as false.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    // Only a normal exit with status 0 counts as true, so a child ended by a signal also reads as
    // false.
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so the buffer must be writable and the
        // result is a fresh private folder.
        std::string pattern = (fs::temp_directory_path() / "brimlo-file-io-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The ordinary user of as_ordinary_user may create files here.
        if (geteuid() == 0) { ASSERT_EQ(chown(dir_.c_str(), nobody, nobody), 0); }
        // A fixed umask of 022 makes a newly created file come out as 0644, which the save tests
        // expect; the previous mask is put back in TearDown.
        previous_umask_ = umask(022);
    }
    void TearDown() override {
        umask(previous_umask_);
        // The tmpfs is detached first so that remove_all then deletes the real folder underneath
        // it rather than only the mount's contents.
        if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // A small tmpfs over the scratch folder; false where the test cannot mount one.
    bool mount_small_disk() {
        // 256 KiB is small enough to fill quickly; mode 0777 lets the ordinary user write to the
        // mount as well.
        if (geteuid() != 0 || mount("brimlo-test", dir_.c_str(), "tmpfs", 0, "size=256k,mode=0777") != 0) return false;
        mounted_ = true;
        return true;
    }

    fs::path at(const std::string& name) const { return dir_ / name; }

    fs::path dir_;
    mode_t previous_umask_ = 0;
    bool mounted_ = false;
};

// --- Reading ---------------------------------------------------------------------------

TEST_F(FileIo, ReadingRefusesWhatIsNotARegularFileWithoutWaiting) {
    ASSERT_EQ(mkfifo(at("pipe.spr").c_str(), 0666), 0);
    fs::create_directory(at("folder.pal"));
    fs::create_symlink("pipe.spr", at("to_pipe.spr"));
    // A bound Unix socket leaves a socket file at the path, one more kind of non-regular file to
    // refuse.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = at("socket.pcx").string();
    // sun_path is a fixed array, so a long temporary folder could leave no room for the path and
    // its terminating zero.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string path;
        std::error_code reason;
    } cases[] = {
        {at("pipe.spr").string(), toolkit::not_a_regular_file()},
        {at("to_pipe.spr").string(), toolkit::not_a_regular_file()},
        {"/dev/null", toolkit::not_a_regular_file()},
        {socket_path, toolkit::not_a_regular_file()},
        {at("folder.pal").string(), std::make_error_code(std::errc::is_a_directory)},
        {at("missing.spr").string(), std::make_error_code(std::errc::no_such_file_or_directory)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::error_code why;
        // A FIFO opened for reading would block until a writer appeared, so passing these checks
        // without a hang shows the refusal comes before any waiting open.
        EXPECT_FALSE(toolkit::read_file(c.path, 1000, &why));
        EXPECT_EQ(why, c.reason) << why.message();
        EXPECT_EQ(toolkit::open_for_reading(c.path), -1);
    }
    close(listener);
}

TEST_F(FileIo, ReadingStopsAtTheSizeCap) {
    // The cap is the largest size allowed: 769 bytes fail under a cap of 768 and are read whole
    // under a cap of 769.
    put(at("big.pal"), std::string(769, 'x'));
    std::error_code why;
    EXPECT_FALSE(toolkit::read_file(at("big.pal").string(), 768, &why));
    EXPECT_EQ(why, std::make_error_code(std::errc::file_too_large));
    EXPECT_EQ(toolkit::read_file(at("big.pal").string(), 769)->size(), 769u);
}

// Input named to the program itself, such as a script, may come through a pipe.
TEST_F(FileIo, AStreamIsReadToItsEndFromAPipeAsFromAFile) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "click 1 2\n", 10), 10);
    close(ends[1]);
    // A pipe has no size to check up front, so reading it through its /dev/fd name shows
    // read_stream reads until end of file instead.
    const auto piped = toolkit::read_stream("/dev/fd/" + std::to_string(ends[0]), 100);
    close(ends[0]);
    ASSERT_TRUE(piped);
    EXPECT_EQ(*piped, bytes_of("click 1 2\n"));

    put(at("script.txt"), std::string(101, 'x'));
    std::error_code why;
    // A regular file one byte over the cap is refused with the same reason read_file gives.
    EXPECT_FALSE(toolkit::read_stream(at("script.txt").string(), 100, &why));
    EXPECT_EQ(why, std::make_error_code(std::errc::file_too_large));
    EXPECT_FALSE(toolkit::read_stream(dir_.string(), 100, &why));
    EXPECT_EQ(why, std::make_error_code(std::errc::is_a_directory));
    // Only "script.txt" exists, so a stream is not looked up without regard to case the way
    // read_file looks up a name.
    EXPECT_FALSE(toolkit::read_stream(at("SCRIPT.TXT").string(), 100, &why));
    EXPECT_EQ(why, std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST_F(FileIo, OpeningFindsARegularFileWhoseNameDiffersOnlyInCase) {
    put(at("Pic.SPR"), "pic");
    ASSERT_EQ(mkfifo(at("odd.pal").c_str(), 0666), 0);
    // Both "odd.pal" (a FIFO) and "ODD.Pal" (a regular file) match "ODD.PAL" when case is ignored;
    // the cases below show which one opens.
    put(at("ODD.Pal"), "regular");
    fs::create_directory(at("Sub"));
    put(at("Sub/Inner.Spr"), "inner");
    const struct {
        std::string name;
        std::optional<std::string> read;
    } cases[] = {
        {"pic.spr", "pic"},
        {"PIC.SPR", "pic"},
        // The FIFO is passed over for the regular file ...
        {"ODD.PAL", "regular"},
        // ... but a name that exists as typed is what opens, and a FIFO is refused.
        {"odd.pal", std::nullopt},
        {"Sub/inner.spr", "inner"},
        {"missing.spr", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = toolkit::read_file(at(c.name).string(), 100);
        // ASSERT rather than EXPECT, so that dereferencing `read` below never happens on an empty
        // result.
        ASSERT_EQ(read.has_value(), c.read.has_value());
        if (read) { EXPECT_EQ(*read, bytes_of(*c.read)); }
    }
}

// --- Saving ----------------------------------------------------------------------------

TEST_F(FileIo, ASaveUsesTheNameExactlyAsGiven) {
    put(at("keep.pal"), "old");
    // The existing "keep.pal" differs only in case, and the save must create a second file rather
    // than overwrite it.
    ASSERT_TRUE(save(at("KEEP.PAL"), bytes_of("new")));
    EXPECT_EQ(contents(at("keep.pal")), bytes_of("old"));
    EXPECT_EQ(contents(at("KEEP.PAL")), bytes_of("new"));
    // A new file gets what an ordinary create gives under the umask.
    EXPECT_EQ(mode_of(at("KEEP.PAL")), 0644u);
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"keep.pal", "KEEP.PAL"}));
}

TEST_F(FileIo, ASaveKeepsTheModeTheLinksAndTheLinkedFiles) {
    const Bytes fresh = bytes_of("fresh contents");
    put(at("private.spr"), "old");
    chmod(at("private.spr").c_str(), 0640);
    fs::create_directory(at("real"));
    put(at("real/target.pal"), "old");
    chmod(at("real/target.pal").c_str(), 0604);
    fs::create_symlink("real/target.pal", at("link.pal"));
    fs::create_symlink("link.pal", at("chain.pal"));
    // The link points at a file that does not exist yet; the save has to create "real/made.pal"
    // and keep the link in place.
    fs::create_symlink("real/made.pal", at("dangling.pal"));
    put(at("one.blk"), "old and longer than the new contents will be");
    fs::create_hard_link(at("one.blk"), at("two.blk"));
    // Recorded so the check below can show the hard-linked file was rewritten in place and not
    // swapped for a new inode.
    const ino_t linked_inode = stat_of(at("one.blk")).st_ino;
    // 251 + 4 gives a 255-character name, so a save that worked through a longer name beside it
    // could not succeed here.
    const std::string long_name = std::string(251, 'n') + ".spr";
    put(at(long_name), "old");
    const std::set<std::string> before = names_in(dir_);

    // "chain.pal" goes through two links, "dangling.pal" through a link to nothing, and "two.blk"
    // is one of two hard links.
    for (const char* name : {"private.spr", "chain.pal", "dangling.pal", "two.blk"}) {
        SCOPED_TRACE(name);
        std::error_code why;
        EXPECT_TRUE(save(at(name), fresh, &why)) << why.message();
    }
    ASSERT_TRUE(save(at(long_name), fresh));

    EXPECT_EQ(contents(at("private.spr")), fresh);
    EXPECT_EQ(mode_of(at("private.spr")), 0640u);
    EXPECT_EQ(fs::read_symlink(at("chain.pal")), "link.pal");
    EXPECT_EQ(fs::read_symlink(at("link.pal")), "real/target.pal");
    EXPECT_EQ(contents(at("real/target.pal")), fresh);
    EXPECT_EQ(mode_of(at("real/target.pal")), 0604u);
    EXPECT_EQ(fs::read_symlink(at("dangling.pal")), "real/made.pal");
    EXPECT_EQ(contents(at("real/made.pal")), fresh);
    for (const char* name : {"one.blk", "two.blk"}) {
        EXPECT_EQ(contents(at(name)), fresh) << name;
        EXPECT_EQ(stat_of(at(name)).st_ino, linked_inode) << name;
        EXPECT_EQ(stat_of(at(name)).st_nlink, 2u) << name;
    }
    EXPECT_EQ(contents(at(long_name)), fresh);
    // An unchanged set of names shows no extra file is left behind in the folder.
    EXPECT_EQ(names_in(dir_), before);
    EXPECT_EQ(names_in(at("real")), (std::set<std::string>{"target.pal", "made.pal"}));

    // The signals held back during the save are let through again.
    sigset_t now;
    // With a null set, pthread_sigmask only reads the current mask into `now`.
    pthread_sigmask(SIG_SETMASK, nullptr, &now);
    EXPECT_FALSE(sigismember(&now, SIGTERM));
}

TEST_F(FileIo, ASaveRefusesWhatItMayNotWriteAndWhatIsNoFile) {
    put(at("keep.spr"), "old");
    put(at("shared.pal"), "old");
    fs::create_hard_link(at("shared.pal"), at("other.pal"));
    fs::create_symlink("keep.spr", at("link.spr"));
    for (const char* name : {"keep.spr", "shared.pal"}) chmod(at(name).c_str(), 0444);
    ASSERT_EQ(mkfifo(at("pipe.pcx").c_str(), 0666), 0);
    fs::create_directory(at("folder.cel"));
    const std::set<std::string> before = names_in(dir_);

    // The folder is the ordinary user's, so only the files' own modes stand in the way.
    EXPECT_TRUE(as_ordinary_user([this] {
        bool all_refused = true;
        for (const char* name : {"keep.spr", "link.spr", "shared.pal"}) {
            std::error_code why;
            // The && stops at the first save that is not refused, and the later names are then not
            // tried.
            all_refused = all_refused && !save(at(name), bytes_of("new"), &why) &&
                          why == std::make_error_code(std::errc::permission_denied);
        }
        return all_refused;
    }));
    for (const char* name : {"pipe.pcx", "folder.cel"}) {
        std::error_code why;
        EXPECT_FALSE(save(at(name), bytes_of("new"), &why)) << name;
        // Either reason is accepted, since the FIFO and the folder are refused for different
        // causes.
        EXPECT_TRUE(why == toolkit::not_a_regular_file() || why == std::errc::is_a_directory) << why.message();
    }

    // "other.pal" is checked too: the refused save of "shared.pal" must not have changed the file
    // behind its hard link.
    for (const char* name : {"keep.spr", "shared.pal", "other.pal"}) {
        EXPECT_EQ(contents(at(name)), bytes_of("old")) << name;
        EXPECT_EQ(mode_of(at(name)), 0444u) << name;
    }
    EXPECT_TRUE(fs::is_symlink(at("link.spr")));
    EXPECT_TRUE(fs::is_fifo(at("pipe.pcx")));
    EXPECT_EQ(names_in(dir_), before);
}

TEST_F(FileIo, RootSavingAnotherUsersFileKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    put(at("theirs.spr"), "old");
    ASSERT_EQ(chown(at("theirs.spr").c_str(), nobody, nobody), 0);
    // The mode is set after chown so the check below sees that the save kept both the owner and
    // 0600.
    chmod(at("theirs.spr").c_str(), 0600);
    ASSERT_TRUE(save(at("theirs.spr"), bytes_of("new")));
    const struct stat st = stat_of(at("theirs.spr"));
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, nobody);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(FileIo, AFullDiskLeavesTheOldFileWhole) {
    if (!mount_small_disk()) GTEST_SKIP() << "a small tmpfs needs root and the right to mount";
    put(at("single.spr"), "old single");
    put(at("linked.spr"), "old linked");
    fs::create_hard_link(at("linked.spr"), at("second.spr"));
    // Fill the disk to the last block.
    {
        std::ofstream filler(at("filler"), std::ios::binary);
        const std::string block(4096, 'f');
        // Writes 4096-byte blocks, flushing after each, until a write or flush fails, which on
        // this mount means the disk is full.
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    const std::set<std::string> before = names_in(dir_);
    // 64 KiB cannot fit on the filled disk, so every save must fail, whether the file has one link
    // or two.
    const Bytes large(64 * 1024, 7);
    for (const char* name : {"single.spr", "second.spr"}) {
        std::error_code why;
        EXPECT_FALSE(save(at(name), large, &why)) << name;
        EXPECT_EQ(why, std::make_error_code(std::errc::no_space_on_device)) << why.message();
    }
    EXPECT_EQ(contents(at("single.spr")), bytes_of("old single"));
    EXPECT_EQ(contents(at("linked.spr")), bytes_of("old linked"));
    EXPECT_EQ(contents(at("second.spr")), bytes_of("old linked"));
    EXPECT_EQ(names_in(dir_), before);
}

// A child saves a large file; the test sends it SIGTERM as soon as the save's own file
// appears beside the target. The child ends by the signal, but only after the save: the
// target holds the whole new contents and no other file is left.
TEST_F(FileIo, ASignalDuringASaveEndsTheProcessOnlyOnceTheSaveIsDone) {
    // 16 MiB makes the save take long enough that the signal arrives while it is still under way.
    const Bytes large(16 * 1024 * 1024, 9);
    for (const bool hard_linked : {false, true}) {
        SCOPED_TRACE(hard_linked ? "hard-linked" : "single");
        put(at("bank.spr"), "old");
        if (hard_linked) fs::create_hard_link(at("bank.spr"), at("also.spr"));
        const std::set<std::string> before = names_in(dir_);
        // Watches the folder for newly created names, so the parent learns the moment the save
        // creates its own file.
        const int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_CREATE), 0);

        const pid_t child = fork();
        if (child == 0) {
            save(at("bank.spr"), large);
            // The child never exits on its own after the save, so the only way for it to end is
            // the SIGTERM.
            for (;;) pause();
        }
        alignas(inotify_event) char events[4096];
        // This read blocks until the first creation event, so the signal is sent only after the
        // save has started.
        ASSERT_GT(read(watch, events, sizeof events), 0);
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        close(watch);

        // Ending by SIGTERM shows the signal was delivered and not swallowed, while the checks
        // below show it came only after the save was complete.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_EQ(contents(at("bank.spr")), large);
        if (hard_linked) { EXPECT_EQ(contents(at("also.spr")), large); }
        EXPECT_EQ(names_in(dir_), before);
        // Both names are removed so the next iteration starts from a single "bank.spr"; removing
        // "also.spr" when it was never made is harmless.
        fs::remove(at("bank.spr"));
        fs::remove(at("also.spr"));
    }
}

}  // namespace

// The folders unsaved work is kept in: where they live, that a folder is only ever seen
// whole, and which are the newest.
#include "app/recovery_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;
using std::string;

// Makes a fresh temporary folder through mkdtemp and removes it with everything in it when the
// object goes out of scope, so each test starts in an empty folder of its own.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp rewrites the trailing six X's in place, which is why the pattern is a mutable
        // string whose data() is passed and why path_ is taken from the same string afterwards.
        string pattern = (fs::temp_directory_path() / "brimlo-kept-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no scratch folder";
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Sets an environment variable for one scope; none unsets it.
class ScopedVariable {
public:
    // The previous value is saved before anything changes, so the destructor can put it back; a
    // variable that was unset beforehand leaves old_ empty and is unset again afterwards.
    ScopedVariable(const char* name, std::optional<string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the caller's pointer is kept, so the name must outlive the object; the tests pass
    // string literals.
    const char* name_;
    std::optional<string> old_;
};

// The name may hold slashes, which the failure tests use to point into a folder that does not
// exist.
KeptFile file(const string& name, const string& text) { return {name, std::vector<std::uint8_t>(text.begin(), text.end())}; }

string text_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads the file byte for byte in binary mode, so the comparisons see exactly what was
    // written.
    return string(std::istreambuf_iterator<char>(in), {});
}

// Every entry of the folder, hidden ones included.
std::set<string> names_in(const fs::path& folder) {
    std::set<string> names;
    // directory_iterator lists only direct entries, without . and .., and a set makes the
    // comparisons independent of listing order.
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// XDG_STATE_HOME counts only when it is set, non-empty and absolute; unset, empty and
// "relative/state" all fall back to HOME/.local/state, here
// /home/someone/.local/state/brimlo/recovery.
TEST(RecoveryFolders, StateFolderFollowsXdgStateHomeWhenItIsAbsolute) {
    struct Case {
        std::optional<string> xdg_state_home;
        string expected;
    };
    const Case cases[] = {
        {"/srv/state", "/srv/state/brimlo/recovery"},
        {std::nullopt, "/home/someone/.local/state/brimlo/recovery"},
        {"", "/home/someone/.local/state/brimlo/recovery"},
        {"relative/state", "/home/someone/.local/state/brimlo/recovery"},
    };
    // HOME is fixed first so the fallback cases have a known expected path.
    const ScopedVariable home("HOME", "/home/someone");
    for (const Case& c : cases) {
        // Declared inside the loop so each case's value is undone before the next one is set.
        const ScopedVariable state("XDG_STATE_HOME", c.xdg_state_home);
        EXPECT_EQ(state_folder("recovery"), fs::path(c.expected)) << c.xdg_state_home.value_or("(unset)");
    }
}

TEST(RecoveryFolders, NewFoldersAreNamedByTheSecondAndNeverReplaceOne) {
    ScratchFolder scratch;
    const fs::path parent = scratch.path() / "state" / "recovery";
    const KeptFile first[] = {file("work.spr", "first")};
    const KeptFile second[] = {file("bank.spr", "second")};
    string error;
    // The parent does not exist yet, so write_new_folder must create it; the second call with the
    // same name gets "-2" rather than overwriting the first.
    const auto a = write_new_folder(parent, "20261212-101010", first, error);
    const auto b = write_new_folder(parent, "20261212-101010", second, error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_EQ(*a, parent / "20261212-101010");
    EXPECT_EQ(*b, parent / "20261212-101010-2");
    EXPECT_EQ(text_of(*a / "work.spr"), "first");
    EXPECT_EQ(text_of(*b / "bank.spr"), "second");
    // Only the two finished folders are in the parent, with no temporary left over from either
    // write.
    EXPECT_EQ(names_in(parent), (std::set<string>{"20261212-101010", "20261212-101010-2"}));
    struct stat status {};
    ASSERT_EQ(::stat(parent.c_str(), &status), 0);
    // The mask drops the file-type bits, leaving the permissions, which must be owner-only.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(RecoveryFolders, AFolderThatCannotBeWrittenLeavesNothingBehind) {
    ScratchFolder scratch;
    const KeptFile files[] = {file("work.spr", "kept"), file("no/such/folder.spr", "lost")};
    string error;
    // The second file's subfolder does not exist, so the write fails partway, after "work.spr"
    // could already have been written.
    EXPECT_FALSE(write_new_folder(scratch.path(), "20261212-101010", files, error));
    EXPECT_NE(error.find("no/such/folder.spr"), string::npos) << error;
    // Neither the new folder nor any temporary one remains after the failure.
    EXPECT_TRUE(names_in(scratch.path()).empty());
}

TEST(RecoveryFolders, ReplacingAFolderGivesTheNewOneWholeOrLeavesTheOldOneWhole) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / "autosave" / "20261212-101010-42";
    string error;
    const KeptFile old_files[] = {file("bank.spr", "old bank"), file("work.spr", "old work")};
    // The first replacement creates the folder together with its missing "autosave" parent.
    ASSERT_TRUE(replace_folder(folder, old_files, error)) << error;

    const KeptFile broken[] = {file("bank.spr", "new bank"), file("no/such/folder.spr", "x")};
    // A failed replacement must leave the old contents, both files and their text, exactly as they
    // were.
    EXPECT_FALSE(replace_folder(folder, broken, error));
    EXPECT_EQ(names_in(folder), (std::set<string>{"bank.spr", "work.spr"}));
    EXPECT_EQ(text_of(folder / "bank.spr"), "old bank");

    const KeptFile new_files[] = {file("picture.pcx", "new picture")};
    ASSERT_TRUE(replace_folder(folder, new_files, error)) << error;
    EXPECT_EQ(names_in(folder), std::set<string>{"picture.pcx"});
    EXPECT_EQ(text_of(folder / "picture.pcx"), "new picture");
    // No temporary folder is left beside it.
    EXPECT_EQ(names_in(folder.parent_path()), std::set<string>{"20261212-101010-42"});
}

// Date-named folders rank by name with a numeric suffix, so "-10" is newer than "-2" and the plain
// name is older than both; with a limit of 2, the plain 20261212-101010 and the two earlier times
// are removed, while "keep-me" and ".tmp-abc" are not counted or touched.
TEST(RecoveryFolders, TheNewestAreKeptInTheOrderOfTheirNames) {
    ScratchFolder scratch;
    for (const char* name : {"20261212-101010", "20261212-101010-2", "20261212-101010-10", "20261211-235959",
                             "20261212-090000", "keep-me", ".tmp-abc"})
        fs::create_directory(scratch.path() / name);
    keep_newest_folders(scratch.path(), 2);
    EXPECT_EQ(names_in(scratch.path()), (std::set<string>{"20261212-101010-10", "20261212-101010-2", "keep-me", ".tmp-abc"}));
}

// Parents that do not exist yield no folder; otherwise the folder with the latest write time
// across all parents wins, whatever its name.
TEST(RecoveryFolders, TheNewestFolderIsTheOneWrittenLastInAnyOfTheParents) {
    ScratchFolder scratch;
    const fs::path recovery = scratch.path() / "recovery";
    const fs::path autosave = scratch.path() / "autosave";
    const fs::path parents[] = {recovery, autosave};
    EXPECT_FALSE(newest_folder(parents));

    const auto now = fs::file_time_type::clock::now();
    const auto make = [&](const fs::path& folder, int minutes_ago) {
        fs::create_directories(folder);
        // Every time is offset from one captured now, so the order holds however slowly the test
        // runs.
        fs::last_write_time(folder, now - std::chrono::minutes(minutes_ago));
    };
    make(recovery / "20991231-235959", 30);  // the name does not count, the writing does
    make(autosave / "20261212-101010-42", 5);
    make(recovery / "20261212-090000", 10);
    // Written most recently of all, yet a hidden temporary folder is never the answer.
    make(autosave / ".tmp-abc", 0);
    EXPECT_EQ(newest_folder(parents), autosave / "20261212-101010-42");
}

}  // namespace
}  // namespace app

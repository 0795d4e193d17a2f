// The host's shell for an editor started from the desktop: the shell opens in a terminal
// window, chosen as the system suggests, and the editor waits for it.
#include "toolkit/platform/host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace toolkit {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before setenv or unsetenv, because the pointer getenv returns need
    // not stay valid after the environment changes; an empty optional unsets the variable.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Restores the value saved at construction, or unsets the variable if it had none.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A program that records its name and arguments, one a line, as its last act.
void write_fake_terminal(const fs::path& dir, const std::string& name) {
    // Every fake terminal writes to the same dir/record file, so the last one to run overwrites
    // any earlier record.
    const fs::path program = dir / name;
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"" << name << "\" \"$@\" > \"" << (dir / "record").string()
                           << "\"\n";
    // owner_all includes execute permission, which a search through PATH needs.
    fs::permissions(program, fs::perms::owner_all);
}

std::string contents_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TerminalShell, TheSystemsTerminalElseTerminalElseXtermRunsTheShellAndIsWaitedFor) {
    const struct {
        const char* name;
        std::vector<std::string> installed;
        std::optional<std::string> terminal_variable;
        int result;
        const char* record;
    } cases[] = {
        {"the system's choice first", {"x-terminal-emulator", "myterm", "xterm"}, "myterm", 0,
         "x-terminal-emulator\n-e\n/opt/my shell\n"},
        {"then $TERMINAL", {"myterm", "xterm"}, "myterm", 0, "myterm\n-e\n/opt/my shell\n"},
        {"then xterm", {"xterm"}, "myterm", 0, "xterm\n-e\n/opt/my shell\n"},
        {"xterm when $TERMINAL is unset", {"xterm"}, std::nullopt, 0, "xterm\n-e\n/opt/my shell\n"},
        {"none to be had", {}, "myterm", ENOENT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, so no terminal or record from the case before
        // remains.
        const fs::path dir = fs::path(testing::TempDir()) / "brimlo_terminal_shell";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (const std::string& name : c.installed) write_fake_terminal(dir, name);
        // PATH holds only this directory, so only the fake terminals written for this case can be
        // found.
        const ScopedEnv path("PATH", dir.string());
        const ScopedEnv terminal("TERMINAL", c.terminal_variable);
        // The space in the shell path checks that it reaches the terminal as one argument after
        // -e.
        const ScopedEnv shell("SHELL", "/opt/my shell");
        EXPECT_EQ(run_shell_in_terminal_emulator(), c.result);
        // With no terminal at all nothing runs and the record file is never created, so it reads
        // as empty.
        EXPECT_EQ(contents_of(dir / "record"), c.record);
        fs::remove_all(dir);
    }
}

TEST(TerminalShell, AShellThatCannotStartGivesTheSystemsErrorNumber) {
    const ScopedEnv shell("SHELL", "/nonexistent/shell");
    EXPECT_EQ(run_command_interpreter(true), ENOENT);
    // Declared after shell, this object is destroyed first, putting back the nonexistent shell
    // before shell restores the original value.
    const ScopedEnv plain("SHELL", "/bin/true");
    EXPECT_EQ(run_command_interpreter(true), 0);
}

}  // namespace
}  // namespace toolkit

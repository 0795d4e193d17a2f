// The editor in its window, on a virtual X server of the test's own: losing the display and
// an ending signal each end it promptly, with its unsaved work kept. Skipped where no Xvfb
// is installed.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/editor_run.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using std::string;

std::optional<fs::path> find_program(const string& name) {
    const char* path = std::getenv("PATH");
    string rest = path != nullptr ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= rest.size();) {
        const std::size_t end = std::min(rest.find(':', start), rest.size());
        const fs::path candidate = fs::path(rest.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// An Xvfb on a display number it picks itself; killed when this ends.
class VirtualDisplay {
public:
    explicit VirtualDisplay(const fs::path& program) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const string fd = std::to_string(fds[1]);
            ::execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                    "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        name_ = read_display_number(fds[0]);
        ::close(fds[0]);
    }
    ~VirtualDisplay() { stop(); }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", empty when the server did not start.
    const string& name() const { return name_; }

    // As a crash would: the server vanishes without a word to its clients.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    static string read_display_number(int fd) {
        string number;
        pollfd ready{fd, POLLIN, 0};
        char c = 0;
        while (::poll(&ready, 1, 20000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n') number += c;
        return number.empty() ? "" : ":" + number;
    }

    pid_t pid_ = -1;
    string name_;
};

// Waits until the file holds `text`, or the limit passes.
bool wait_for_text(const fs::path& p, const string& text, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (read_file_text(p).find(text) == string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

struct WindowEnding {
    const char* name;
    bool lose_display;  // otherwise SIGTERM to the editor
};

TEST(WindowedEditor, EndsPromptlyWithItsWorkKeptWhenTheDisplayGoesOrOnSigterm) {
    const std::optional<fs::path> xvfb = find_program("Xvfb");
    if (!xvfb) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    for (const WindowEnding ending : {WindowEnding{"display lost", true}, WindowEnding{"SIGTERM", false}}) {
        SCOPED_TRACE(ending.name);
        EditorRun run;
        const fs::path recovery = run.state_dir() / "brimlo" / "recovery";
        // Unsaved work to start from: a stroke and the picture, kept by a scripted session.
        ASSERT_EQ(run.run(session("click 12 12\n" + tool(29))).status, 0);
        const std::vector<fs::path> first = folder_entries(recovery);
        ASSERT_EQ(first.size(), 1u);

        VirtualDisplay display(*xvfb);
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        RunOptions windowed;
        windowed.arguments = {"--recover"};
        windowed.environment = {"DISPLAY=" + display.name(), "SDL_AUDIODRIVER=dummy"};
        windowed.headless = false;
        BackgroundRun editor(run.start("", windowed));
        ASSERT_TRUE(wait_for_text(run.file("stderr.txt"), "recovered the work", 30s)) << read_file_text(run.file("stderr.txt"));

        if (ending.lose_display)
            display.stop();
        else
            ::kill(editor.pid(), SIGTERM);
        // Generous: the editor ends within a second, but a loaded machine may lag.
        const std::optional<int> status = editor.finish(20s);
        ASSERT_TRUE(status) << "the editor did not end";
        const string said = read_file_text(run.file("stderr.txt"));
        if (ending.lose_display) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
            EXPECT_NE(said.find("brimlo: lost the connection to the display " + display.name() + "\n"), string::npos)
                << said;
        } else {
            EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM) << *status;
        }

        const std::vector<fs::path> both = folder_entries(recovery);
        ASSERT_EQ(both.size(), 2u);
        const fs::path again = both[0] == first[0] ? both[1] : both[0];
        EXPECT_NE(said.find("brimlo: unsaved work kept in " + again.string() + "\n"), string::npos) << said;
        for (const char* name : {"picture.pcx", "work.spr"})
            EXPECT_EQ(read_bytes(again / name), read_bytes(first[0] / name)) << name;
        EXPECT_FALSE(fs::exists(again / "bank.spr"));
    }
}

}  // namespace
}  // namespace e2e

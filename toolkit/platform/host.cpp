/*
 * Supplies console output, a count of available memory and a way to run the user's shell as a
 * child process. Both shell entry points go through spawn_and_wait, which starts the program found
 * along PATH, blocks until it ends and reports only whether it could be started, never its exit
 * status. While a child runs, the editor ignores SIGINT and SIGQUIT and restores its previous
 * handlers afterwards. Console text goes through stdio with fwrite, and spawn_and_wait flushes it
 * before each child starts.
 */
#include "toolkit/platform/host.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Passed to posix_spawnp so the child gets the editor's whole environment.
extern char** environ;

namespace toolkit {

void write_standard_output(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void write_standard_error(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

std::uint64_t available_memory_bytes() {
    std::ifstream meminfo("/proc/meminfo");
    constexpr std::string_view key = "MemAvailable:";
    // MemAvailable is given in kB, hence the * 1024; strtoull skips the blanks after the key. A
    // file that cannot be opened yields no lines and falls through.
    for (std::string line; std::getline(meminfo, line);)
        if (line.starts_with(key)) return std::strtoull(line.c_str() + key.size(), nullptr, 10) * 1024;
    // Free physical pages times page size; 0 when sysconf cannot tell either figure.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    return pages > 0 && page_size > 0 ? std::uint64_t(pages) * std::uint64_t(page_size) : 0;
}

namespace {

std::string user_shell() {
    const char* shell = std::getenv("SHELL");
    // An empty SHELL counts as unset.
    return shell == nullptr || *shell == '\0' ? "/bin/sh" : shell;
}

// Starts `words` (the program, found along PATH, and its arguments) and waits for it to end,
// as system() does: an interrupt typed there is the program's, not the editor's. 0, or the
// error number of why it could not start.
int spawn_and_wait(std::vector<std::string> words, bool input_from_null) {
    // argv points into `words`, which is held by value, so the pointers stay valid through the
    // spawn.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input_from_null) posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    // The child's SIGINT and SIGQUIT go back to default handling. Without POSIX_SPAWN_SETSIGDEF it
    // would inherit the ignored state set below, and Ctrl+C could not stop it.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old_interrupt = {};
    struct sigaction old_quit = {};
    // The editor ignores both while it waits, so an interrupt typed in the program does not also
    // end the editor.
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);

    // What the editor printed must come out before what the program prints.
    std::fflush(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed == 0) {
        int status = 0;
        // Retries a wait cut short by a signal; the exit status is read and then dropped.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    // posix_spawnp returns an error number rather than setting errno, and that number is what the
    // caller gets.
    return failed;
}

}  // namespace

int run_command_interpreter(bool input_from_null) { return spawn_and_wait({user_shell()}, input_from_null); }

int run_shell_in_terminal_emulator() {
    std::vector<std::string> terminals = {"x-terminal-emulator"};
    const char* chosen = std::getenv("TERMINAL");
    if (chosen != nullptr && *chosen != '\0') terminals.emplace_back(chosen);
    terminals.emplace_back("xterm");
    // Each failed start replaces this, so the caller gets the error of the last terminal tried.
    int failed = ENOENT;
    for (const std::string& terminal : terminals) {
        failed = spawn_and_wait({terminal, "-e", user_shell()}, false);
        // A terminal that starts counts as success, whatever the shell inside it does.
        if (failed == 0) return 0;
    }
    return failed;
}

}  // namespace toolkit

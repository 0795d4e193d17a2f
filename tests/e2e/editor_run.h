#pragma once
// Runs the real editor headless on a script, in a scratch directory of its own.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/png_reader.h"

namespace e2e {

struct RunResult {
    int status = -1;       // the exit status; -1 when the editor ended by a signal
    int end_signal = 0;    // the signal that ended it, if one did
    std::string out;    // standard output
    std::string error;  // standard error
    std::string tones;  // the tone log
};

// uid and gid of the user "nobody", who can override no permission.
inline constexpr unsigned nobody = 65534;

struct RunOptions {
    std::vector<std::string> arguments;
    // NAME=VALUE settings added to the editor's environment.
    std::vector<std::string> environment;
    // Runs the editor as nobody, so that file permissions apply to it as to any user; the
    // scratch directory becomes nobody's. Only root may ask for this.
    bool as_nobody = false;
    std::string program = BRIMLO_BINARY;
    // false: the editor in its window (DISPLAY from `environment`), with no script when
    // the script is empty.
    bool headless = true;
};

// An editor started with EditorRun::start, for tests that end it from outside and must
// not wait for ever. A run still going when this is destroyed is killed.
class BackgroundRun {
public:
    explicit BackgroundRun(pid_t pid) : pid_(pid) {}
    ~BackgroundRun();
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    pid_t pid() const { return pid_; }
    // Whether `path` exists within `limit`, looking every few milliseconds; false at once
    // when the run ended first.
    bool wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds limit);
    // The wait status once the run ended within `limit`; none (and the run killed) when not.
    std::optional<int> finish(std::chrono::milliseconds limit);

private:
    pid_t pid_;
    std::optional<int> status_;
};

class EditorRun {
public:
    EditorRun();
    ~EditorRun();
    EditorRun(const EditorRun&) = delete;
    EditorRun& operator=(const EditorRun&) = delete;

    // The scratch directory the editor runs in; scripts name their files relative to it.
    const std::filesystem::path& dir() const { return dir_; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    // XDG_STATE_HOME of the runs: where the editor keeps unsaved work, apart from dir() so
    // that the file selector does not list it.
    const std::filesystem::path& state_dir() const { return state_dir_; }

    // Runs `program` (the editor by default) with --headless, the script and a tone log,
    // then the extra arguments.
    RunResult run(const std::string& script, const std::vector<std::string>& arguments = {},
                  const std::string& program = BRIMLO_BINARY) const;
    RunResult run_with(const std::string& script, const RunOptions& options) const;

    // The same in two steps, for a test that acts on the editor while it runs: start gives
    // its process id, finish waits for it to end.
    pid_t start(const std::string& script, const RunOptions& options) const;
    RunResult finish(pid_t editor) const;

    // A snapshot the script wrote.
    testing_support::RgbImage snapshot(const std::string& name) const;

private:
    std::filesystem::path dir_;
    std::filesystem::path state_dir_;
};

// The snapshot colour of palette entry `index` of the generated start-up palette, packed as
// 0xRRGGBB.
std::uint32_t start_color(int index);

// Script lines for common presses: a tool icon, a name typed into the file selector's field
// (an empty name just presses Enter), and a whole session between the title and quitting.
std::string tool(int t);
std::string typed(const std::string& name);
std::string session(const std::string& body);

using Bytes = std::vector<std::uint8_t>;
Bytes read_bytes(const std::filesystem::path& p);
std::string read_file_text(const std::filesystem::path& p);
// Every entry of a folder, hidden ones included, in name order; none when it cannot be read.
std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder);
void write_bytes(const std::filesystem::path& p, const Bytes& b);

// `cells` characters of ROM-font text at (x, y) of a snapshot, read back by matching the
// glyphs; ink is every pixel unlike `paper`, and trailing spaces are dropped.
std::string read_text(const testing_support::RgbImage& image, int x, int y, int cells, std::uint32_t paper);

// The file selector's rows in a snapshot, "NAME SIZE" each ("<DIR>" for a directory),
// down to the first empty row.
std::vector<std::string> listed_rows(const testing_support::RgbImage& image);
// The entries of `dir` in the order the system gives them, as the selector lists them.
std::vector<std::string> directory_order(const std::filesystem::path& dir);

// Closes the title box that greets every start.
inline constexpr const char* close_title = "click 160 100\n";
// Presses the quit icon.
inline constexpr const char* quit = "click 215 72\n";

}  // namespace e2e

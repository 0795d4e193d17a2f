/*
 * Runs the editor as a child process for end-to-end tests and reads back what it left behind.
 * EditorRun makes two scratch directories. start writes the script into the first one, builds the
 * argument list and environment, then forks and execs the program there with its output sent to
 * files. finish waits for the child and collects those files into a RunResult. BackgroundRun polls
 * a started child without blocking and kills it once a time limit passes. The helpers read
 * snapshot text back by matching ROM-font glyphs, and decode the start-up palette into packed
 * colours.
 */
#include "tests/e2e/editor_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <iterator>
#include <sstream>

#include "toolkit/rom_font.h"

namespace e2e {

std::string tool(int t) {
    // Tool icons lie six to a row, 15 pixels apart across and 20 down; tool 22 gives column 4 and
    // row 3, so "click 200 72".
    return "click " + std::to_string(140 + 15 * (t % 6)) + " " + std::to_string(12 + 20 * (t / 6)) + "\n";
}

std::string typed(const std::string& name) {
    return "click 100 5\n" + (name.empty() ? std::string() : "type " + name + "\n") + "key Enter\n";
}

std::string session(const std::string& body) { return std::string(close_title) + body + quit; }

std::string read_file_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // The error_code overloads mean an unreadable folder yields an empty or partial list instead
    // of throwing; the loop stops at the first error.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        found.push_back(it->path());
    // Sorted because the directory iteration order is unspecified.
    std::sort(found.begin(), found.end());
    return found;
}

Bytes read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives empty bytes, since the failed stream yields nothing.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::string read_text(const testing_support::RgbImage& image, int x, int y, int cells, std::uint32_t paper) {
    std::string s;
    for (int c = 0; c < cells; ++c) {
        toolkit::RomGlyph seen{};
        for (int row = 0; row < 8; ++row)
            for (int bit = 0; bit < 8; ++bit)
                if (image.at(x + 8 * c + bit, y + row) != paper) seen[row] |= std::uint8_t(0x80 >> bit);
        // A glyph that matches no printable code from 32 to 126 reads as '#'.
        char found = '#';
        for (int code = 32; code < 127; ++code)
            if (toolkit::rom_font()[code] == seen) {
                found = char(code);
                break;
            }
        s += found;
    }
    // When every cell is a space, find_last_not_of gives npos and npos + 1 wraps to 0, so the
    // result is empty; listed_rows relies on that.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::vector<std::string> listed_rows(const testing_support::RgbImage& image) {
    std::vector<std::string> rows;
    // The list's face, read beside the first row.
    const std::uint32_t face = image.at(82, 33);
    for (int row = 0; row < 14; ++row) {
        // The name column is 12 cells from x 83, ending at x 179; the size column starts at x 181.
        // Rows are 10 pixels apart from y 32.
        const std::string name = read_text(image, 83, 32 + 10 * row, 12, face);
        if (name.empty()) break;
        rows.push_back(name + " " + read_text(image, 181, 32 + 10 * row, 7, face));
    }
    return rows;
}

std::vector<std::string> directory_order(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    return names;
}

std::uint32_t start_color(int index) {
    // Read once per process; 768 bytes is 256 entries of three components.
    static const std::string palette = read_file_text(std::filesystem::path(BRIMLO_BUILD_DIR) / "default.pal");
    if (palette.size() != 768 || index < 0 || index > 255) {
        ADD_FAILURE() << "no start-up palette";
        return 0;
    }
    std::uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        const auto v = static_cast<std::uint8_t>(palette[std::size_t(3 * index + c)]);
        // Widens a 6-bit component to 8 bits by copying its top two bits into the low bits: 63
        // becomes 252 | 3 = 255.
        rgb = rgb << 8 | std::uint32_t((v << 2) | (v >> 4));
    }
    return rgb;
}

namespace {

std::filesystem::path make_scratch_directory(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / name).string();
    // A failure is reported, but the pattern's path is still returned.
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a scratch directory";
    return pattern;
}

}  // namespace

EditorRun::EditorRun()
    : dir_(make_scratch_directory("brimlo-e2e-XXXXXX")), state_dir_(make_scratch_directory("brimlo-state-XXXXXX")) {}

EditorRun::~EditorRun() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    std::filesystem::remove_all(dir_, ec);
    std::filesystem::remove_all(state_dir_, ec);
}

RunResult EditorRun::run(const std::string& script, const std::vector<std::string>& arguments,
                         const std::string& program) const {
    return run_with(script, RunOptions{arguments, {}, false, program});
}

RunResult EditorRun::run_with(const std::string& script, const RunOptions& options) const {
    return finish(start(script, options));
}

pid_t EditorRun::start(const std::string& script, const RunOptions& options) const {
    std::ofstream(dir_ / "script.txt") << script;
    // Both directories are handed to nobody before the child drops its rights, so that it can
    // still write in them.
    if (options.as_nobody && (::chown(dir_.c_str(), nobody, nobody) != 0 || ::chown(state_dir_.c_str(), nobody, nobody) != 0))
        ADD_FAILURE() << "cannot give the scratch directory away";
    std::vector<std::string> words = {options.program};
    if (options.headless) words.insert(words.end(), {"--headless", "--tone-log", "tones.txt"});
    // The script and tone log are named relative to dir_, which the child enters before exec.
    if (options.headless || !script.empty()) words.insert(words.end(), {"--script", "script.txt"});
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Settings are put in this order, so an entry in options.environment named XDG_STATE_HOME
    // replaces the scratch one.
    std::vector<std::string> environment = {"XDG_STATE_HOME=" + state_dir_.string()};
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());

    const pid_t child = ::fork();
    // The parent gets the child's pid, or -1 when fork fails; finish treats -1 as a run that never
    // started.
    if (child != 0) return child;
    const auto redirect = [](const char* path, int flags, int to) {
        const int fd = ::open(path, flags, 0644);
        // Exit code 125 marks a child that failed before exec, and 127 one whose execv failed.
        if (fd < 0 || ::dup2(fd, to) < 0) ::_exit(125);
        ::close(fd);
    };
    if (::chdir(dir_.c_str()) != 0) ::_exit(125);
    redirect("/dev/null", O_RDONLY, STDIN_FILENO);
    redirect("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
    redirect("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO);
    // putenv keeps pointers into these strings, which stay alive because the child never returns
    // from this function.
    for (std::string& setting : environment) ::putenv(setting.data());
    // setgroups and setgid come before setuid, since once the uid is dropped the process could no
    // longer change its groups.
    if (options.as_nobody && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
        ::_exit(125);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

RunResult EditorRun::finish(pid_t editor) const {
    int raw = 0;
    RunResult r;
    // On failure the RunResult keeps its defaults, with a status of -1.
    if (editor < 0 || ::waitpid(editor, &raw, 0) != editor) {
        ADD_FAILURE() << "the editor did not start";
        return r;
    }
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.end_signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    r.out = read_file_text(dir_ / "stdout.txt");
    r.error = read_file_text(dir_ / "stderr.txt");
    // Without --headless no tone log is written, so this reads as empty.
    r.tones = read_file_text(dir_ / "tones.txt");
    return r;
}

BackgroundRun::~BackgroundRun() {
    // A zero limit kills a run that is still going and reaps it.
    if (pid_ > 0 && !status_) finish(std::chrono::milliseconds(0));
}

bool BackgroundRun::wait_for_file(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (std::filesystem::exists(path)) return true;
        int status = 0;
        // Once status_ is set, waitpid is never called again, because the pid has already been
        // reaped.
        if (status_ || ::waitpid(pid_, &status, WNOHANG) == pid_) {
            if (!status_) status_ = status;
            // The file may have appeared just before the exit.
            return std::filesystem::exists(path);
        }
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<int> BackgroundRun::finish(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!status_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            status_ = status;
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

testing_support::RgbImage EditorRun::snapshot(const std::string& name) const {
    auto image = testing_support::read_png((dir_ / name).string());
    if (!image) {
        ADD_FAILURE() << "no snapshot " << name;
        // A missing or unreadable PNG gives an empty image as well as a failure.
        return {};
    }
    return *image;
}

}  // namespace e2e

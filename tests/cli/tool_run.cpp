/*
 * Runs programs as child processes inside a scratch folder that each ToolRun owns. The constructor
 * makes a unique folder under the system temp directory, and the destructor deletes it with all
 * its contents. run_program forks; the child sends stdout and stderr to capture files in the
 * folder, changes into it and executes the program; the parent waits, reads the captures into a
 * ToolResult and deletes them. The remaining helpers read and write byte files and build
 * reproducible blocks and palettes for tests.
 */
#include "tests/cli/tool_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace cli_test {

namespace {

// Reads the whole file as bytes. A missing file gives an empty string.
std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

ToolRun::ToolRun() {
    // mkdtemp replaces the XXXXXX in place. On failure dir_ stays empty, and the destructor then
    // removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "brimlo-tool-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
}

ToolRun::~ToolRun() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

ToolResult ToolRun::run(const std::vector<std::string>& arguments) const {
    // Runs the binary named by BRIMLO_TOOL_BINARY.
    return run_program(BRIMLO_TOOL_BINARY, arguments);
}

ToolResult ToolRun::run_program(const std::string& program, const std::vector<std::string>& arguments) const {
    const std::filesystem::path out_path = dir_ / ".stdout";
    const std::filesystem::path error_path = dir_ / ".stderr";
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings in `words`, so `words` must stay alive and unchanged until
    // execvp. The list ends with the null pointer that exec requires.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int error = ::open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Any setup failure in the child exits with 127 through _exit, which runs no exit handlers
        // inherited from the test process.
        if (out < 0 || error < 0 || ::chdir(dir_.c_str()) != 0) ::_exit(127);
        ::dup2(out, 1);
        ::dup2(error, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ToolResult result;
    int status = 0;
    // The status stays -1 if fork or waitpid fails or the child ends by a signal. Otherwise it is
    // the child's exit code.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.out = read_text(out_path);
    result.error = read_text(error_path);
    std::error_code ignored;
    // The capture files are removed so that they do not remain in the scratch folder alongside the
    // program's output.
    std::filesystem::remove(out_path, ignored);
    std::filesystem::remove(error_path, ignored);
    return result;
}

Bytes read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Pixel = (7x + 13y + 31 seed) mod 256. For seed 2 at (1, 0) that is 7 + 62 = 69.
toolkit::BlockPtr patterned_block(int width, int height, int seed) {
    toolkit::BlockPtr b = toolkit::make_block(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b->pixels()[y * width + x] = static_cast<std::uint8_t>((x * 7 + y * 13 + seed * 31) % 256);
    return b;
}

toolkit::Palette patterned_palette() {
    toolkit::Palette p{};
    // Component i = (11i + i/3) mod 64. For i = 3 that is 33 + 1 = 34.
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 11 + i / 3) % 64);
    return p;
}

}  // namespace cli_test

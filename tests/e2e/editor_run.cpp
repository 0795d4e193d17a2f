#include "tests/e2e/editor_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

std::uint32_t start_color(int index) {
    static const std::string palette = read_text(std::filesystem::path(BRIMLO_BUILD_DIR) / "default.pal");
    if (palette.size() != 768 || index < 0 || index > 255) {
        ADD_FAILURE() << "no start-up palette";
        return 0;
    }
    std::uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c) {
        const auto v = static_cast<std::uint8_t>(palette[std::size_t(3 * index + c)]);
        rgb = rgb << 8 | std::uint32_t((v << 2) | (v >> 4));
    }
    return rgb;
}

EditorRun::EditorRun() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brimlo-e2e-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a scratch directory";
    dir_ = pattern;
}

EditorRun::~EditorRun() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

RunResult EditorRun::run(const std::string& script, const std::vector<std::string>& arguments,
                         const std::string& program) const {
    std::ofstream(dir_ / "script.txt") << script;
    std::string command = "cd " + quoted(dir_.string()) + " && " + quoted(program) +
                          " --headless --script script.txt --tone-log tones.txt";
    for (const auto& a : arguments) command += " " + quoted(a);
    command += " </dev/null >stdout.txt 2>stderr.txt";
    const int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_text(dir_ / "stdout.txt");
    r.error = read_text(dir_ / "stderr.txt");
    r.tones = read_text(dir_ / "tones.txt");
    return r;
}

testing_support::RgbImage EditorRun::snapshot(const std::string& name) const {
    auto image = testing_support::read_png((dir_ / name).string());
    if (!image) {
        ADD_FAILURE() << "no snapshot " << name;
        return {};
    }
    return *image;
}

}  // namespace e2e

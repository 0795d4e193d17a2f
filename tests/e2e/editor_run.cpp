#include "tests/e2e/editor_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "toolkit/rom_font.h"

namespace e2e {

namespace {

std::string read_file_text(const std::filesystem::path& p) {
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

std::string tool(int t) {
    return "click " + std::to_string(140 + 15 * (t % 6)) + " " + std::to_string(12 + 20 * (t / 6)) + "\n";
}

std::string typed(const std::string& name) {
    return "click 100 5\n" + (name.empty() ? std::string() : "type " + name + "\n") + "key Enter\n";
}

std::string session(const std::string& body) { return std::string(close_title) + body + quit; }

Bytes read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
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
        char found = '#';
        for (int code = 32; code < 127; ++code)
            if (toolkit::rom_font()[code] == seen) {
                found = char(code);
                break;
            }
        s += found;
    }
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::uint32_t start_color(int index) {
    static const std::string palette = read_file_text(std::filesystem::path(BRIMLO_BUILD_DIR) / "default.pal");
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
    r.out = read_file_text(dir_ / "stdout.txt");
    r.error = read_file_text(dir_ / "stderr.txt");
    r.tones = read_file_text(dir_ / "tones.txt");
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

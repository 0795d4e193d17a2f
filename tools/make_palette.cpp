// Turns the palette description in resources/ into a 768-byte palette file.
// Usage: make_palette DESCRIPTION OUTPUT
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using Palette = std::array<unsigned char, 768>;

struct Rgb {
    int r, g, b;
};

// Each component runs from 0 to 63; a value outside that range fails the line.
bool valid_component(int c) { return c >= 0 && c <= 63; }
bool valid_index(int i) { return i >= 0 && i <= 255; }

void store(Palette& p, int index, Rgb c) {
    p[3 * index] = static_cast<unsigned char>(c.r);
    p[3 * index + 1] = static_cast<unsigned char>(c.g);
    p[3 * index + 2] = static_cast<unsigned char>(c.b);
}

bool read_rgb(std::istream& in, Rgb& c) {
    return static_cast<bool>(in >> c.r >> c.g >> c.b) && valid_component(c.r) && valid_component(c.g) &&
           valid_component(c.b);
}

// This is linear interpolation rounded to the nearest value. For example, from 0 to 63 at step 1
// of 2 it gives (126 + 2) / 4 = 32.
int blend(int a, int b, int step, int steps) { return a + ((b - a) * step * 2 + steps) / (2 * steps); }

bool apply_line(Palette& p, const std::string& line) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word)) return true;
    // A ramp is "ramp FIRST r g b LAST r g b". Both end entries take their given colours exactly.
    if (word == "ramp") {
        int first = 0, last = 0;
        Rgb a{}, b{};
        if (!(in >> first) || !read_rgb(in, a) || !(in >> last) || !read_rgb(in, b)) return false;
        // FIRST must lie below LAST: with equal ends steps would be 0 and blend would divide by
        // zero.
        if (!valid_index(first) || !valid_index(last) || last <= first) return false;
        const int steps = last - first;
        for (int i = 0; i <= steps; ++i)
            store(p, first + i, {blend(a.r, b.r, i, steps), blend(a.g, b.g, i, steps), blend(a.b, b.b, i, steps)});
        return true;
    }
    // A cube is "cube FIRST LEVELS" and fills LEVELS cubed entries, with red changing slowest and
    // blue fastest. For example, "cube 16 4" fills entries 16..79 with the levels 0, 21, 42 and
    // 63.
    if (word == "cube") {
        int first = 0, levels = 0;
        if (!(in >> first >> levels) || levels < 2 || !valid_index(first) ||
            first + levels * levels * levels - 1 > 255)
            return false;
        int i = first;
        for (int r = 0; r < levels; ++r)
            for (int g = 0; g < levels; ++g)
                for (int b = 0; b < levels; ++b)
                    store(p, i++, {blend(0, 63, r, levels - 1), blend(0, 63, g, levels - 1), blend(0, 63, b, levels - 1)});
        return true;
    }
    // Any other first word must be an index, followed by its three components.
    std::istringstream number(word);
    int index = 0;
    Rgb c{};
    if (!(number >> index) || !valid_index(index) || !read_rgb(in, c)) return false;
    store(p, index, c);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_palette DESCRIPTION OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << argv[1] << ": cannot open\n";
        return 1;
    }
    // Entries that no line sets stay 0, and a later line overwrites an earlier one.
    Palette p{};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // A '#' starts a comment anywhere on the line; a line that is empty after this is
        // accepted.
        line = line.substr(0, line.find('#'));
        if (!apply_line(p, line)) {
            std::cerr << argv[1] << ":" << number << ": cannot read this line\n";
            return 1;
        }
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(p.data()), p.size());
    if (!out.flush()) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}

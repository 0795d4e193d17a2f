// Turns the application icon's pixel art into a PNG, scaled up by a whole factor so that
// every pixel of the art becomes a square block of pixels.
// Usage: make_app_icon ART SCALE OUTPUT.png
//
// Outside the picture a line of ART is blank, a comment starting with '#', or
//   colour C #RRGGBB[AA] [words]   the character C is that colour (AA: opacity, default FF)
// and the line "picture" starts the picture: one line per row, one character per pixel,
// to the end of the file; '.' is transparent. The art is refused, with the file and line,
// when a row's length differs from the first row's or a character has no colour: a wrong
// icon should stop the build.
#include <png.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<std::uint8_t, 4>;

struct Art {
    int width = 0;
    std::vector<std::string> rows;
    std::array<std::optional<Rgba>, 256> colour_of{};
};

[[noreturn]] void fail(const std::string& where, const std::string& why) {
    std::cerr << where << ": " << why << "\n";
    std::exit(1);
}

std::optional<Rgba> parse_colour(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    Rgba rgba{0, 0, 0, 255};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const char* first = text.data() + 1 + 2 * i;
        if (std::from_chars(first, first + 2, rgba[i], 16).ptr != first + 2) return std::nullopt;
    }
    return rgba;
}

Art read_art(const std::string& name) {
    std::ifstream in(name);
    if (!in) fail(name, "cannot be read");
    Art art;
    art.colour_of['.'] = Rgba{0, 0, 0, 0};
    bool in_picture = false;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string where = name + ":" + std::to_string(++number);
        if (in_picture) {
            if (line.empty()) continue;
            if (art.width == 0) art.width = static_cast<int>(line.size());
            if (static_cast<int>(line.size()) != art.width) fail(where, "the row's length differs from the first row's");
            for (char c : line)
                if (!art.colour_of[static_cast<unsigned char>(c)]) fail(where, std::string("no colour for '") + c + "'");
            art.rows.push_back(line);
            continue;
        }
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#') continue;
        if (word == "picture") {
            in_picture = true;
            continue;
        }
        std::string character;
        std::string value;
        if (word != "colour" || !(words >> character >> value) || character.size() != 1) fail(where, "not understood");
        const std::optional<Rgba> colour = parse_colour(value);
        if (!colour) fail(where, "a colour is #RRGGBB or #RRGGBBAA");
        art.colour_of[static_cast<unsigned char>(character[0])] = colour;
    }
    if (art.rows.empty()) fail(name, "no picture");
    return art;
}

void write_png(const Art& art, int scale, const std::string& name) {
    const int width = art.width * scale;
    const int height = static_cast<int>(art.rows.size()) * scale;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (const std::string& row : art.rows)
        for (int copy = 0; copy < scale; ++copy)
            for (char c : row)
                for (int repeat = 0; repeat < scale; ++repeat) {
                    const Rgba& rgba = *art.colour_of[static_cast<unsigned char>(c)];
                    pixels.insert(pixels.end(), rgba.begin(), rgba.end());
                }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, name.c_str(), 0, pixels.data(), 0, nullptr))
        fail(name, std::string("cannot be written: ") + image.message);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_app_icon ART SCALE OUTPUT.png\n";
        return 2;
    }
    const std::string scale_text = argv[2];
    int scale = 0;
    const auto [end, ec] = std::from_chars(scale_text.data(), scale_text.data() + scale_text.size(), scale);
    if (ec != std::errc{} || end != scale_text.data() + scale_text.size() || scale < 1 || scale > 64) {
        std::cerr << "make_app_icon: the scale is a whole number from 1 to 64\n";
        return 2;
    }
    write_png(read_art(argv[1]), scale, argv[3]);
    return 0;
}

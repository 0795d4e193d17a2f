// Turns the icon art in resources/icons/ into the editor's icon file, sprite.bin.
// Usage: make_sprites ICON_DIRECTORY OUTPUT [PALETTE.pal]
//
// Every *.txt file of the directory is read, in name order. Outside a picture a line is
// blank, a comment starting with '#', or one of:
//   colour C N [words]  the character C stands for palette index N (0..255) in this file
//   slot N [words]      the picture of slot N (1..1000) follows, one line per row and one
//                       character per pixel; it ends at the first blank line or the file's end
// (the words after the numbers name the colour or the icon for the reader).
// The art is refused, with the file and line, when a row's length differs from the first
// row's, a character has no colour in its file, a slot appears twice, or a picture is
// larger than 64 x 64: a wrong icon should stop the build, not reach the screen.
//
// The palette stored in the file is the given .pal file (768 bytes, components 0..63),
// normally the start-up palette the icons are drawn for; without one, black, white and the
// three interface greys, the rest black.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr int slot_count = 1000;
constexpr int largest_side = 64;
constexpr int largest_component = 63;
constexpr std::string_view signature = " Sprite File ";

using Palette = std::array<std::uint8_t, 768>;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::string origin;  // "file:line" of its slot line, for the duplicate message
};

// One table for the whole run: a slot is unique across all the files.
struct Art {
    std::map<int, Picture> slots;
};

// The reading state of one file: colours are local to it so each file stands alone.
struct FileReader {
    std::string name;
    int line_number = 0;
    std::array<int, 256> colour_of{};  // palette index per character, -1 when unknown
    Picture* picture = nullptr;        // the picture whose rows are being read, if any
    int slot = 0;
};

struct Failure {
    std::string message;
};

Failure fail_at(const FileReader& reader, const std::string& message) {
    return {reader.name + ":" + std::to_string(reader.line_number) + ": " + message};
}

std::optional<int> parse_number(std::string_view word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

std::vector<std::string> split_words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Spaces and tabs are the usual strays in art, and invisible when quoted.
std::string describe(unsigned char character) {
    if (std::isgraph(character)) return std::string("character '") + static_cast<char>(character) + "'";
    return "character code " + std::to_string(character);
}

bool is_blank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](unsigned char c) { return c == ' ' || c == '\t'; });
}

std::optional<Failure> read_colour(FileReader& reader, const std::vector<std::string>& words) {
    if (words.size() < 3 || words[1].size() != 1)
        return fail_at(reader, "expected 'colour CHARACTER INDEX'");
    const auto character = static_cast<unsigned char>(words[1][0]);
    const auto index = parse_number(words[2]);
    if (!index || *index < 0 || *index > 255)
        return fail_at(reader, "palette index '" + words[2] + "' is not 0..255");
    if (reader.colour_of[character] >= 0)
        return fail_at(reader, std::string("character '") + words[1] + "' already has a colour in this file");
    reader.colour_of[character] = *index;
    return std::nullopt;
}

std::optional<Failure> begin_picture(FileReader& reader, Art& art, const std::vector<std::string>& words) {
    if (words.size() < 2) return fail_at(reader, "expected 'slot NUMBER'");
    const auto slot = parse_number(words[1]);
    if (!slot || *slot < 1 || *slot > slot_count)
        return fail_at(reader, "slot '" + words[1] + "' is not 1.." + std::to_string(slot_count));
    const std::string origin = reader.name + ":" + std::to_string(reader.line_number);
    const auto [place, added] = art.slots.try_emplace(*slot, Picture{0, 0, {}, origin});
    if (!added)
        return fail_at(reader, "slot " + words[1] + " was already drawn at " + place->second.origin);
    reader.picture = &place->second;
    reader.slot = *slot;
    return std::nullopt;
}

std::optional<Failure> add_row(FileReader& reader, const std::string& row) {
    Picture& picture = *reader.picture;
    const int width = static_cast<int>(row.size());
    if (picture.height == 0) {
        if (width > largest_side)
            return fail_at(reader, "slot " + std::to_string(reader.slot) + " is " + std::to_string(width) +
                                       " pixels wide, more than " + std::to_string(largest_side));
        picture.width = width;
    } else if (width != picture.width) {
        return fail_at(reader, "row of " + std::to_string(width) + " pixels in slot " + std::to_string(reader.slot) +
                                   ", whose first row has " + std::to_string(picture.width));
    }
    if (picture.height == largest_side)
        return fail_at(reader, "slot " + std::to_string(reader.slot) + " is more than " +
                                   std::to_string(largest_side) + " rows tall");
    for (int column = 0; column < width; ++column) {
        const auto character = static_cast<unsigned char>(row[column]);
        const int index = reader.colour_of[character];
        if (index < 0)
            return fail_at(reader, describe(character) + " in column " + std::to_string(column + 1) +
                                       " has no colour in this file");
        picture.pixels.push_back(static_cast<std::uint8_t>(index));
    }
    ++picture.height;
    return std::nullopt;
}

// A picture ends at a blank line or the end of its file; one without rows is a slip.
std::optional<Failure> end_picture(FileReader& reader) {
    if (reader.picture != nullptr && reader.picture->height == 0)
        return fail_at(reader, "slot " + std::to_string(reader.slot) + " has no rows");
    reader.picture = nullptr;
    return std::nullopt;
}

std::optional<Failure> read_line(FileReader& reader, Art& art, const std::string& line) {
    if (reader.picture != nullptr) {
        if (is_blank(line)) return end_picture(reader);
        return add_row(reader, line);
    }
    const auto words = split_words(line);
    if (words.empty() || words[0][0] == '#') return std::nullopt;
    if (words[0] == "colour") return read_colour(reader, words);
    if (words[0] == "slot") return begin_picture(reader, art, words);
    return fail_at(reader, "expected 'colour', 'slot', a comment or a blank line, not '" + words[0] + "'");
}

std::optional<Failure> read_art_file(const std::filesystem::path& path, Art& art) {
    std::ifstream in(path);
    if (!in) return Failure{path.string() + ": cannot open"};
    FileReader reader;
    reader.name = path.string();
    reader.colour_of.fill(-1);
    for (std::string line; std::getline(in, line);) {
        ++reader.line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (auto failure = read_line(reader, art, line)) return failure;
    }
    if (in.bad()) return Failure{reader.name + ": cannot read"};
    return end_picture(reader);
}

std::optional<Failure> list_art_files(const std::filesystem::path& directory,
                                      std::vector<std::filesystem::path>& files) {
    std::error_code error;
    std::filesystem::directory_iterator entries(directory, error);
    if (error) return Failure{directory.string() + ": cannot list (" + error.message() + ")"};
    for (const auto& entry : entries)
        if (entry.path().extension() == ".txt" && entry.is_regular_file(error)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (files.empty()) return Failure{directory.string() + ": no *.txt icon files"};
    return std::nullopt;
}

std::optional<Failure> read_art(const std::filesystem::path& directory, Art& art) {
    std::vector<std::filesystem::path> files;
    if (auto failure = list_art_files(directory, files)) return failure;
    for (const auto& file : files)
        if (auto failure = read_art_file(file, art)) return failure;
    if (art.slots.empty()) return Failure{directory.string() + ": no icons in the *.txt files"};
    return std::nullopt;
}

void set_entry(Palette& palette, int index, int red, int green, int blue) {
    palette[3 * index] = static_cast<std::uint8_t>(red);
    palette[3 * index + 1] = static_cast<std::uint8_t>(green);
    palette[3 * index + 2] = static_cast<std::uint8_t>(blue);
}

// Without the start-up palette the file still shows the interface colours right.
Palette built_in_palette() {
    Palette palette{};
    set_entry(palette, 1, 63, 63, 63);
    set_entry(palette, 253, 60, 60, 60);
    set_entry(palette, 254, 45, 45, 45);
    set_entry(palette, 255, 30, 30, 30);
    return palette;
}

std::optional<Failure> read_palette(const std::filesystem::path& path, Palette& palette) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure{path.string() + ": cannot open"};
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() != palette.size())
        return Failure{path.string() + ": a palette file is 768 bytes, this one " + std::to_string(bytes.size())};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = static_cast<std::uint8_t>(bytes[i]);
        if (palette[i] > largest_component)
            return Failure{path.string() + ": byte " + std::to_string(i) + " is above 63"};
    }
    return std::nullopt;
}

void put_word(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

std::string encode_sprite_file(const Art& art, const Palette& palette) {
    std::string out;
    put_word(out, 3);
    out.append(signature);
    out.append(palette.begin(), palette.end());
    put_word(out, slot_count);
    for (int slot = 1; slot <= slot_count; ++slot) {
        const auto found = art.slots.find(slot);
        if (found == art.slots.end()) {
            put_word(out, 0);
            continue;
        }
        const Picture& picture = found->second;
        put_word(out, 1);
        put_word(out, picture.width);
        put_word(out, picture.height);
        out.append(picture.pixels.begin(), picture.pixels.end());
    }
    return out;
}

// A half-written file must not look like a finished one to the next build step.
std::optional<Failure> write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
    }
    if (out) return std::nullopt;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return Failure{path.string() + ": cannot write"};
}

std::optional<Failure> make_sprites(int argc, char** argv) {
    Art art;
    if (auto failure = read_art(argv[1], art)) return failure;
    Palette palette = built_in_palette();
    if (argc == 4)
        if (auto failure = read_palette(argv[3], palette)) return failure;
    return write_file(argv[2], encode_sprite_file(art, palette));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: make_sprites ICON_DIRECTORY OUTPUT [PALETTE.pal]\n";
        return 2;
    }
    if (const auto failure = make_sprites(argc, argv)) {
        std::cerr << "make_sprites: " << failure->message << "\n";
        return 1;
    }
    return 0;
}

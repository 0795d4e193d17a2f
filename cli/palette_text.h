#pragma once
// What the text palette formats share: reading a file as numbered lines of words, taking
// colours from them with a message that names the line of a fault, and writing lines.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/palette_formats.h"

namespace cli {

struct TextLine {
    int number;  // from 1
    std::string_view text;
};

// The file's lines without their ends (\n, \r\n or \r) and without a leading UTF-8 byte
// order mark; a final line end does not start another line.
std::vector<TextLine> split_lines(std::span<const std::uint8_t> bytes);

// The words of a line, split at spaces and tabs.
std::vector<std::string_view> split_words(std::string_view text);

bool is_blank(std::string_view text);

// A decimal number 0..max, nothing else.
std::optional<int> parse_decimal(std::string_view word, int max);
// A decimal number 0..255, nothing else.
std::optional<std::uint8_t> parse_component(std::string_view word);

// Collects the colours of a text file in order and refuses the 257th.
class ColorCollector {
public:
    // false, with the error set, when the file already holds 256 colours.
    bool add(const TextLine& line, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    // Takes the first three words of the line as red, green and blue.
    bool add_words(const TextLine& line, std::span<const std::string_view> words);
    bool fail(const TextLine& line, const std::string& message);

    PaletteReadResult result() const;
    int count() const { return file_.count; }
    const std::string& error() const { return error_; }

private:
    PaletteFile file_;
    std::string error_;
};

PaletteReadResult read_error(std::string message);

// Appends `text` and a line end.
void append_line(std::vector<std::uint8_t>& out, std::string_view text, std::string_view line_end = "\n");

}  // namespace cli

/*
 * Splits a text palette's bytes into numbered lines and words, parses strict decimal numbers, and
 * gathers colours into a PaletteFile through ColorCollector. Readers call split_lines once,
 * split_words on each line, then add or add_words for each colour. The first fault is kept as a
 * message naming its line, and result() turns it into the read error. Lines and words are views
 * into the caller's bytes, so those bytes must outlive them.
 */
#include "cli/palette_text.h"

#include <charconv>

namespace cli {

std::vector<TextLine> split_lines(std::span<const std::uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<TextLine> lines;
    int number = 1;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.push_back({number++, text.substr(0, end)});
        if (end == std::string_view::npos) break;
        // A CR as the very last byte is a line end of its own; the bounds check keeps text[end +
        // 1] inside the view.
        const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
        text.remove_prefix(end + (crlf ? 2 : 1));
    }
    return lines;
}

std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    // Runs of spaces and tabs count as one separator, so "1  2\t3" gives three words and never an
    // empty one.
    while ((at = text.find_first_not_of(" \t", at)) != std::string_view::npos) {
        const std::size_t end = text.find_first_of(" \t", at);
        words.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end;
    }
    return words;
}

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

std::optional<int> parse_decimal(std::string_view word, int max) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars refuses a leading "+" or space, and "12a" fails the end check; "-1" parses but
    // fails the range.
    if (error != std::errc() || end != word.data() + word.size() || value < 0 || value > max) return std::nullopt;
    return value;
}

std::optional<std::uint8_t> parse_component(std::string_view word) {
    const auto value = parse_decimal(word, 255);
    if (!value) return std::nullopt;
    return static_cast<std::uint8_t>(*value);
}

bool ColorCollector::add(const TextLine& line, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    if (file_.count == palette_colors) return fail(line, "more than 256 colours");
    const std::size_t at = static_cast<std::size_t>(file_.count) * 3;
    file_.colors[at] = red;
    file_.colors[at + 1] = green;
    file_.colors[at + 2] = blue;
    ++file_.count;
    return true;
}

bool ColorCollector::add_words(const TextLine& line, std::span<const std::string_view> words) {
    if (words.size() < 3) return fail(line, "expected red, green and blue");
    std::uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        const auto value = parse_component(words[i]);
        if (!value) return fail(line, "\"" + std::string(words[i]) + "\" is not a number 0..255");
        rgb[i] = *value;
    }
    return add(line, rgb[0], rgb[1], rgb[2]);
}

bool ColorCollector::fail(const TextLine& line, const std::string& message) {
    error_ = "line " + std::to_string(line.number) + ": " + message;
    return false;
}

PaletteReadResult ColorCollector::result() const {
    if (!error_.empty()) return read_error(error_);
    return {file_, {}};
}

PaletteReadResult read_error(std::string message) { return {std::nullopt, std::move(message)}; }

void append_line(std::vector<std::uint8_t>& out, std::string_view text, std::string_view line_end) {
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), line_end.begin(), line_end.end());
}

}  // namespace cli

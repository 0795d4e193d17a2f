/*
 * Expands frame-name patterns, orders names naturally and parses slot ranges. frame_name scans the
 * pattern once. It replaces each brace pair whose contents field recognises and copies every other
 * character as it stands. natural_less compares digit runs by their value. parse_slot_range reads
 * each side of the dash with slot_number.
 */
#include "cli/frame_names.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "formats/sprite_file.h"

namespace cli {

namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

std::optional<int> slot_number(std::string_view text) {
    int value = 0;
    // from_chars must consume the whole text, so "3x", "+3" and "" are refused, as are values
    // outside 1..sprite_slot_count.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > formats::sprite_slot_count)
        return std::nullopt;
    return value;
}

// The field inside braces expanded, or none when it is not one of ours.
std::optional<std::string> field(std::string_view name, const std::string& title, int slot) {
    if (name == "title") return title;
    if (name.substr(0, 4) != "slot") return std::nullopt;
    const std::string_view zeros = name.substr(4);
    // Only zeros may follow "slot". With slot 7, "slot000" gives "007" and plain "slot" gives "7".
    // A longer number is never cut, so slot 1000 with "slot0" stays "1000".
    if (!std::all_of(zeros.begin(), zeros.end(), [](char c) { return c == '0'; })) return std::nullopt;
    std::string digits = std::to_string(slot);
    if (digits.size() < zeros.size()) digits.insert(0, zeros.size() - digits.size(), '0');
    return digits;
}

}  // namespace

std::string frame_name(const std::string& format, const std::string& title, int slot) {
    std::string name;
    std::size_t i = 0;
    while (i < format.size()) {
        // Only the first "}" after a "{" closes it. An unknown field, or a "{" with no "}", is
        // copied as plain text and scanning resumes at the next character. So "{x{title}}" gives
        // "{x", then the title, then "}".
        const std::size_t close = format[i] == '{' ? format.find('}', i) : std::string::npos;
        if (close != std::string::npos) {
            if (const auto expanded = field(std::string_view(format).substr(i + 1, close - i - 1), title, slot)) {
                name += *expanded;
                i = close + 1;
                continue;
            }
        }
        name += format[i++];
    }
    return name;
}

bool natural_less(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            std::size_t end_a = i;
            std::size_t end_b = j;
            while (end_a < a.size() && is_digit(a[end_a])) ++end_a;
            while (end_b < b.size() && is_digit(b[end_b])) ++end_b;
            // Compare the values without leading zeros: the longer number is the larger.
            std::string_view digits_a = std::string_view(a).substr(i, end_a - i);
            std::string_view digits_b = std::string_view(b).substr(j, end_b - j);
            // An all-zero run strips to empty, so "0" and "00" have equal value and the comparison
            // moves past them.
            const auto strip = [](std::string_view d) {
                const std::size_t first = d.find_first_not_of('0');
                return first == std::string_view::npos ? std::string_view{} : d.substr(first);
            };
            const std::string_view value_a = strip(digits_a);
            const std::string_view value_b = strip(digits_b);
            if (value_a.size() != value_b.size()) return value_a.size() < value_b.size();
            if (value_a != value_b) return value_a < value_b;
            i = end_a;
            j = end_b;
            continue;
        }
        // Other characters compare as plain char values, so in ASCII upper case sorts before lower
        // case.
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name runs out, the one with less left comes first. A full tie in value falls back
    // to plain comparison, so "f02" and "f2" still get a strict order: "f02" first.
    if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
    return a < b;
}

std::optional<SlotRange> parse_slot_range(const std::string& text) {
    const std::size_t dash = text.find('-');
    // With no dash, substr(0, npos) is the whole text and both ends are that one slot, so "5"
    // gives 5-5. "3-1", "-4" and "2-" all give none.
    const auto first = slot_number(std::string_view(text).substr(0, dash));
    const auto last = dash == std::string::npos ? first : slot_number(std::string_view(text).substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return SlotRange{*first, *last};
}

}  // namespace cli

/*
 * Maps characters and script key names to the character code and scan code a PC keyboard reports,
 * and queues the strokes for reading. Characters are found in a table of keyboard rows whose keys
 * have consecutive scan codes. Control letters reuse that lookup, while named and function keys
 * have their own codes. KeyQueue hands out each key either in halves through take_character, 0 and
 * then the scan code for an extended key, or whole through take_code. extended_half_taken_ carries
 * the half state between take_character calls, and take_code and clear reset it.
 */
#include "toolkit/platform/pc_keyboard.h"

#include <array>
#include <cctype>

namespace toolkit {

namespace {

// One row of the keyboard: the characters typed without and with shift, and the scan
// code of the first key; the keys of a row have consecutive scan codes.
struct KeyRow {
    std::string_view plain;
    std::string_view shifted;
    std::uint8_t first_scan;
};

// A key's scan code is first_scan plus its index: 'a' is index 0 of the row that starts at 30, so
// 30. '!' is index 0 of the shifted top row, so 2, the same key as '1'.
constexpr std::array<KeyRow, 5> key_rows{{
    {"1234567890-=", "!@#$%^&*()_+", 2},
    {"qwertyuiop[]", "QWERTYUIOP{}", 16},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
    {"\\", "|", 43},
    {"zxcvbnm,./", "ZXCVBNM<>?", 44},
}};

struct NamedKey {
    std::string_view name;
    KeyStroke stroke;
};

constexpr std::array<NamedKey, 15> named_keys{{
    {"Space", {' ', 57}},
    {"Enter", {13, 28}},
    {"Esc", {27, 1}},
    {"Backspace", {8, 14}},
    {"Tab", {9, 15}},
    {"Delete", {0, scan_code::del}},
    {"Insert", {0, scan_code::insert}},
    {"Home", {0, scan_code::home}},
    {"End", {0, scan_code::end}},
    {"PgUp", {0, scan_code::page_up}},
    {"PgDn", {0, scan_code::page_down}},
    {"Left", {0, scan_code::left}},
    {"Right", {0, scan_code::right}},
    {"Up", {0, scan_code::up}},
    {"Down", {0, scan_code::down}},
}};

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::optional<KeyStroke> key_for_character(char c) {
    const auto code = static_cast<std::uint8_t>(c);
    // These five keys sit in no row, so they are matched before the table.
    switch (c) {
        case ' ': return KeyStroke{code, 57};
        case '\t': return KeyStroke{code, 15};
        case '\r': return KeyStroke{code, 28};
        case 27: return KeyStroke{code, 1};
        case 8: return KeyStroke{code, 14};
        default: break;
    }
    for (const KeyRow& row : key_rows) {
        for (std::string_view keys : {row.plain, row.shifted}) {
            const auto at = keys.find(c);
            // Character 0 would make a stroke that reads as extended, so it never matches.
            if (at != std::string_view::npos && c != '\0')
                return KeyStroke{code, static_cast<std::uint8_t>(row.first_scan + at)};
        }
    }
    return std::nullopt;
}

std::optional<KeyStroke> key_for_control_letter(char letter) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (lower < 'a' || lower > 'z') return std::nullopt;
    // Every lowercase letter is in the table, so this lookup always finds a key. 'C' gives
    // character 3 and the scan code 46 of 'c'.
    const auto key = key_for_character(lower);
    return KeyStroke{static_cast<std::uint8_t>(lower - 'a' + 1), key->scan};
}

std::optional<KeyStroke> key_for_name(std::string_view name) {
    for (const NamedKey& key : named_keys)
        if (same_ignoring_case(name, key.name)) return key.stroke;
    constexpr std::string_view control = "Ctrl+";
    if (name.size() == control.size() + 1 && same_ignoring_case(name.substr(0, control.size()), control))
        return key_for_control_letter(name.back());
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int number = 0;
        for (char digit : name.substr(1)) {
            // Stopping once the number passes 10 keeps long digit runs from overflowing: "F123"
            // ends at its third digit.
            if (digit < '0' || digit > '9' || number > 10) return std::nullopt;
            number = number * 10 + (digit - '0');
        }
        // name[1] != '0' turns away leading zeros such as "F01". F10 gives 59 + 9 = 68.
        if (name[1] != '0' && number >= 1 && number <= 10)
            return KeyStroke{0, static_cast<std::uint8_t>(scan_code::f1 + number - 1)};
    }
    return std::nullopt;
}

bool KeyQueue::push(KeyStroke key) {
    if (keys_.size() >= capacity_) return false;
    keys_.push_back(key);
    return true;
}

void KeyQueue::clear() {
    keys_.clear();
    // Also drops a half-taken extended key, so the next take starts on a fresh key.
    extended_half_taken_ = false;
}

std::uint8_t KeyQueue::take_character() {
    if (keys_.empty()) return 0;
    const KeyStroke key = keys_.front();
    // Left arrow {0, 75}: the first take returns 0 and keeps the key; the second returns 75 and
    // removes it.
    if (key.extended() && !extended_half_taken_) {
        extended_half_taken_ = true;
        return 0;
    }
    keys_.pop_front();
    extended_half_taken_ = false;
    return key.extended() ? key.scan : key.character;
}

std::uint16_t KeyQueue::take_code() {
    if (keys_.empty()) return 0;
    const KeyStroke key = keys_.front();
    keys_.pop_front();
    extended_half_taken_ = false;
    // Left arrow gives 75 << 8 = 19200, and 'a' gives 30 << 8 | 97 = 7777.
    return std::uint16_t(key.scan << 8 | key.character);
}

}  // namespace toolkit

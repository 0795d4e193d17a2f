#pragma once
// The codes a PC keyboard delivers: the character code and the scan code of each key,
// as the BIOS reports them on a US layout. Extended keys have character code 0.
#include <cstdint>
#include <optional>
#include <string_view>

namespace toolkit {

struct KeyStroke {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;

    bool extended() const { return character == 0; }
};

namespace scan_code {
inline constexpr std::uint8_t f1 = 59;
inline constexpr std::uint8_t f10 = 68;
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
}  // namespace scan_code

// The key that types `c`: printable ASCII (shifted where the US layout needs it), tab,
// carriage return, escape and backspace. Nothing for other characters.
std::optional<KeyStroke> key_for_character(char c);

// The key of a script name: "Space", "Enter", "Esc", "Backspace", "Tab", "Delete",
// "Insert", "Home", "End", "PgUp", "PgDn", "Left", "Right", "Up", "Down", "F1".."F10",
// in any case.
std::optional<KeyStroke> key_for_name(std::string_view name);

}  // namespace toolkit

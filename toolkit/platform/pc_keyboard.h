#pragma once
// The codes a PC keyboard delivers: the character code and the scan code of each key,
// as the BIOS reports them on a US layout. Extended keys have character code 0.
#include <cstddef>
#include <cstdint>
#include <deque>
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

// Control held with a letter key (either case): the control character 1..26 and the
// letter's scan code. Nothing for other characters.
std::optional<KeyStroke> key_for_control_letter(char letter);

// The key of a script name: "Space", "Enter", "Esc", "Backspace", "Tab", "Delete",
// "Insert", "Home", "End", "PgUp", "PgDn", "Left", "Right", "Up", "Down", "F1".."F10",
// "Ctrl+A".."Ctrl+Z", in any case.
std::optional<KeyStroke> key_for_name(std::string_view name);

// The keys typed and not yet read, delivered as DOS and the BIOS deliver them.
class KeyQueue {
public:
    explicit KeyQueue(std::size_t capacity) : capacity_(capacity) {}

    // False, and the key is lost, when the queue is full.
    bool push(KeyStroke key);
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    void clear();

    // A character code, or 0 and at the next take the scan code of an extended key;
    // 0 when the queue is empty.
    std::uint8_t take_character();
    // Scan code << 8 | character code (0 for an extended key) of the next key, also of
    // one whose 0 was already taken; 0 when the queue is empty.
    std::uint16_t take_code();

private:
    std::size_t capacity_;
    std::deque<KeyStroke> keys_;
    bool extended_half_taken_ = false;
};

}  // namespace toolkit

#pragma once
// Names of exported frames and the order of frame files given to import.
#include <optional>
#include <string>

namespace cli {

// The tEXt keyword under which a frame file written by `export --split` names its slot, so
// that an import puts the sprite back there.
inline constexpr const char* frame_slot_keyword = "Brimlo slot";

// `format` with {title} replaced by `title`, {slot} by the slot number and {slot000} by the
// slot number padded with zeros to as many digits as the braces hold zeros.
std::string frame_name(const std::string& format, const std::string& title, int slot);

// Natural order: runs of digits compare by their value, so "f2" comes before "f10".
bool natural_less(const std::string& a, const std::string& b);

// A first and last bank slot, both 1..1000, first <= last.
struct SlotRange {
    int first = 1;
    int last = 1;
};

// "A-B" or "N"; none for anything else or slots outside 1..1000.
std::optional<SlotRange> parse_slot_range(const std::string& text);

}  // namespace cli

#pragma once
// The 8 x 8 character set that text is drawn in when no Font is given: codes 0..127, the
// printable characters and the PC's symbols below 32 and at 127.
#include <array>
#include <cstdint>

namespace toolkit {

inline constexpr int rom_font_characters = 128;

// One byte per row from the top; bit 7 is the leftmost pixel.
using RomGlyph = std::array<std::uint8_t, 8>;
using RomFont = std::array<RomGlyph, rom_font_characters>;

const RomFont& rom_font();

}  // namespace toolkit

#pragma once
// Colours between the VGA's 6 bits (banks, .pal files, CEL) and the 8 bits of PCX, GIF and
// PNG. A 6-bit value c widens to (c << 2) | (c >> 4), so 0 stays 0 and 63 becomes 255; an
// 8-bit value v narrows to v >> 2. Narrowing a widened value gives it back exactly.
#include <cstdint>

#include "formats/rgb_palette.h"
#include "toolkit/palette.h"

namespace cli {

using formats::RgbPalette;

// A component above 63 (a CEL file may hold one) widens as 63.
constexpr std::uint8_t widen_component(std::uint8_t c) {
    const int six = c > 63 ? 63 : c;
    return static_cast<std::uint8_t>(six << 2 | six >> 4);
}
constexpr std::uint8_t narrow_component(std::uint8_t v) { return static_cast<std::uint8_t>(v >> 2); }

RgbPalette widen_palette(const toolkit::Palette& pal);
toolkit::Palette narrow_palette(const RgbPalette& rgb);

}  // namespace cli

#pragma once
// A palette as PCX, GIF and PNG files store it: 256 entries of red, green, blue, 8 bits
// each. The editor's own Palette holds the VGA's 6 bits; tools that move pictures between
// 8-bit formats keep these bytes as they are.
#include <array>
#include <cstdint>

namespace formats {

using RgbPalette = std::array<std::uint8_t, 768>;

}  // namespace formats

#pragma once
// The 256 colours the VGA loads when the 320 x 200 x 256 mode is set: 16 EGA colours, a
// 16-step grey ramp, nine 24-hue rings (three saturations at three brightnesses) and
// eight blacks. Red, green, blue triples of 0..63.
#include <array>
#include <cstdint>

namespace toolkit {

using DacTable = std::array<std::uint8_t, 768>;

const DacTable& vga_default_palette();

}  // namespace toolkit

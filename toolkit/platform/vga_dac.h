#pragma once
// The VGA's 256 colour registers: red, green, blue triples of 0..63.
#include <array>
#include <cstdint>

namespace toolkit {

using DacTable = std::array<std::uint8_t, 768>;

// The colours the VGA loads when the 320 x 200 x 256 mode is set: 16 EGA colours, a
// 16-step grey ramp, nine 24-hue rings (three saturations at three brightnesses) and
// eight blacks.
const DacTable& vga_default_palette();

// Entries first .. first + count - 1 from `rgb`, each component cut to 6 bits; entries
// outside 0..255 are skipped.
void store_dac_entries(DacTable& dac, int first, int count, const std::uint8_t* rgb);
// Entries first .. first + count - 1 into `rgb`; entries outside 0..255 read as black.
void load_dac_entries(const DacTable& dac, int first, int count, std::uint8_t* rgb);

}  // namespace toolkit

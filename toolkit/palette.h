#pragma once
// The 256-entry colour table, the hardware DAC and palette files.
#include <array>
#include <cstdint>
#include <string>

namespace toolkit {

// 256 entries of red, green, blue, each 0..63.
using Palette = std::array<std::uint8_t, 768>;

void set_palette(std::int16_t first, std::int16_t last, const std::uint8_t* entries);
void read_palette(std::int16_t first, std::int16_t last, std::uint8_t* entries);
void set_rgb(std::int16_t index, std::int16_t red, std::int16_t green, std::int16_t blue, Palette& palette);

// Entries 253, 254 and 255 become the greys the editor draws its interface in: (60, 60, 60),
// (45, 45, 45) and (30, 30, 30).
void set_ui_greys(Palette& palette);

// Reads a palette file; false (palette untouched) when it cannot be opened.
bool load_palette_file(const std::string& file_name, Palette& palette);
// Writes the 768 bytes beside the target and renames them into place; false on failure,
// leaving an existing file whole.
bool save_palette_file(const std::string& file_name, const Palette& palette);

}  // namespace toolkit

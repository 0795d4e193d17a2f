#pragma once
// The entries of the palette format table, each defined in the file of its format.
#include "cli/palette_formats.h"

namespace cli {

extern const PaletteFormat vga_palette_format;   // palette_vga.cpp
extern const PaletteFormat jasc_palette_format;  // palette_jasc.cpp
extern const PaletteFormat gimp_palette_format;  // palette_gimp.cpp
extern const PaletteFormat act_palette_format;   // palette_act.cpp
extern const PaletteFormat hex_palette_format;   // palette_hex.cpp

}  // namespace cli

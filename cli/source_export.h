#pragma once
// Sprites and a palette as source code for programs of the VGA's 320 x 200 mode: a C
// header, or NASM data lines.
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/block.h"
#include "toolkit/palette.h"

namespace cli {

struct SourceSprite {
    int slot;
    const toolkit::Block* block;
};

struct SourceExport {
    std::string prefix;        // a C identifier every name starts with
    std::string source_name;   // the file the sprites came from, for the opening comment
    std::vector<SourceSprite> sprites;
    toolkit::Palette palette{};  // 6-bit, ready for the DAC
};

// For each sprite `static const unsigned char PREFIX_N[]` holding the slot record as the
// sprite file stores it (16-bit little-endian width and height, then the pixels row by
// row); PREFIX_sprites[] pointing at them in slot order, PREFIX_slots[] their slot
// numbers, PREFIX_SPRITE_COUNT, and PREFIX_palette[768]. Every array is marked unused, so
// a program that includes the header and uses part of it compiles without warnings.
std::string c_header(const SourceExport& source);

// The same as NASM data: labels with db and dw lines, PREFIX_sprites as 16-bit offsets
// (dw) as a real-mode program addresses its data, PREFIX_SPRITE_COUNT as an equ.
std::string nasm_source(const SourceExport& source);

// The file name's stem made a C identifier: every other character becomes '_', and a
// name that would start with a digit (or be empty) gets "sprites_" before it.
std::string identifier_from_file_name(std::string_view path);

bool is_c_identifier(std::string_view name);

}  // namespace cli

#pragma once
// The editor's own bank file: one palette and the contents of all 1000 sprite slots.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formats/byte_reader.h"
#include "toolkit/block.h"
#include "toolkit/palette.h"

namespace formats {

inline constexpr int sprite_slot_count = 1000;

// Slots 1..1000 hold sprites; slot 0 is never read or written. The table owns its Blocks.
using SpriteTable = std::array<toolkit::BlockPtr, sprite_slot_count + 1>;

// A sprite file's contents, decoded into storage of their own so that the bank they are
// meant to replace stays untouched until the file has proved to be a sprite file.
struct SpriteBank {
    toolkit::Palette palette{};
    SpriteTable sprites;
    // The slot whose pixels the file cut short (0: none) and how many of them it held.
    int short_slot = 0;
    std::size_t short_slot_pixels = 0;
};

// Decodes a sprite file's bytes into `bank`, whose previous contents are dropped. The bank
// is meaningful when the result is `ok` or `partial`.
ReadStatus decode_sprite_file(std::span<const std::uint8_t> bytes, SpriteBank& bank);

// The bytes of a sprite file holding `pal` and slots 1..1000 of `table`.
std::vector<std::uint8_t> encode_sprite_file(const toolkit::Palette& pal, const SpriteTable& table);

// Reads a sprite file. Only when it is one (`ok` or `partial`) do `pal`, slots 1..1000 of
// `table` (their old Blocks freed) and the hardware palette take its contents; any other
// result changes nothing, so a wrong choice of file does not cost the user the bank.
// The pixels of a sprite the file cuts short continue with the current Surface's top-left
// corner, where the sprite's Block was once grabbed from.
ReadStatus load_sprite_file(toolkit::Palette& pal, const std::string& file_name, SpriteTable& table);

// Writes `pal` and `table` as a sprite file, replacing `file_name` only once the whole
// file is written: 0 when written, -1 when it could not be (an existing file stays whole).
std::int16_t save_sprite_file(const toolkit::Palette& pal, const std::string& file_name, const SpriteTable& table);

// Frees the Blocks of slots 1..1000 and empties them.
void free_sprites(SpriteTable& table);

}  // namespace formats

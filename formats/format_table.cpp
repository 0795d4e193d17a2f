/*
 * Adapts each format's coder to the single read and write signature of Format and lists them all
 * in a fixed array; format_table returns a span over that array. The BLK and PAK adapters ignore
 * the palette argument.
 */
#include "formats/format_table.h"

#include <array>
#include <memory>

#include "formats/blk_pak.h"
#include "formats/cel.h"
#include "formats/pcx.h"
#include "formats/sprite_file.h"

namespace formats {

namespace {

// A status that is not delivered is passed on as it is. A delivered bank with no sprite in slot 1
// counts as damaged. Otherwise the bank's palette is copied out and the slot 1 Block is moved out,
// and the rest of the bank is freed.
ReadResult read_sprite_bank(std::span<const std::uint8_t> bytes, toolkit::Palette& pal) {
    auto bank = std::make_unique<SpriteBank>();
    const ReadStatus status = decode_sprite_file(bytes, *bank);
    if (!delivered(status)) return {status, nullptr};
    if (!bank->sprites[1]) return {ReadStatus::damaged, nullptr};
    pal = bank->palette;
    return {status, std::move(bank->sprites[1])};
}

std::vector<std::uint8_t> write_sprite_bank(const toolkit::Block& picture, const toolkit::Palette& pal) {
    auto table = std::make_unique<SpriteTable>();
    (*table)[1] = toolkit::copy_block(picture);
    return encode_sprite_file(pal, *table);
}

ReadResult read_blk(std::span<const std::uint8_t> bytes, toolkit::Palette&) { return decode_blk(bytes); }
std::vector<std::uint8_t> write_blk(const toolkit::Block& picture, const toolkit::Palette&) {
    return encode_blk(picture);
}

ReadResult read_pak(std::span<const std::uint8_t> bytes, toolkit::Palette&) { return decode_pak(bytes); }
std::vector<std::uint8_t> write_pak(const toolkit::Block& picture, const toolkit::Palette&) {
    return encode_pak(picture);
}

// Through a header of their own, so that the table leaves the shared header record alone.
ReadResult read_pcx(std::span<const std::uint8_t> bytes, toolkit::Palette& pal) {
    // Each call gets a fresh zeroed header.
    PcxHeader header{};
    return decode_pcx(bytes, pal, header);
}
std::vector<std::uint8_t> write_pcx(const toolkit::Block& picture, const toolkit::Palette& pal) {
    return encode_pcx(picture, pal, default_pcx_header());
}

// CEL's own coders already match the Format signature, so they need no adapter. PCX loads with
// "*.pcx" but saves with "*.PCX".
const std::array table{
    Format{"Sprite file", "*.spr", "*.spr", true, read_sprite_bank, write_sprite_bank},
    Format{"BLK", "*.blk", "*.blk", false, read_blk, write_blk},
    Format{"PAK", "*.pak", "*.pak", false, read_pak, write_pak},
    Format{"PCX", "*.pcx", "*.PCX", true, read_pcx, write_pcx},
    Format{"CEL", "*.cel", "*.cel", true, decode_cel, encode_cel},
};

}  // namespace

std::span<const Format> format_table() { return table; }

}  // namespace formats

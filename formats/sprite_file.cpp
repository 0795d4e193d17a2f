/*
 * Reads and writes the sprite bank file: a leading word, a signature matched regardless of letter
 * case, 256 palette entries of red, green and blue, a slot count, then one record per slot made of
 * a flag word and, when the flag is 1, width, height and pixels. decode_sprite_file fills a
 * separate SpriteBank and reports how far it got. load_sprite_file moves that bank into the
 * caller's palette and table only when decoding delivered, after filling a cut-short sprite from
 * the current Surface. encode_sprite_file writes the same layout for all 1000 slots, and
 * save_sprite_file hands it to an atomic file write.
 */
#include "formats/sprite_file.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "toolkit/file_io.h"
#include "toolkit/platform.h"
#include "toolkit/video.h"

namespace formats {

namespace {

constexpr std::string_view signature = " Sprite File ";
// The reader steps over this word without checking it; the writer always puts 3 there.
constexpr std::uint16_t leading_word = 3;

// Sprites are grabbed from a Surface, so none is larger than the screen.
constexpr int largest_sprite_width = toolkit::screen_width;
constexpr int largest_sprite_height = toolkit::screen_height;

std::uint8_t fold_case(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + ('a' - 'A')) : c;
}

// Both sides fold A-Z to lower case first, so " SPRITE FILE " matches as well.
bool signature_matches(const std::array<std::uint8_t, signature.size()>& found) {
    for (std::size_t i = 0; i < signature.size(); ++i)
        if (fold_case(found[i]) != fold_case(static_cast<std::uint8_t>(signature[i]))) return false;
    return true;
}

// A file that ends inside the palette is not caught here but by the failed() check after the count
// is read.
void read_palette_entries(ByteReader& in, toolkit::Palette& pal) {
    for (std::int16_t i = 0; i < 256; ++i) {
        const std::uint8_t red = in.byte();
        const std::uint8_t green = in.byte();
        const std::uint8_t blue = in.byte();
        toolkit::set_rgb(i, red, green, blue, pal);
    }
}

// The original grabbed each sprite's Block from the current Surface before reading its
// pixels into it, so a sprite cut short keeps the Surface's pixels after the last one read.
void fill_short_sprite_from_surface(SpriteBank& bank) {
    // Slot 0 means no sprite was cut short; without a current Surface the unread pixels stay as
    // make_block left them.
    if (bank.short_slot == 0 || !toolkit::video().current_surface) return;
    toolkit::Block& b = *bank.sprites[bank.short_slot];
    const std::size_t width = b.width();
    // Pixel p comes from Surface column p % width and row p / width; with width 10, p = 23 takes
    // the pixel at (3, 2).
    for (std::size_t p = bank.short_slot_pixels; p < b.pixel_count(); ++p)
        b.pixels()[p] = toolkit::get_pixel(static_cast<std::int16_t>(p % width), static_cast<std::int16_t>(p / width));
}

}  // namespace

ReadStatus decode_sprite_file(std::span<const std::uint8_t> bytes, SpriteBank& bank) {
    free_sprites(bank.sprites);
    bank.short_slot = 0;
    bank.short_slot_pixels = 0;

    ByteReader in(bytes);
    in.word();
    std::array<std::uint8_t, signature.size()> found{};
    in.copy_to(found);
    // A file too short to hold the signature counts as another format, not as a damaged one.
    if (in.failed() || !signature_matches(found)) return ReadStatus::not_this_format;

    read_palette_entries(in, bank.palette);
    const std::int16_t count = in.signed_word();
    if (in.failed()) return ReadStatus::damaged;

    ReadStatus status = ReadStatus::ok;
    // A count above 1000 reads only the first 1000 records; a negative count reads none and
    // returns ok with an empty bank.
    const int records = std::min<int>(count, sprite_slot_count);
    for (int slot = 1; slot <= records; ++slot) {
        const std::int16_t flag = in.signed_word();
        if (in.failed()) return ReadStatus::partial;
        // Any flag other than 1 marks an empty slot with no further bytes.
        if (flag != 1) continue;
        const std::int16_t width = in.signed_word();
        const std::int16_t height = in.signed_word();
        // A negative size gives no byte count to step over, so the records after it
        // cannot be found.
        if (in.failed() || width < 0 || height < 0) return ReadStatus::partial;
        const std::size_t pixel_count = std::size_t(width) * std::size_t(height);
        // Zero or larger-than-screen sizes are stepped over so that later records still line up,
        // and the result becomes partial.
        if (width == 0 || height == 0 || width > largest_sprite_width || height > largest_sprite_height) {
            in.skip(pixel_count);
            if (in.failed()) return ReadStatus::partial;
            status = ReadStatus::partial;
            continue;
        }
        toolkit::BlockPtr b = toolkit::make_block(width, height);
        if (!b) {
            in.skip(pixel_count);
            status = ReadStatus::partial;
            continue;
        }
        const std::size_t read = in.copy_to(b->pixel_span());
        bank.sprites[slot] = std::move(b);
        // A short read means the file ended inside this sprite, so no record can follow; the slot
        // keeps its Block and the count of pixels that arrived.
        if (read < pixel_count) {
            bank.short_slot = slot;
            bank.short_slot_pixels = read;
            return ReadStatus::partial;
        }
    }
    return status;
}

std::vector<std::uint8_t> encode_sprite_file(const toolkit::Palette& pal, const SpriteTable& table) {
    std::vector<std::uint8_t> out;
    append_word(out, leading_word);
    out.insert(out.end(), signature.begin(), signature.end());
    out.insert(out.end(), pal.begin(), pal.end());
    append_word(out, sprite_slot_count);
    for (int slot = 1; slot <= sprite_slot_count; ++slot) {
        const toolkit::Block* b = table[slot].get();
        append_word(out, b ? 1 : 0);
        // A Block's bytes are its width, its height and its pixels: the rest of the record.
        if (b) out.insert(out.end(), b->bytes().begin(), b->bytes().end());
    }
    return out;
}

ReadStatus load_sprite_file(toolkit::Palette& pal, const std::string& file_name, SpriteTable& table) {
    const auto bytes = toolkit::read_file(file_name, max_file_bytes);
    if (!bytes) return ReadStatus::cannot_open;
    auto bank = std::make_unique<SpriteBank>();
    const ReadStatus status = decode_sprite_file(*bytes, *bank);
    // Returning here leaves pal, the table and the hardware palette as they were.
    if (!delivered(status)) return status;

    fill_short_sprite_from_surface(*bank);
    pal = bank->palette;
    toolkit::set_palette(0, 255, pal.data());
    for (int slot = 1; slot <= sprite_slot_count; ++slot) table[slot] = std::move(bank->sprites[slot]);
    return status;
}

std::int16_t save_sprite_file(const toolkit::Palette& pal, const std::string& file_name, const SpriteTable& table) {
    // 0 when the file was written, -1 otherwise.
    return toolkit::write_file_atomically(file_name, encode_sprite_file(pal, table)) ? 0 : -1;
}

void free_sprites(SpriteTable& table) {
    for (int slot = 1; slot <= sprite_slot_count; ++slot) toolkit::free_block(table[slot]);
}

}  // namespace formats

/*
 * Maps file names to kinds by extension and reads or writes the picture, bank and palette files of
 * each kind, reporting every fault through fail with the file's path. read_picture and
 * write_picture switch on the kind from known_kind_of and hand the bytes to the format decoders
 * and encoders. GIF and PNG have their own helpers, which build a block and an 8-bit palette.
 * read_palette_of takes a palette straight from palette files, banks and PNGs, and reads the whole
 * picture for the other kinds.
 */
#include "cli/pictures.h"

#include <array>
#include <cstring>

#include "cli/default_palette.h"
#include "cli/failure.h"
#include "cli/files.h"
#include "cli/palette_formats.h"
#include "cli/png_file.h"
#include "cli/png_indices.h"
#include "formats/blk_pak.h"
#include "formats/cel.h"
#include "formats/gif_decoder.h"
#include "formats/pcx.h"

namespace cli {

namespace {

// One row per extension. A kind may have several rows, as palette has five, and kind_name returns
// the name in its first row.
struct KindEntry {
    FileKind kind;
    std::string_view extension;
    std::string_view name;
};

constexpr std::array kinds{
    KindEntry{FileKind::bank, ".spr", "sprite bank"}, KindEntry{FileKind::blk, ".blk", "BLK"},
    KindEntry{FileKind::pak, ".pak", "PAK"},          KindEntry{FileKind::pcx, ".pcx", "PCX"},
    KindEntry{FileKind::cel, ".cel", "CEL"},          KindEntry{FileKind::gif, ".gif", "GIF"},
    KindEntry{FileKind::png, ".png", "PNG"},          KindEntry{FileKind::palette, ".pal", "palette file"},
    KindEntry{FileKind::palette, ".col", "palette file"}, KindEntry{FileKind::palette, ".gpl", "palette file"},
    KindEntry{FileKind::palette, ".act", "palette file"}, KindEntry{FileKind::palette, ".hex", "palette file"},
};

// A stop code for the GIF walker once the first image is in.
constexpr int gif_first_image_done = 100;

// The final return covers a status value outside the listed cases.
std::string status_reason(formats::ReadStatus status) {
    switch (status) {
    case formats::ReadStatus::ok: return "read";
    case formats::ReadStatus::partial: return "damaged: cut short or holding bytes that do not belong to it";
    case formats::ReadStatus::cannot_open: return "cannot be read";
    case formats::ReadStatus::not_this_format: return "not a file of this kind";
    case formats::ReadStatus::bad_size: return "has a size no picture can have (up to 65,528 pixels, 255 rows)";
    case formats::ReadStatus::damaged: return "damaged: cut short before anything usable";
    }
    return "cannot be read";
}

// Any status but ok goes to fail, partial included, so a damaged file yields no part of its
// picture.
toolkit::BlockPtr delivered_block(const std::string& path, formats::ReadResult result) {
    if (result.status != formats::ReadStatus::ok) fail(path, status_reason(result.status));
    return std::move(result.block);
}

Picture read_gif(const std::string& path, std::span<const std::uint8_t> bytes) {
    Picture picture;
    RgbPalette table{};
    bool too_large = false;
    formats::GifDescriptor d;
    // Returning gif_first_image_done stops the walk. It is returned for every image after the
    // first, and for a first image that is too large, whose flag lets the caller report the size
    // instead of success.
    d.begin_picture = [&](formats::GifDescriptor& image) {
        if (picture.block) return gif_first_image_done;
        if (!formats::picture_size_fits(image.width, image.height)) {
            too_large = true;
            return gif_first_image_done;
        }
        picture.block = toolkit::make_block(image.width, image.height);
        table = image.color_table;
        // A null block from make_block becomes the walker's memory error code.
        return picture.block ? 0 : int(formats::gif_memory_error);
    };
    d.put_line = [&](std::span<const std::uint8_t> line, std::uint16_t row) {
        const std::size_t width = picture.block->width();
        // Rows outside the block and lines narrower than it are skipped rather than copied.
        if (row < picture.block->height() && line.size() >= width)
            std::memcpy(picture.block->pixels() + row * width, line.data(), width);
    };
    formats::GifSource source(bytes);
    const int result = formats::decode_gif_stream(source, d);
    // Tested before the result, because a refused size also ends the walk with
    // gif_first_image_done, which the next check accepts.
    if (too_large) fail(path, status_reason(formats::ReadStatus::bad_size));
    if (result != formats::gif_ok && result != gif_first_image_done)
        fail(path, std::string("damaged GIF: ") + formats::gif_result_name(result));
    // A stream that ends before any image leaves no block.
    if (!picture.block) fail(path, "holds no image");
    picture.palette = table;
    return picture;
}

Picture read_png_picture(const std::string& path, std::span<const std::uint8_t> bytes) {
    PngDecodeResult decoded = decode_png(bytes);
    if (!decoded.image) fail(path, decoded.error);
    // Checked before indexing, so an oversized PNG fails with the same message as the other
    // formats.
    if (!formats::picture_size_fits(decoded.image->width, decoded.image->height))
        fail(path, status_reason(formats::ReadStatus::bad_size));
    const IndexedView view = index_pixels(path, std::move(*decoded.image));
    Picture picture;
    picture.block = toolkit::make_block(int(view.width), int(view.height));
    if (!picture.block) fail(path, "out of memory");
    std::memcpy(picture.block->pixels(), view.entries.data(), view.entries.size());
    picture.palette = view.palette;
    return picture;
}

}  // namespace

std::optional<FileKind> kind_of(const std::string& path) {
    // lower_extension makes "SHOT.PCX" and "shot.pcx" the same kind.
    const std::string ext = lower_extension(path);
    for (const KindEntry& entry : kinds) {
        if (entry.extension == ext) return entry.kind;
    }
    return std::nullopt;
}

std::string_view kind_name(FileKind kind) {
    for (const KindEntry& entry : kinds) {
        if (entry.kind == kind) return entry.name;
    }
    return "file";
}

FileKind known_kind_of(const std::string& path) {
    if (const auto kind = kind_of(path)) return *kind;
    fail(path, "unknown kind of file (known: .spr .blk .pak .pcx .cel .gif .png .pal .col .gpl .act .hex)");
}

Picture read_picture(const std::string& path) {
    const FileKind kind = known_kind_of(path);
    // Banks and palette files are refused before any bytes are read.
    if (kind == FileKind::bank || kind == FileKind::palette)
        fail(path, "a " + std::string(kind_name(kind)) + " holds no single picture");
    const std::vector<std::uint8_t> bytes = read_input(path);
    Picture picture;
    toolkit::Palette six_bit{};
    switch (kind) {
    case FileKind::blk: picture.block = delivered_block(path, formats::decode_blk(bytes)); break;
    case FileKind::pak: picture.block = delivered_block(path, formats::decode_pak(bytes)); break;
    case FileKind::cel:
        // CEL decoding fills a 6-bit palette, which is widened here; BLK and PAK leave
        // picture.palette empty.
        picture.block = delivered_block(path, formats::decode_cel(bytes, six_bit));
        picture.palette = widen_palette(six_bit);
        break;
    case FileKind::pcx: {
        RgbPalette rgb{};
        formats::PcxHeader header{};
        // The decoded header is not kept.
        picture.block = delivered_block(path, formats::decode_pcx_rgb(bytes, rgb, header));
        picture.palette = rgb;
        break;
    }
    case FileKind::gif: return read_gif(path, bytes);
    case FileKind::png: return read_png_picture(path, bytes);
    case FileKind::bank:
    case FileKind::palette: break;
    }
    return picture;
}

void write_picture(const std::string& path, const toolkit::Block& picture, const RgbPalette& palette) {
    std::vector<std::uint8_t> bytes;
    // The palette is unused for BLK and PAK, narrowed to 6 bits for CEL, and written at 8 bits for
    // PCX and PNG.
    switch (known_kind_of(path)) {
    case FileKind::blk: bytes = formats::encode_blk(picture); break;
    case FileKind::pak: bytes = formats::encode_pak(picture); break;
    case FileKind::pcx: bytes = formats::encode_pcx_rgb(picture, palette, formats::default_pcx_header()); break;
    case FileKind::cel: bytes = formats::encode_cel(picture, narrow_palette(palette)); break;
    case FileKind::png:
        bytes = encode_indexed_png(indexed_png_of(picture, palette));
        // encode_indexed_png signals a picture it refuses by returning empty bytes.
        if (bytes.empty()) fail(path, "cannot be encoded as PNG");
        break;
    case FileKind::gif: fail(path, "GIF files are read only");
    case FileKind::bank:
    case FileKind::palette: fail(path, "a " + std::string(kind_name(known_kind_of(path))) + " holds no single picture");
    }
    write_output(path, bytes);
}

std::unique_ptr<formats::SpriteBank> read_bank(const std::string& path) {
    const std::vector<std::uint8_t> bytes = read_input(path);
    auto bank = std::make_unique<formats::SpriteBank>();
    const formats::ReadStatus status = formats::decode_sprite_file(bytes, *bank);
    // A file that is not a bank gets its own message before the general status text.
    if (status == formats::ReadStatus::not_this_format) fail(path, "not a sprite bank");
    if (status != formats::ReadStatus::ok) fail(path, status_reason(status));
    return bank;
}

void write_bank(const std::string& path, const formats::SpriteBank& bank) {
    write_output(path, formats::encode_sprite_file(bank.palette, bank.sprites));
}

RgbPalette read_palette_of(const std::string& path) {
    switch (known_kind_of(path)) {
    // detect lets a raw VGA file's bytes decide whether it is 6-bit.
    case FileKind::palette: return read_palette_file(path, InputDepth::detect).colors;
    // Bank palettes are 6-bit and are widened here.
    case FileKind::bank: return widen_palette(read_bank(path)->palette);
    case FileKind::png: {
        // A sheet may be far larger than any one picture; only its palette is wanted.
        const PngDecodeResult decoded = decode_png(read_input(path));
        if (!decoded.image) fail(path, decoded.error);
        if (!decoded.image->indexed) fail(path, "a PNG without a palette (not indexed)");
        return decoded.image->palette;
    }
    case FileKind::blk:
    case FileKind::pak: fail(path, "a " + std::string(kind_name(known_kind_of(path))) + " file holds no palette");
    default: break;
    }
    // Reached for PCX, CEL and GIF, whose readers always set a palette.
    return *read_picture(path).palette;
}

// startup_palette is widened the same way as bank and CEL palettes.
RgbPalette default_palette() { return widen_palette(startup_palette); }

}  // namespace cli

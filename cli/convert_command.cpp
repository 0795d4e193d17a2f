/*
 * Implements the convert subcommand: parsed options land in a shared ConvertOptions, and its
 * callback checks the file kinds, reads IN either as a picture or as one bank slot, settles the
 * palette and writes OUT either as a picture file or into a bank slot. Every check that can refuse
 * the command (a missing --slot, palette files, GIF output, overwriting an input) runs before any
 * picture is read.
 */
#include "cli/convert_command.h"

#include <filesystem>
#include <memory>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/pictures.h"

namespace cli {

namespace {


struct ConvertOptions {
    std::string in;
    std::string out;
    std::string palette;
    // 0 means --slot was not given, because the option's check admits only 1–1000.
    int slot = 0;
};

// The picture of IN with the palette it travels with: --palette when given, else the
// file's own, else (BLK, PAK) the editor's start-up palette.
struct Converted {
    toolkit::BlockPtr block;
    std::optional<RgbPalette> own_palette;
};

// A bank sprite is copied, because the bank read here is released when the function returns; its
// 6-bit palette is widened to 8 bits to travel with the picture.
Converted read_input_picture(const ConvertOptions& o) {
    if (known_kind_of(o.in) != FileKind::bank) {
        Picture picture = read_picture(o.in);
        return {std::move(picture.block), picture.palette};
    }
    const auto bank = read_bank(o.in);
    const toolkit::Block* sprite = bank->sprites[o.slot].get();
    if (!sprite) fail(o.in, "slot " + std::to_string(o.slot) + " is empty");
    toolkit::BlockPtr copy = toolkit::copy_block(*sprite);
    if (!copy) fail(o.in, "out of memory");
    return {std::move(copy), widen_palette(bank->palette)};
}

void write_into_bank(const ConvertOptions& o, const toolkit::Block& picture, const std::optional<RgbPalette>& palette) {
    // Checked before the output bank is read or created, so an oversized picture leaves OUT
    // untouched.
    if (picture.width() > largest_sprite_width || picture.height() > largest_sprite_height)
        fail(o.in, "is " + std::to_string(picture.width()) + " x " + std::to_string(picture.height()) +
                       ", larger than a sprite can be (320 x 200)");
    const bool exists = std::filesystem::exists(o.out);
    // A missing OUT starts as a new, default-constructed bank; an existing one keeps its other
    // slots.
    auto bank = exists ? read_bank(o.out) : std::make_unique<formats::SpriteBank>();
    // An existing bank keeps its colours unless the picture brings its own.
    if (palette || !exists) bank->palette = narrow_palette(palette.value_or(default_palette()));
    bank->sprites[o.slot] = toolkit::copy_block(picture);
    if (!bank->sprites[o.slot]) fail(o.out, "out of memory");
    write_bank(o.out, *bank);
}

void run_convert(const ConvertOptions& o) {
    const FileKind in_kind = known_kind_of(o.in);
    const FileKind out_kind = known_kind_of(o.out);
    // A bank on either side requires --slot, since only one slot is converted.
    if ((in_kind == FileKind::bank || out_kind == FileKind::bank) && o.slot == 0)
        throw CLI::RequiredError("--slot (a sprite bank is converted one slot at a time)");
    for (const auto& [path, kind] : {std::pair{o.in, in_kind}, std::pair{o.out, out_kind}}) {
        if (kind == FileKind::palette) fail(path, "a palette file holds no picture");
    }
    if (out_kind == FileKind::gif) fail(o.out, "GIF files are read only");
    std::vector<std::string> inputs{o.in};
    // The --palette file counts as an input too, so OUT may not overwrite it.
    if (!o.palette.empty()) inputs.push_back(o.palette);
    refuse_overwriting_inputs(o.out, inputs);

    Converted picture = read_input_picture(o);
    std::optional<RgbPalette> palette = picture.own_palette;
    // --palette overrides whatever palette the input carried.
    if (!o.palette.empty()) palette = read_palette_of(o.palette);
    if (out_kind == FileKind::bank) {
        write_into_bank(o, *picture.block, palette);
    } else {
        // With no palette from the input or from --palette, the editor's start-up palette is used.
        write_picture(o.out, *picture.block, palette.value_or(default_palette()));
    }
}

}  // namespace

void add_convert_command(CLI::App& app) {
    // The options sit in a shared_ptr because the callback outlives this function; CLI11 writes
    // the parsed values into them before it calls the callback.
    auto o = std::make_shared<ConvertOptions>();
    CLI::App* cmd = app.add_subcommand(
        "convert", "Convert one picture between BLK, PAK, PCX, CEL, GIF (read only), indexed PNG and a bank slot");
    cmd->add_option("in", o->in, "The picture to read (.blk .pak .pcx .cel .gif .png, or .spr with --slot)")->required();
    cmd->add_option("out", o->out, "The picture to write (.blk .pak .pcx .cel .png, or .spr with --slot)")->required();
    cmd->add_option("--palette", o->palette,
                    "Colours for the output: a .pal, a bank or any file with a palette (default: the input's own, "
                    "else the editor's start-up palette)");
    cmd->add_option("--slot", o->slot, "The bank slot read or written when IN or OUT is a .spr")
        ->check(CLI::Range(1, 1000));
    cmd->callback([o] { run_convert(*o); });
}

}  // namespace cli

/*
 * Runs the remap subcommand: it reads the bank and narrows the new palette to 6 bits. Every sprite
 * is then remapped from the bank's old palette to the new one, and the bank is written out with
 * the new palette.
 */
#include "cli/remap_command.h"

#include <memory>
#include <string>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/pictures.h"
#include "toolkit/remap.h"

namespace cli {

namespace {

struct RemapOptions {
    std::string bank;
    std::string palette;
    std::string output;  // empty: the bank itself
    bool keep_interface_colors = false;
};

void run_remap(const RemapOptions& options) {
    // Only a separate output is checked against the inputs; without --out, writing over the bank
    // is the intended result.
    if (!options.output.empty()) {
        const std::string inputs[] = {options.bank, options.palette};
        refuse_overwriting_inputs(options.output, inputs);
    }
    const auto bank = read_bank(options.bank);
    // The bank holds the VGA's 6 bits, so the new colours are matched as the bank will keep them.
    toolkit::Palette target = narrow_palette(read_palette_of(options.palette));
    if (options.keep_interface_colors) toolkit::set_ui_greys(target);
    // Every sprite is remapped while bank->palette still holds the old colours, which remap_block
    // reads as the source palette; the palette is replaced only afterwards. Empty slots are
    // skipped.
    for (toolkit::BlockPtr& sprite : bank->sprites)
        if (sprite) toolkit::remap_block(bank->palette, sprite.get(), target);
    bank->palette = target;
    write_bank(options.output.empty() ? options.bank : options.output, *bank);
}

}  // namespace

void add_remap_command(CLI::App& app) {
    // Shared so the storage CLI11 writes the options into outlives this function; the callback's
    // copy keeps it alive until the command runs.
    auto options = std::make_shared<RemapOptions>();
    CLI::App* command = app.add_subcommand("remap", "Fit every sprite of a bank to another palette");
    command->footer(
        "Each colour of the bank becomes the nearest colour of the new palette, as the editor's Remap PIC chooses\n"
        "it (the smallest sum of red, green and blue differences, the lowest index among equals); the new\n"
        "palette replaces the bank's. Without --out the bank is replaced, only once the new one is written.");
    command->add_option("bank", options->bank, "Sprite bank (.spr)")->required();
    command->add_option("--palette", options->palette, "Palette file, bank or picture whose colours to fit to")
        ->required();
    command->add_option("--out", options->output, "Write the remapped bank here instead of replacing BANK");
    command->add_flag("--keep-interface-colors", options->keep_interface_colors,
                      "Set entries 253..255 to the editor's interface greys before remapping");
    command->callback([options] { run_remap(*options); });
}

}  // namespace cli

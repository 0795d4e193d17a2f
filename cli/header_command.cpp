/*
 * Adds the "header" subcommand. CLI11 fills a shared HeaderOptions from the bank path, the output
 * path, an optional slot range, a prefix and the --asm flag, and the callback passes it to
 * run_header. run_header reads the bank and puts its palette and the sprites of the chosen used
 * slots into a SourceExport. It then writes that export to the output file as C or NASM source
 * text.
 */
#include "cli/header_command.h"

#include <memory>
#include <span>
#include <string>

#include "cli/bank_slots.h"
#include "cli/failure.h"
#include "cli/files.h"
#include "cli/pictures.h"
#include "cli/sprite_options.h"
#include "cli/source_export.h"

namespace cli {

namespace {

struct HeaderOptions {
    std::string bank;
    std::string output;
    std::string slots;  // empty: every slot
    std::string name;  // empty: from the bank's file name
    bool nasm = false;
};

// Follows CLI11's validator rule: an empty string accepts the value, and any other string is the
// error message shown to the user.
std::string check_identifier(const std::string& name) {
    return is_c_identifier(name) ? std::string() : "\"" + name + "\" is not a C identifier (letters, digits, _)";
}

void run_header(const HeaderOptions& options) {
    const std::string inputs[] = {options.bank};
    // Runs before the bank is read, so an output path naming the bank is refused before anything
    // is loaded or written.
    refuse_overwriting_inputs(options.output, inputs);
    const auto bank = read_bank(options.bank);
    SourceExport source;
    source.prefix = options.name.empty() ? identifier_from_file_name(options.bank) : options.name;
    source.source_name = title_of(options.bank) + lower_extension(options.bank);
    source.palette = bank->palette;
    // With no --slots, parse_slot_range yields no range and every slot is searched. The stored
    // sprite pointers are borrowed from the bank, which outlives the text built from them.
    for (int slot : used_slots(bank->sprites, parse_slot_range(options.slots).value_or(all_slots)))
        source.sprites.push_back({slot, bank->sprites[std::size_t(slot)].get()});
    // An empty result is refused, with a message that depends on whether a range narrowed the
    // search.
    if (source.sprites.empty()) fail(options.bank, options.slots.empty() ? "holds no sprites" : "no sprites in slots " + options.slots);
    const std::string text = options.nasm ? nasm_source(source) : c_header(source);
    // The text's bytes are written exactly as they are, without a terminating zero.
    write_output(options.output, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

void add_header_command(CLI::App& app) {
    // Shared so that the options outlive this function: the callback lambda holds its own copy of
    // the pointer.
    auto options = std::make_shared<HeaderOptions>();
    CLI::App* command = app.add_subcommand("header", "Write a bank's sprites and palette as C or NASM source");
    command->footer(
        "Per used slot N of the range an array PREFIX_N holding the slot record as the sprite file stores it\n"
        "(16-bit little-endian width and height, then the pixels row by row); PREFIX_sprites, PREFIX_slots and\n"
        "PREFIX_SPRITE_COUNT; PREFIX_palette, 768 bytes of 6-bit values ready for the VGA DAC.");
    command->add_option("bank", options->bank, "Sprite bank (.spr)")->required();
    command->add_option("output", options->output, "Source file to write (.h, or .asm with --asm)")->required();
    command->add_option("--slots", options->slots, "Slots A-B or one slot N (default: all used slots)")
        ->check(slot_range_validator());
    command->add_option("--name", options->name, "Prefix of every name (default: the bank's file name)")
        ->check(CLI::Validator(check_identifier, "PREFIX"));
    command->add_flag("--asm", options->nasm, "Write NASM db/dw lines instead of C");
    command->callback([options] { run_header(*options); });
}

}  // namespace cli

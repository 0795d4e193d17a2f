/*
 * Adds the "palette" subcommand, which converts palettes between formats. run_palette picks the
 * output format from the output's extension, with --pal-format choosing how a .pal is written. It
 * takes colours from a palette file or from a bank or picture, and writes them with the format's
 * write function.
 */
#include "cli/palette_command.h"

#include <memory>
#include <string>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/palette_formats.h"
#include "cli/pictures.h"

namespace cli {

namespace {

struct PaletteOptions {
    std::string input;
    std::string output;
    std::string pal_format = "vga";
    int input_depth = 0;  // 0: from the file's bytes
};

// 0, the default, means detect from the bytes; CLI11 allows only 6 or 8 otherwise.
InputDepth depth_of(int bits) {
    if (bits == 6) return InputDepth::six;
    if (bits == 8) return InputDepth::eight;
    return InputDepth::detect;
}

// A palette file's colours, or those of a bank or picture (all 256 of them).
RgbPalette input_colors(const PaletteOptions& options) {
    // --input-depth matters only for palette-file inputs. Banks and pictures go through
    // read_palette_of.
    if (is_palette_file_name(options.input)) return read_palette_file(options.input, depth_of(options.input_depth)).colors;
    return read_palette_of(options.input);
}

void run_palette(const PaletteOptions& options) {
    const std::string inputs[] = {options.input};
    refuse_overwriting_inputs(options.output, inputs);
    // Returns null when the output's extension names no palette format.
    const PaletteFormat* format = palette_format_for_output(options.output, options.pal_format);
    if (!format) fail(options.output, "not a palette file name (.pal, .col, .gpl, .act, .hex)");
    // The input is read only after the output format is known, so a bad output name fails before
    // any reading.
    write_output(options.output, format->write(input_colors(options)));
}

// Built from the palette format table, so every format in the table is listed in the help.
std::string formats_help() {
    std::string help = "Palette files, by extension:\n";
    for (const PaletteFormat* format : palette_formats())
        help += "  " + std::string(format->extension) + "  " + std::string(format->description) + "\n";
    return help + "Inputs may also be a bank (.spr), PCX, CEL, GIF or indexed PNG. Fewer than 256 colours are\n"
                  "padded with black; more are refused.\n";
}

}  // namespace

void add_palette_command(CLI::App& app) {
    auto options = std::make_shared<PaletteOptions>();
    CLI::App* command = app.add_subcommand("palette", "Convert a palette between file formats");
    command->footer(formats_help());
    command->add_option("input", options->input, "Palette file, bank or picture to take the colours from")->required();
    command->add_option("output", options->output, "Palette file to write; its extension chooses the format")
        ->required();
    command->add_option("--pal-format", options->pal_format, "How a .pal output is written (default vga)")
        ->check(CLI::IsMember({"vga", "jasc"}));
    command
        ->add_option("--input-depth", options->input_depth,
                     "Read a 768-byte .pal or .col input as 6-bit or 8-bit colours (default: 6-bit when every byte "
                     "is below 64)")
        ->check(CLI::IsMember({6, 8}));
    command->callback([options] { run_palette(*options); });
}

}  // namespace cli

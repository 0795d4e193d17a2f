/*
 * Registers the font subcommand with CLI11 and runs it. The parsed options fill a shared
 * FontOptions. Its callback refuses an output that is also the input, then reads at most 64 MiB of
 * source, converts it and writes the font file. A conversion error becomes a Failure naming the
 * input. Counts of blank codes and clipped glyphs are only warnings, printed on stderr after the
 * file is written.
 */
#include "cli/font_command.h"

#include <cctype>
#include <iostream>
#include <memory>
#include <string>

#include "cli/failure.h"
#include "cli/files.h"
#include "cli/font_convert.h"

namespace cli {

namespace {

// Large Unicode BDF fonts run to some megabytes.
constexpr std::size_t max_font_source_bytes = std::size_t{64} << 20;

struct FontOptions {
    std::string input;
    std::string output;
    FontConversionOptions conversion;
};

// "A" means the code of A; a digit stays a number, so "5" is code 5.
std::string character_code(std::string text) {
    // Only a lone non-digit character becomes its code, so "A" gives "65". Anything else, such as
    // "65" or "A1", passes through unchanged, and CLI11's conversion and the 0..127 check decide
    // it.
    if (text.size() == 1 && !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::to_string(static_cast<unsigned char>(text[0]));
    return text;
}

void run_font(const FontOptions& options) {
    // A one-element array gives refuse_overwriting_inputs the span it takes.
    const std::string inputs[] = {options.input};
    refuse_overwriting_inputs(options.output, inputs);
    const FontConversion font = convert_bitmap_font(read_input(options.input, max_font_source_bytes), options.conversion);
    if (!font.error.empty()) fail(options.input, font.error);
    write_output(options.output, font.bytes);
    // These warnings come after the write, so the font file exists even when codes were left blank
    // or glyphs were cut.
    if (font.missing_codes > 0)
        std::cerr << "brimlo-tool: " << options.input << ": " << font.missing_codes
                  << " codes without a glyph are blank\n";
    if (font.clipped_glyphs > 0)
        std::cerr << "brimlo-tool: " << options.input << ": " << font.clipped_glyphs
                  << " glyphs reach outside their cells and were cut\n";
}

}  // namespace

void add_font_command(CLI::App& app) {
    // The options are shared so that the callback, which outlives this function, still owns the
    // fields CLI11 writes into.
    auto options = std::make_shared<FontOptions>();
    CLI::App* command = app.add_subcommand("font", "Convert a bitmap font (BDF, PCF) into a .zft font file");
    command->footer(
        "FreeType reads the font; outline-only fonts (TrueType, OpenType without bitmaps) are refused. Each glyph\n"
        "keeps its advance width in a cell of the font's ascent + descent; a code the font lacks becomes a\n"
        "blank glyph of the font's default width.");
    command->add_option("input", options->input, "Bitmap font: .bdf, .pcf, .pcf.gz, .otb, ...")->required();
    command->add_option("output", options->output, "Font file to write (.zft)")->required();
    // The transform runs before the range check, so a character is checked as its code.
    command->add_option("--first", options->conversion.first, "First code to convert, 0..127 or a character (default 32)")
        ->transform(character_code)
        ->check(CLI::Range(0, 127));
    command->add_option("--last", options->conversion.last, "Last code to convert, 0..127 or a character (default 126)")
        ->transform(character_code)
        ->check(CLI::Range(0, 127));
    command->add_option("--size", options->conversion.pixel_size,
                        "Pixel height of the bitmaps to take from a font that holds several (default: the first)");
    command->callback([options] { run_font(*options); });
}

}  // namespace cli

/*
 * Registers the gif subcommand and runs it. The run refuses an output that names the bank, then
 * reads the bank and collects the used sprites of the chosen slot range as frames. It widens the
 * palette, converts the options into GIF units and hands the animation to encode_animated_gif
 * before writing the bytes. An empty selection fails naming the bank; an encoding error fails
 * naming the output.
 */
#include "cli/gif_command.h"

#include <memory>
#include <optional>
#include <string>

#include "cli/bank_slots.h"
#include "cli/failure.h"
#include "cli/files.h"
#include "cli/gif_writer.h"
#include "cli/pictures.h"
#include "cli/sprite_options.h"

namespace cli {

namespace {

// GIF delays count hundredths of a second in 16 bits.
constexpr int max_duration_ms = 655350;

struct GifOptions {
    std::string bank;
    std::string output;
    std::string slots;  // empty: every slot
    int duration_ms = 100;
    int loop = 0;
    std::optional<int> transparent_index;
};

void run_gif(const GifOptions& options) {
    const std::string inputs[] = {options.bank};
    refuse_overwriting_inputs(options.output, inputs);
    const auto bank = read_bank(options.bank);
    // An empty --slots, which parse_slot_range refuses, falls back to all_slots.
    const SlotRange range = parse_slot_range(options.slots).value_or(all_slots);
    GifAnimation animation;
    // Frames point at the bank's sprites, so the bank must outlive the encoding, as it does within
    // this function.
    for (int slot : used_slots(bank->sprites, range)) animation.frames.push_back(bank->sprites[std::size_t(slot)].get());
    // The message depends on whether a range was given, so a user who gave none is not shown an
    // empty slot list.
    if (animation.frames.empty()) fail(options.bank, options.slots.empty() ? "holds no sprites" : "no sprites in slots " + options.slots);
    animation.palette = widen_palette(bank->palette);
    // Milliseconds round to the nearest hundredth: 100 gives 10, 14 gives 1, 15 gives 2, and the
    // 655350 maximum gives 65535.
    animation.delay_centiseconds = (options.duration_ms + 5) / 10;
    animation.loop_count = options.loop;
    // The option's 0..255 range check is what keeps this narrowing to a byte exact.
    if (options.transparent_index) animation.transparent_index = std::uint8_t(*options.transparent_index);
    const GifEncoding gif = encode_animated_gif(animation);
    if (!gif.error.empty()) fail(options.output, "cannot be encoded: " + gif.error);
    write_output(options.output, gif.bytes);
}

}  // namespace

void add_gif_command(CLI::App& app) {
    auto options = std::make_shared<GifOptions>();
    CLI::App* command = app.add_subcommand("gif", "Write a bank's sprites as an animated GIF");
    command->footer(
        "One frame per used slot of the range (empty slots are skipped), each on a canvas as wide as the widest\n"
        "and as high as the highest sprite, the sprite at the top left and the rest index 0 (or the transparent\n"
        "index). The bank's 256 colours are the GIF's colour table, in order.");
    command->add_option("bank", options->bank, "Sprite bank (.spr)")->required();
    command->add_option("output", options->output, "GIF file to write")->required();
    command->add_option("--slots", options->slots, "Slots A-B or one slot N (default: all used slots)")
        ->check(slot_range_validator());
    command->add_option("--duration", options->duration_ms, "Milliseconds per frame, kept to hundredths (default 100)")
        ->check(CLI::Range(0, max_duration_ms));
    command->add_option("--loop", options->loop, "NETSCAPE loop count; 0 plays for ever (default 0)")
        ->check(CLI::Range(0, 65535));
    command->add_option("--transparent-index", options->transparent_index, "Palette index shown as transparent")
        ->check(CLI::Range(0, 255));
    command->callback([options] { run_gif(*options); });
}

}  // namespace cli

// The palette file readers on any bytes: each either reads a palette or says why not, and
// a palette it reads survives its own writer and reader unchanged (the VGA layout as the
// 6-bit colours it stands for).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "cli/palette_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const cli::PaletteFormat* format : cli::palette_formats()) {
        format->recognises(bytes);
        for (cli::InputDepth depth : {cli::InputDepth::detect, cli::InputDepth::six, cli::InputDepth::eight}) {
            const cli::PaletteReadResult read = format->read(bytes, depth);
            if (read.palette.has_value() == !read.error.empty()) std::abort();
            if (!read.palette) continue;
            if (read.palette->count < 0 || read.palette->count > cli::palette_colors) std::abort();
            cli::RgbPalette expected = read.palette->colors;
            if (format->name == "vga")
                for (std::uint8_t& c : expected) c = cli::widen_component(cli::narrow_component(c));
            const cli::PaletteReadResult again = format->read(format->write(read.palette->colors), cli::InputDepth::detect);
            if (!again.palette || again.palette->colors != expected) std::abort();
        }
    }
    return 0;
}

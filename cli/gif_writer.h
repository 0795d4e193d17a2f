#pragma once
// Animated GIFs of sprites through giflib's encoder, with a palette kept exactly as given.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/palette_formats.h"
#include "toolkit/block.h"

namespace cli {

struct GifAnimation {
    RgbPalette palette{};  // the global colour table, all 256 entries in order
    std::vector<const toolkit::Block*> frames;
    int delay_centiseconds = 10;
    int loop_count = 0;  // 0: for ever
    std::optional<std::uint8_t> transparent_index;
};

// Every frame on a canvas of the largest frame width by the largest frame height, the
// frame at the top left, the rest of the canvas the transparent index (else 0).
struct GifEncoding {
    std::vector<std::uint8_t> bytes;
    std::string error;  // set when giflib refused; then no bytes
};

GifEncoding encode_animated_gif(const GifAnimation& animation);

}  // namespace cli

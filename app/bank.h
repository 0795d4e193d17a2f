#pragma once
// The sprite bank: 1000 slots, the working palette and the slot row's position.
#include <cstdint>

#include "formats/sprite_file.h"
#include "toolkit/palette.h"

namespace app {

struct BankState {
    formats::SpriteTable sprites;
    toolkit::Palette palette{};
    std::int16_t current_slot = 1;
    std::int16_t slot_count = 1000;
    std::int16_t slider_x = 200;
};

BankState& bank();
void reset_bank();

// For a palette taken from a file: entries 253, 254 and 255 become the interface greys
// (60, 60, 60), (45, 45, 45) and (30, 30, 30), unless the user asked to keep the file's own
// (keep_loaded_ui_colors).
void reset_ui_greys(toolkit::Palette& palette);

}  // namespace app

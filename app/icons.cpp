#include "app/icons.h"

#include <array>

#include "app/bank.h"
#include "app/data_files.h"
#include "formats/sprite_file.h"
#include "toolkit/video.h"

namespace app {

namespace {

struct IconState {
    std::array<toolkit::BlockPtr, 10> ui_icons;  // entries 1..9
};

IconState state;

// Interface icon k is a copy of this slot.
int source_slot(int k) { return k <= 7 ? k + 19 : k; }

}  // namespace

void load_icons() {
    BankState& b = bank();
    formats::load_sprite_file(b.palette, find_data_file("sprite.bin"), b.sprites);
    for (int k = 1; k <= 9; ++k) {
        const toolkit::Block* source = b.sprites[std::size_t(source_slot(k))].get();
        if (!source) continue;
        toolkit::clear_surface(0);
        toolkit::put_block(0, 0, source, 0);
        // The corners are inclusive: each icon keeps one more column and row, in colour 0.
        state.ui_icons[std::size_t(k)] = toolkit::grab_block(0, 0, static_cast<std::int16_t>(source->width()),
                                                              static_cast<std::int16_t>(source->height()));
    }
}

const toolkit::Block* ui_icon(int k) {
    if (k < 1 || k > 9) return nullptr;
    return state.ui_icons[std::size_t(k)].get();
}

const toolkit::Block* icon_slot(int s) {
    if (s < 1 || s > formats::sprite_slot_count) return nullptr;
    return bank().sprites[std::size_t(s)].get();
}

void free_icon_slots() { formats::free_sprites(bank().sprites); }

void free_icons() {
    for (auto& icon : state.ui_icons) icon.reset();
}

}  // namespace app

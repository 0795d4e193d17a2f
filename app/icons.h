#pragma once
// The editor's icons from "sprite.bin": the tool icons are drawn straight from the bank's
// slots while the screen is composed; nine interface icons are kept for the whole run.
#include <cstdint>

#include "toolkit/block.h"

namespace app {

// Reads "sprite.bin" into the bank and the palette and makes the nine interface icons,
// drawing on the current Surface (back_screen). A missing file or slot leaves its icons
// empty; they then draw nothing.
void load_icons();
// Interface icon k, 1..9; none when "sprite.bin" did not hold it.
const toolkit::Block* ui_icon(int k);
// The bank's slot s while it still holds the icons.
const toolkit::Block* icon_slot(int s);
// Empties the bank once the screen is composed.
void free_icon_slots();
void free_icons();

}  // namespace app

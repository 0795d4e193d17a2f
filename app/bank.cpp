#include "app/bank.h"

#include "app/editor.h"

namespace app {

namespace {
BankState state;
}

BankState& bank() { return state; }
void reset_bank() { state = BankState{}; }

void reset_ui_greys(toolkit::Palette& palette) {
    if (editor().keep_loaded_ui_colors != 0) return;
    toolkit::set_rgb(253, 60, 60, 60, palette);
    toolkit::set_rgb(254, 45, 45, 45, palette);
    toolkit::set_rgb(255, 30, 30, 30, palette);
}

}  // namespace app

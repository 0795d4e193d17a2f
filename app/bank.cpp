/*
 * Keeps one BankState for the whole run; reset_bank replaces it with a freshly built default.
 */
#include "app/bank.h"

#include "app/editor.h"

namespace app {

namespace {
BankState state;
}

BankState& bank() { return state; }
void reset_bank() { state = BankState{}; }

void reset_ui_greys(toolkit::Palette& palette) {
    if (editor().keep_loaded_ui_colors == 0) toolkit::set_ui_greys(palette);
}

}  // namespace app

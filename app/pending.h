#pragma once
// Actions of screens that are not built yet. The dispatch already calls each one at its
// place; until its screen lands it does nothing.
#include <cstdint>

namespace app {

// The picture screen and the text menu.
void picture_menu();
void grab_from_picture();
void stamp_on_picture();
void stretch_on_picture();
void clear_picture();

}  // namespace app
